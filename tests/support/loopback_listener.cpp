/*
 * Runs one acceptor thread that polls the listening socket and a wake pipe, and starts a worker
 * thread for each connection it accepts. The pipe is the only stop signal: the destructor writes
 * one byte to it, and the acceptor and the handlers that watch it see it become readable. Finished
 * workers are joined by the acceptor as it goes round, the rest by the destructor.
 */
#include "loopback_listener.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

namespace veltrane::testing {
namespace {

constexpr int kAcceptRetryMs = 50;

[[noreturn]] void failWithErrno(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

std::pair<OwnedFd, OwnedFd> makeWakePipe() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) failWithErrno("pipe");
    return {OwnedFd(ends[0]), OwnedFd(ends[1])};
}

OwnedFd listenOnLoopback() {
    OwnedFd listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (listener.get() < 0) failWithErrno("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port was left at zero, so the kernel picks a free one; boundPort() reads it back.
    if (bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener.get(), SOMAXCONN) != 0) {
        failWithErrno("listen on 127.0.0.1");
    }
    return listener;
}

int boundPort(int fd) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) failWithErrno("getsockname");
    return ntohs(address.sin_port);
}

// Errors that concern one connection or one call, not the listener: polling again at once is
// enough.
bool transientAcceptError(int error) {
    return error == EINTR || error == EAGAIN || error == EWOULDBLOCK || error == ECONNABORTED;
}

}  // namespace

void OwnedFd::reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

LoopbackListener::LoopbackListener(Handler handler) : handler_(std::move(handler)) {
    std::tie(wakeRead_, wakeWrite_) = makeWakePipe();
    listener_ = listenOnLoopback();
    port_ = boundPort(listener_.get());
    // Started last, since the thread uses the pipe and the listener straight away; if an earlier
    // step throws, no thread is left to join.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackListener::~LoopbackListener() {
    // Never read, the byte keeps the pipe readable: every wait in every thread sees it.
    const char byte = 1;
    while (write(wakeWrite_.get(), &byte, 1) < 0 && errno == EINTR) {
    }
    // The acceptor goes first: until it has ended it may still add workers or erase them from the
    // list.
    acceptor_.join();
    for (auto& worker : workers_) {
        if (worker->thread.joinable()) worker->thread.join();
    }
}

void LoopbackListener::acceptLoop() noexcept {
    while (true) {
        pollfd fds[2] = {{listener_.get(), POLLIN, 0}, {wakeRead_.get(), POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Looked at before the listener, so that a stop wins over connections still waiting to be
        // accepted.
        if (fds[1].revents != 0) return;
        // Runs only when poll wakes the loop, so a finished worker may stay in the list until the
        // next connection arrives.
        reapFinished();
        if ((fds[0].revents & (POLLERR | POLLNVAL)) != 0) return;
        if ((fds[0].revents & POLLIN) != 0 && !acceptOne()) return;
    }
}

// False once the listener is being destroyed.
bool LoopbackListener::acceptOne() noexcept {
    const int client = accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client >= 0) {
        start(OwnedFd(client));
        return true;
    }
    if (transientAcceptError(errno)) return true;
    // Out of descriptors or memory: wait a little instead of spinning on the ready listener.
    pollfd wake = {wakeRead_.get(), POLLIN, 0};
    // A timeout gives 0 and an interrupted wait -1, and both carry on accepting; 1 means the wake
    // pipe is readable, which ends the loop.
    return poll(&wake, 1, kAcceptRetryMs) <= 0;
}

void LoopbackListener::start(OwnedFd connection) noexcept {
    try {
        // Listed before its thread exists, so running out of memory here cannot leave a running
        // thread that nobody joins.
        workers_.push_back(std::make_unique<Worker>());
    } catch (...) {
        return;  // the connection closes unanswered
    }
    // The Worker sits on the heap behind its unique_ptr, so this address holds until the entry is
    // erased, which happens only after the thread is joined.
    Worker* worker = workers_.back().get();
    try {
        worker->thread = std::thread([this, worker, fd = std::move(connection)]() mutable {
            handler_(std::move(fd), wakeRead_.get());
            // Set as the last step, so the join in reapFinished() waits only for the thread to
            // wind up, never for a handler.
            worker->finished = true;
        });
    } catch (...) {
        // No thread was started, so the entry can go without a join; the descriptor closes along
        // with the lambda or the parameter that holds it.
        workers_.pop_back();
    }
}

void LoopbackListener::reapFinished() {
    for (auto it = workers_.begin(); it != workers_.end();) {
        if ((*it)->finished) {
            (*it)->thread.join();
            // erase returns the following entry, so the loop must not advance as well.
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace veltrane::testing
