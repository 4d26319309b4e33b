/*
 * Timed waits on a condition variable, which stop cuts short.
 */
#include "pause.hpp"

namespace veltrane::devserver {

void Pause::sleepFor(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex_);
    // The predicate ignores spurious wake-ups and returns at once if already stopped.
    wake_.wait_for(lock, duration, [this] { return stopped_; });
}

void Pause::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    wake_.notify_all();
}

}  // namespace veltrane::devserver
