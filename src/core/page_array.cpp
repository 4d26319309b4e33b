#include "core/page_array.hpp"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace veltrane::core {
namespace {

constexpr std::size_t kMapFrom = std::size_t{1} << 20;
constexpr std::size_t kPage = 4096;

std::size_t wholePages(std::size_t bytes) { return (bytes + kPage - 1) / kPage * kPage; }

}  // namespace

void PageStorage::grow(std::size_t bytes, std::size_t used) {
    if (bytes <= bytes_) return;
    if (bytes < kMapFrom) {
        void* data = std::realloc(data_, bytes);
        if (data == nullptr) throw std::bad_alloc();
        data_ = data;
        bytes_ = bytes;
        return;
    }
    bytes = wholePages(bytes);
    void* data;
    if (mapped_) {
        data = mremap(data_, bytes_, bytes, MREMAP_MAYMOVE);
        if (data == MAP_FAILED) throw std::bad_alloc();
    } else {
        data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (data == MAP_FAILED) throw std::bad_alloc();
        // The whole mapping, so that it stays one piece that mremap can move: advice on a part of
        // it would split it. The advice goes along when it moves.
        madvise(data, bytes, MADV_HUGEPAGE);
        if (used != 0) std::memcpy(data, data_, used);
        std::free(data_);
    }
    data_ = data;
    bytes_ = bytes;
    mapped_ = true;
}

void PageStorage::release() noexcept {
    if (mapped_) {
        munmap(data_, bytes_);
    } else {
        std::free(data_);
    }
}

}  // namespace veltrane::core
