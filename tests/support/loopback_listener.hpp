#pragma once
// What the tests' in-process servers share below their protocols: a listening socket on 127.0.0.1,
// a thread per connection, and a stop that reaches every connection.
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <thread>
#include <utility>

namespace veltrane::testing {

// Owns a file descriptor and closes it when done with.
class OwnedFd {
public:
    OwnedFd() = default;
    explicit OwnedFd(int fd) : fd_(fd) {}
    ~OwnedFd() { reset(); }
    OwnedFd(OwnedFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    OwnedFd& operator=(OwnedFd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int get() const { return fd_; }
    void reset();

private:
    int fd_ = -1;
};

// Listens on 127.0.0.1 at an ephemeral port and hands every connection, non-blocking, to the
// handler on a thread of its own, together with the wake-up descriptor: it turns readable when the
// listener is destroyed and stays so, so a handler that watches it in every wait ends promptly.
// The destructor then joins every thread. Every descriptor is close-on-exec: a client the test
// starts must not hold the server's sockets open.
class LoopbackListener {
public:
    // Must not throw; the connection closes when it returns.
    using Handler = std::function<void(OwnedFd connection, int wakeFd)>;

    explicit LoopbackListener(Handler handler);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    int port() const { return port_; }

private:
    struct Worker {
        std::thread thread;
        std::atomic<bool> finished{false};
    };

    void acceptLoop() noexcept;
    bool acceptOne() noexcept;
    void start(OwnedFd connection) noexcept;
    void reapFinished();

    Handler handler_;
    OwnedFd wakeRead_;
    OwnedFd wakeWrite_;
    OwnedFd listener_;
    int port_ = 0;
    std::list<std::unique_ptr<Worker>> workers_;  // touched by the acceptor, then by the destructor once it is joined
    std::thread acceptor_;
};

}  // namespace veltrane::testing
