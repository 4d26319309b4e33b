#include "core/read_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "core/system_error.hpp"
#include "core/unique_fd.hpp"

namespace veltrane {

std::string readAll(int fd, const std::string& path, std::size_t limit) {
    std::string content;
    readAllInto(fd, path, content, limit);
    return content;
}

void readAllInto(int fd, const std::string& path, std::string& out, std::size_t limit) {
    constexpr std::size_t kChunk = std::size_t{1} << 16;
    const std::size_t start = out.size();
    // Never room for more than the limit and one read: a file past it fails there.
    const std::size_t most = limit > out.max_size() - start - kChunk ? out.max_size() : start + limit + kChunk;
    // A regular file's size is known: room for it and the last, empty read at once, so that the
    // bytes are never copied to a larger place on the way.
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
        static_cast<std::uint64_t>(status.st_size) <= limit) {
        out.reserve(start + static_cast<std::size_t>(status.st_size) + kChunk);
    }
    for (;;) {
        const std::size_t before = out.size();
        if (out.capacity() - before < kChunk)
            out.reserve(std::min(std::max(2 * out.capacity(), before + kChunk), most));
        out.resize(before + kChunk);
        const ssize_t n = read(fd, out.data() + before, kChunk);
        out.resize(before + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        if (n == 0 || (n < 0 && errno == EAGAIN)) return;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw pathError("read", path, errno);
        if (out.size() - start > limit) throw pathError("read", path, EFBIG);
    }
}

UniqueFd openForReading(const std::string& path) {
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) throw pathError("open", path, errno);
    // Reads wait for data again; with no writer left, a pipe ends at once.
    const int flags = fcntl(fd.get(), F_GETFL);
    if (flags < 0 || fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) < 0) throw pathError("open", path, errno);
    return fd;
}

std::string readWholeFile(const std::string& path, std::size_t limit) {
    return readAll(openForReading(path).get(), path, limit);
}

}  // namespace veltrane
