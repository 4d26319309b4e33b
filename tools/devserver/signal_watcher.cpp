#include "signal_watcher.hpp"

#include <pthread.h>

#include <csignal>

namespace veltrane::devserver {
namespace {

sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

void blockStopSignals() {
    const sigset_t set = stopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

SignalWatcher::SignalWatcher(std::function<void()> onSignal) : onSignal_(std::move(onSignal)) {
    thread_ = std::thread([this] {
        const sigset_t set = stopSignals();
        int signal = 0;
        while (sigwait(&set, &signal) != 0) {
        }
        if (!closing_) onSignal_();
    });
}

SignalWatcher::~SignalWatcher() {
    closing_ = true;
    // Wakes the thread if it still waits; a thread that has finished ignores the signal.
    pthread_kill(thread_.native_handle(), SIGTERM);
    thread_.join();
}

}  // namespace veltrane::devserver
