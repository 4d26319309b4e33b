/*
 * Trims the buffer inward to 2 MiB boundaries before calling madvise, whose result is ignored.
 */
#include "core/huge_pages.hpp"

#include <sys/mman.h>

#include <cstdint>

namespace veltrane::core {

void adviseHugePages(void* start, std::size_t size) noexcept {
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    // From 4 MiB up, skip stays below 2 MiB, so size - skip cannot wrap and whole holds at least
    // one page.
    if (size < 2 * kHugePage) return;
    const std::size_t misalignment = reinterpret_cast<std::uintptr_t>(start) % kHugePage;
    const std::size_t skip = misalignment == 0 ? 0 : kHugePage - misalignment;
    const std::size_t whole = (size - skip) / kHugePage * kHugePage;
    if (whole > 0) madvise(static_cast<char*>(start) + skip, whole, MADV_HUGEPAGE);
}

}  // namespace veltrane::core
