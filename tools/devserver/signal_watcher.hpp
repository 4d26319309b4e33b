#pragma once
// SIGINT and SIGTERM, taken by one thread with sigwait rather than by a handler, so that the
// reaction may do anything, such as stopping the HTTP server.
#include <atomic>
#include <functional>
#include <thread>

namespace veltrane::devserver {

// Blocks SIGINT and SIGTERM in the calling thread and so in every thread started after it;
// call it first thing in main.
void blockStopSignals();

class SignalWatcher {
public:
    // onSignal runs on the watcher's thread when the first SIGINT or SIGTERM arrives.
    explicit SignalWatcher(std::function<void()> onSignal);
    // Ends the watcher's thread, with or without a signal having come.
    ~SignalWatcher();
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

private:
    std::atomic<bool> closing_{false};
    std::function<void()> onSignal_;
    std::thread thread_;
};

}  // namespace veltrane::devserver
