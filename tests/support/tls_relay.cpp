/*
 * Ends TLS on a loopback port and passes the decrypted bytes to and from a plain port. An acceptor
 * thread starts one thread per connection, which does the handshake, connects to the target and
 * relays until one side is done. The threads share State, whose wake pipe sits in the polls of
 * both loops: one byte in it, left unread, ends them all. The destructor writes that byte and then
 * joins the acceptor before the connections.
 */
#include "tls_relay.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <list>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "process.hpp"
#include "tls_server.hpp"

namespace veltrane::testing {
namespace {

// Reads errno, so it must be called straight after the call that failed.
[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

// Returns a connected socket that the caller must close, or -1 with nothing left open.
int connectTo(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Carries bytes both ways until either side closes or the relay stops.
void relay(SSL* tls, int tlsFd, int plainFd, int wakeFd) {
    char buffer[16384];
    while (true) {
        // Bytes that OpenSSL has already decrypted no longer make the socket readable, so polling
        // with some pending could wait for ever. They are read first.
        if (SSL_pending(tls) == 0) {
            pollfd fds[3] = {{tlsFd, POLLIN, 0}, {plainFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
            if (poll(fds, 3, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (fds[2].revents != 0) return;
            // A hang-up counts here too. recv still hands over what was sent before the close and
            // returns 0 only after that, so an answer followed by a close reaches the client
            // whole.
            if (fds[1].revents != 0) {
                const ssize_t n = recv(plainFd, buffer, sizeof buffer, 0);
                if (n <= 0) return;
                if (SSL_write(tls, buffer, static_cast<int>(n)) <= 0) return;
                continue;
            }
            if (fds[0].revents == 0) continue;
        }
        const int n = SSL_read(tls, buffer, sizeof buffer);
        if (n <= 0) return;
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE
        // could kill the whole test process.
        if (send(plainFd, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) return;
    }
}

}  // namespace

struct TlsRelay::State {
    TempDir dir;
    std::string certificate;
    SSL_CTX* context = nullptr;
    int targetPort = 0;
    int listener = -1;
    int port = 0;
    int wake[2] = {-1, -1};
    std::thread acceptor;
    std::mutex mutex;
    std::list<std::thread> connections;

    // Also when the constructor fails half-way: whatever was made is let go.
    ~State() {
        // A descriptor of -1 was never opened. SSL_CTX_free accepts null.
        for (int fd : {listener, wake[0], wake[1]}) {
            if (fd >= 0) close(fd);
        }
        SSL_CTX_free(context);
    }

    // Owns fd. The target is connected only after the handshake, so a client that refuses the
    // certificate never shows up there.
    void serve(int fd) {
        SSL* tls = SSL_new(context);
        if (tls != nullptr && SSL_set_fd(tls, fd) == 1 && SSL_accept(tls) == 1) {
            const int plain = connectTo(targetPort);
            if (plain >= 0) {
                relay(tls, fd, plain, wake[0]);
                close(plain);
            }
            // Sends the close notice, so that the client sees an orderly end of the TLS stream
            // instead of a cut one.
            SSL_shutdown(tls);
        }
        SSL_free(tls);
        // SSL_set_fd leaves the descriptor with the caller, so SSL_free does not close it.
        close(fd);
    }

    void acceptLoop() {
        while (true) {
            pollfd fds[2] = {{listener, POLLIN, 0}, {wake[0], POLLIN, 0}};
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (fds[1].revents != 0) return;
            const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            std::lock_guard lock(mutex);
            // Finished threads stay in the list until the destructor joins them.
            connections.emplace_back([this, fd] { serve(fd); });
        }
    }
};

TlsRelay::TlsRelay(int targetPort) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.targetPort = targetPort;
    const LoopbackCertificate made = makeLoopbackCertificate(s.dir.path());
    s.certificate = made.certificate;
    s.context = SSL_CTX_new(TLS_server_method());
    if (s.context == nullptr ||
        SSL_CTX_use_certificate_file(s.context, made.certificate.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_use_PrivateKey_file(s.context, made.key.c_str(), SSL_FILETYPE_PEM) != 1) {
        throw std::runtime_error("TLS relay: the certificate does not load");
    }
    // The pipe must exist before the acceptor starts, since its first poll already watches
    // wake[0].
    if (pipe2(s.wake, O_CLOEXEC) != 0) fail("pipe");
    s.listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port in address is still 0, so the system picks a free one; getsockname then writes it
    // back into address.
    if (s.listener < 0 || bind(s.listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(s.listener, SOMAXCONN) != 0 ||
        getsockname(s.listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        fail("TLS relay: listen on 127.0.0.1");
    }
    s.port = ntohs(address.sin_port);
    // Started last, when State is complete: a throw further up leaves no running thread behind.
    // The reference stays good because State lives on the heap until the destructor has joined.
    s.acceptor = std::thread([&s] { s.acceptLoop(); });
}

TlsRelay::~TlsRelay() {
    State& s = *state_;
    const char byte = 1;  // never read: every poll of every thread sees it
    while (write(s.wake[1], &byte, 1) < 0 && errno == EINTR) {
    }
    // Once the acceptor is gone nothing adds to connections, so the loop below needs no lock.
    s.acceptor.join();
    for (std::thread& connection : s.connections) connection.join();
}

std::string TlsRelay::baseURL() const { return "https://127.0.0.1:" + std::to_string(state_->port); }

std::string TlsRelay::certificateFile() const { return state_->certificate; }

}  // namespace veltrane::testing
