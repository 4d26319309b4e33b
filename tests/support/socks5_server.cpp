#include "socks5_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <string_view>

#include "loopback_listener.hpp"

namespace veltrane::testing {
namespace {

constexpr char kVersion = 5;
constexpr char kAuthVersion = 1;
constexpr char kNoAuthentication = 0;
constexpr char kUserPassword = 2;
constexpr char kNoAcceptableMethod = static_cast<char>(0xff);
constexpr char kAuthFailure = 1;
constexpr int kConnect = 1;
constexpr int kIPv4 = 1;
constexpr int kDomainName = 3;
constexpr int kIPv6 = 4;

enum class Reply : char {
    Succeeded = 0,
    HostUnreachable = 4,
    ConnectionRefused = 5,
    CommandNotSupported = 7,
    AddressTypeNotSupported = 8,
};

// The connection is over: the client went away, broke the protocol, or the server is stopping.
struct Hangup {};

bool retryable(int error) { return error == EINTR || error == EAGAIN || error == EWOULDBLOCK; }

// Waits until one of fds is ready; false once the server stops. Every wait also watches the
// wake-up pipe, so that no connection outlives the server.
bool await(std::vector<pollfd>& fds, int wakeFd) {
    fds.push_back({wakeFd, POLLIN, 0});
    int n;
    while ((n = poll(fds.data(), fds.size(), -1)) < 0 && errno == EINTR) {
    }
    const bool stopped = n < 0 || fds.back().revents != 0;
    fds.pop_back();
    return !stopped;
}

bool await(int fd, short events, int wakeFd) {
    std::vector<pollfd> fds = {{fd, events, 0}};
    return await(fds, wakeFd);
}

// A non-blocking connection to 127.0.0.1:port; not valid when nobody listens there.
OwnedFd connectLoopback(int port, int wakeFd) {
    OwnedFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    if (errno != EINPROGRESS) return OwnedFd();
    if (!await(fd.get(), POLLOUT, wakeFd)) throw Hangup{};
    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) return OwnedFd();
    return fd;
}

// One direction of a relayed connection: what was read from one socket and not yet written to the other.
struct Flow {
    int from;
    int to;
    std::string pending{};
    bool ended = false;  // from has sent its last byte

    bool reading() const { return !ended && pending.empty(); }
    bool done() const { return ended && pending.empty(); }

    // False when a socket failed.
    bool pull() {
        char chunk[65536];
        const ssize_t n = recv(from, chunk, sizeof chunk, 0);
        if (n > 0) {
            pending.assign(chunk, static_cast<std::size_t>(n));
        } else if (n == 0) {
            ended = true;
            shutdown(to, SHUT_WR);  // the other side learns of the end, as it would without the proxy
        }
        return n >= 0 || retryable(errno);
    }

    bool push() {
        const ssize_t n = send(to, pending.data(), pending.size(), MSG_NOSIGNAL);
        if (n > 0) pending.erase(0, static_cast<std::size_t>(n));
        return n >= 0 || retryable(errno);
    }
};

// Relays both ways, each direction until its side closes; the whole ends once both have, or a
// socket fails. Nothing blocks on one socket: a side that stops reading holds up only what goes to it.
void relay(int client, int upstream, int wakeFd) {
    Flow flows[2] = {{client, upstream}, {upstream, client}};
    // Reported whatever was asked for; the next recv or send tells which.
    constexpr short kTrouble = POLLERR | POLLHUP;
    while (!flows[0].done() || !flows[1].done()) {
        std::vector<pollfd> fds;
        for (int i = 0; i < 2; ++i) {
            const short events =
                static_cast<short>((flows[i].reading() ? POLLIN : 0) | (flows[1 - i].pending.empty() ? 0 : POLLOUT));
            // A socket with nothing to do is left out: its hang-up would wake every wait.
            fds.push_back({events != 0 ? flows[i].from : -1, events, 0});
        }
        if (!await(fds, wakeFd)) return;
        for (int i = 0; i < 2; ++i) {
            Flow& in = flows[i];
            Flow& out = flows[1 - i];
            if (in.reading() && (fds[i].revents & (POLLIN | kTrouble)) != 0 && !in.pull()) return;
            if (!out.pending.empty() && (fds[i].revents & (POLLOUT | kTrouble)) != 0 && !out.push()) return;
        }
    }
}

std::string replyBytes(Reply reply) {
    // The bound address is of no use to the tests' clients: 0.0.0.0:0.
    return {kVersion, static_cast<char>(reply), 0, kIPv4, 0, 0, 0, 0, 0, 0};
}

std::string targetKey(const Socks5Connect& target) {
    const std::string host = target.addressType == kIPv6 ? "[" + target.host + "]" : target.host;
    return host + ":" + std::to_string(target.port);
}

// What the connection threads share with the server.
struct Shared {
    Shared(std::map<std::string, int> reachable, std::optional<Socks5Server::Credentials> accepted)
        : routes(std::move(reachable)), credentials(std::move(accepted)) {}

    const std::map<std::string, int> routes;
    const std::optional<Socks5Server::Credentials> credentials;

    std::mutex mutex;
    std::vector<Socks5Connect> connects;

    void record(const Socks5Connect& target) {
        std::lock_guard lock(mutex);
        connects.push_back(target);
    }
};

class Connection {
public:
    Connection(Shared& shared, OwnedFd fd, int wakeFd) : shared_(shared), fd_(std::move(fd)), wakeFd_(wakeFd) {}

    void run() noexcept {
        try {
            serve();
        } catch (...) {
            // Hangup, or anything else (such as running out of memory): only this connection ends.
        }
    }

private:
    struct Request {
        int command = 0;
        Socks5Connect target;
    };

    void serve() {
        if (!negotiateMethod()) return;
        if (shared_.credentials && !authenticate()) return;
        OwnedFd upstream;
        const Reply reply = reach(readRequest(), upstream);
        sendAll(replyBytes(reply));
        if (reply == Reply::Succeeded) relay(fd_.get(), upstream.get(), wakeFd_);
    }

    // Records a CONNECT and opens the connection its route leads to.
    Reply reach(const Request& request, OwnedFd& upstream) {
        if (request.command != kConnect) return Reply::CommandNotSupported;
        shared_.record(request.target);
        const auto route = shared_.routes.find(targetKey(request.target));
        if (route == shared_.routes.end()) return Reply::HostUnreachable;
        upstream = connectLoopback(route->second, wakeFd_);
        return upstream.get() < 0 ? Reply::ConnectionRefused : Reply::Succeeded;
    }

    // The one method the server takes, when the client offers it.
    bool negotiateMethod() {
        expectVersion(kVersion);
        const std::string methods = take(byte());
        const char wanted = shared_.credentials ? kUserPassword : kNoAuthentication;
        const bool offered = methods.find(wanted) != std::string::npos;
        sendAll(std::string{kVersion, offered ? wanted : kNoAcceptableMethod});
        return offered;
    }

    bool authenticate() {
        expectVersion(kAuthVersion);
        user_ = take(byte());
        password_ = take(byte());
        const bool accepted = Socks5Server::Credentials(user_, password_) == *shared_.credentials;
        sendAll(std::string{kAuthVersion, accepted ? char{0} : kAuthFailure});
        return accepted;
    }

    Request readRequest() {
        expectVersion(kVersion);
        Request request;
        request.command = byte();
        take(1);  // reserved
        Socks5Connect& target = request.target;
        target.addressType = byte();
        target.host = readHost(target.addressType);
        target.port = byte() << 8;
        target.port |= byte();
        target.user = user_;
        target.password = password_;
        return request;
    }

    std::string readHost(int addressType) {
        switch (addressType) {
            case kIPv4: return addressText(AF_INET, take(4));
            case kDomainName: return take(byte());
            case kIPv6: return addressText(AF_INET6, take(16));
        }
        sendAll(replyBytes(Reply::AddressTypeNotSupported));
        throw Hangup{};  // the rest of the request has no known length
    }

    static std::string addressText(int family, const std::string& bytes) {
        char text[INET6_ADDRSTRLEN];
        inet_ntop(family, bytes.data(), text, sizeof text);
        return text;
    }

    void expectVersion(char version) {
        if (take(1)[0] != version) throw Hangup{};
    }

    int byte() { return static_cast<unsigned char>(take(1)[0]); }

    // Exactly count bytes: whatever the client sent after them stays in the socket for the relay.
    std::string take(std::size_t count) {
        std::string out(count, '\0');
        std::size_t got = 0;
        while (got < count) {
            if (!await(fd_.get(), POLLIN, wakeFd_)) throw Hangup{};
            const ssize_t n = recv(fd_.get(), out.data() + got, count - got, 0);
            if (n > 0) {
                got += static_cast<std::size_t>(n);
            } else if (n == 0 || !retryable(errno)) {
                throw Hangup{};
            }
        }
        return out;
    }

    void sendAll(std::string_view data) {
        while (!data.empty()) {
            const ssize_t n = send(fd_.get(), data.data(), data.size(), MSG_NOSIGNAL);
            if (n > 0) {
                data.remove_prefix(static_cast<std::size_t>(n));
            } else if (n == 0 || !retryable(errno)) {
                throw Hangup{};
            } else if (!await(fd_.get(), POLLOUT, wakeFd_)) {
                throw Hangup{};
            }
        }
    }

    Shared& shared_;
    OwnedFd fd_;
    const int wakeFd_;  // readable once the server stops
    std::string user_;
    std::string password_;
};

}  // namespace

struct Socks5Server::State {
    State(std::map<std::string, int> routes, std::optional<Credentials> credentials)
        : shared(std::move(routes), std::move(credentials)) {}

    Shared shared;
    // Declared after what its connections use, so that they are all joined before it goes.
    LoopbackListener listener{
        [this](OwnedFd connection, int wakeFd) { Connection(shared, std::move(connection), wakeFd).run(); }};
};

Socks5Server::Socks5Server(std::map<std::string, int> routes, std::optional<Credentials> credentials)
    : state_(std::make_unique<State>(std::move(routes), std::move(credentials))) {}

Socks5Server::~Socks5Server() = default;

int Socks5Server::port() const { return state_->listener.port(); }

std::vector<Socks5Connect> Socks5Server::connects() const {
    std::lock_guard lock(state_->shared.mutex);
    return state_->shared.connects;
}

}  // namespace veltrane::testing
