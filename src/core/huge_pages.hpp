#pragma once
// Large buffers that are about to be filled: the kernel is asked to back them with 2 MiB pages,
// so that filling one takes a page fault per 2 MiB instead of one per 4 KiB.
#include <cstddef>

namespace veltrane::core {

// Advises the whole 2 MiB pages inside [start, start + size); smaller buffers are left alone.
// Without transparent huge pages nothing changes.
void adviseHugePages(void* start, std::size_t size) noexcept;

}  // namespace veltrane::core
