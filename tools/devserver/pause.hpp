#pragma once
// Sleeps for injected delays that end at once when the service stops, so a stop never waits
// for a delayed answer.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace veltrane::devserver {

class Pause {
public:
    void sleepFor(std::chrono::milliseconds duration);
    // Ends every sleep, now and later.
    void stop();

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopped_ = false;
};

}  // namespace veltrane::devserver
