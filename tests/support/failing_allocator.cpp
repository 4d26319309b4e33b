// An allocator that fails once, for the tests of how a program copes when memory runs out.
// Preloaded (LD_PRELOAD) with VELTRANE_FAIL_ALLOCATION=N, the Nth call of malloc, calloc,
// realloc or an aligned allocation returns null, as when no memory is left; with
// VELTRANE_COUNT_ALLOCATIONS=path, how many calls there were is written to path as the process
// exits. Both variables, and LD_PRELOAD, leave the environment when the process starts, so that
// the programs it runs in turn fail nothing.
#include <fcntl.h>
#include <link.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

std::atomic<long> calls{0};
long failing = 0;                 // the call that fails; 0 for none
const char* countPath = nullptr;  // in the environment's own text, which unsetenv leaves in place

// Where the program's own code lies: its executable, which carries the C++ runtime too.
std::uintptr_t programStart = 0;
std::uintptr_t programEnd = 0;

int findProgram(dl_phdr_info* info, std::size_t, void*) {
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0) continue;
        programStart = info->dlpi_addr + segment.p_vaddr;
        programEnd = programStart + segment.p_memsz;
    }
    return 1;  // the first object is the program
}

// Only the program's own allocations count: the libraries it loads handle theirs as they do.
bool fails(const void* caller) {
    const auto at = reinterpret_cast<std::uintptr_t>(caller);
    if (at < programStart || at >= programEnd) return false;
    if (calls.fetch_add(1, std::memory_order_relaxed) + 1 != failing) return false;
    errno = ENOMEM;
    return true;
}

void writeCount() {
    char digits[24];
    char* start = digits + sizeof digits;
    long n = calls.load();
    do {
        *--start = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    const int fd = open(countPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    [[maybe_unused]] const ssize_t written = write(fd, start, static_cast<std::size_t>(digits + sizeof digits - start));
    close(fd);
}

__attribute__((constructor)) void configure() {
    dl_iterate_phdr(findProgram, nullptr);
    if (const char* n = std::getenv("VELTRANE_FAIL_ALLOCATION")) failing = std::atol(n);
    if ((countPath = std::getenv("VELTRANE_COUNT_ALLOCATIONS")) != nullptr) {
        std::atexit(writeCount);
        std::at_quick_exit(writeCount);
    }
    unsetenv("VELTRANE_FAIL_ALLOCATION");
    unsetenv("VELTRANE_COUNT_ALLOCATIONS");
    unsetenv("LD_PRELOAD");
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) { return fails(__builtin_return_address(0)) ? nullptr : __libc_malloc(size); }

void* calloc(std::size_t count, std::size_t size) {
    return fails(__builtin_return_address(0)) ? nullptr : __libc_calloc(count, size);
}

void* realloc(void* pointer, std::size_t size) {
    return fails(__builtin_return_address(0)) ? nullptr : __libc_realloc(pointer, size);
}

void* memalign(std::size_t alignment, std::size_t size) {
    return fails(__builtin_return_address(0)) ? nullptr : __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    return fails(__builtin_return_address(0)) ? nullptr : __libc_memalign(alignment, size);
}

int posix_memalign(void** pointer, std::size_t alignment, std::size_t size) {
    void* p = fails(__builtin_return_address(0)) ? nullptr : __libc_memalign(alignment, size);
    if (p == nullptr) return ENOMEM;
    *pointer = p;
    return 0;
}

}  // extern "C"
