#pragma once
// A SOCKS5 proxy (RFC 1928, with the username/password authentication of RFC 1929) inside the
// test process, so that a test sees exactly what a client asked of it: above all whether it handed
// the proxy a host name or resolved the name itself and sent an address.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veltrane::testing {

struct Socks5Connect {
    int addressType = 0;  // 1 IPv4, 3 domain name, 4 IPv6
    std::string host;     // the name as sent, or the address as text ("127.0.0.1", "::1")
    int port = 0;
    std::string user;  // empty unless the client authenticated
    std::string password;
};

// Listens on 127.0.0.1 at an ephemeral port, one thread per connection. Only CONNECT is served:
// any other command gets reply 0x07, an unknown address type 0x08, and a wrong version byte
// closes the connection.
class Socks5Server {
public:
    using Credentials = std::pair<std::string, std::string>;  // user, password

    // routes: what the proxy reaches. A CONNECT to a key, "name:port", "address:port" or
    // "[v6 address]:port", is relayed to 127.0.0.1:<value> until both sides have closed; any other
    // target gets reply 0x04 (host unreachable), and a route nobody listens at 0x05 (connection
    // refused). With credentials, only username/password authentication with exactly these is
    // taken (other ones get status 1 and the connection closes); without, only "no authentication".
    explicit Socks5Server(std::map<std::string, int> routes, std::optional<Credentials> credentials = std::nullopt);
    // Stops, unblocks and closes every connection, and joins every thread.
    ~Socks5Server();
    Socks5Server(const Socks5Server&) = delete;
    Socks5Server& operator=(const Socks5Server&) = delete;

    int port() const;
    // Every CONNECT request so far, refused ones too, in the order they arrived.
    std::vector<Socks5Connect> connects() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace veltrane::testing
