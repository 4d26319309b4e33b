#pragma once
// Which proxy a request goes through, from the environment as the standard HTTP clients of the
// service's own tooling read it: HTTP_PROXY for http and HTTPS_PROXY for https (each upper case
// first, then lower case), never ALL_PROXY; NO_PROXY for the hosts reached directly; localhost
// and loopback addresses always directly; and in a CGI environment (REQUEST_METHOD set) no use
// of HTTP_PROXY, which a request header could otherwise have set.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/origin.hpp"

namespace veltrane::client {

struct ProxyVariables {
    std::string httpProxy;   // HTTP_PROXY, else http_proxy
    std::string httpsProxy;  // HTTPS_PROXY, else https_proxy
    std::string noProxy;     // NO_PROXY, else no_proxy
    bool cgi = false;        // REQUEST_METHOD is set
    // As this process's environment has them.
    static ProxyVariables fromEnvironment();
};

// A proxy as a variable names it, its user information apart from its address, so that no text
// made of the address can hold a password.
struct Proxy {
    std::string scheme;          // http, https, socks5 or socks5h, in lower case
    std::string host;            // as written; an IPv6 address in brackets
    std::string port;            // the scheme's own when the value names none
    bool authenticates = false;  // the value held user information, maybe empty
    std::string user;            // percent-decoded
    std::string password;        // percent-decoded
    std::string writtenUser;     // as the value has them
    std::string writtenPassword;

    // "scheme://host:port": how messages name the proxy.
    std::string shown() const;
    // The address libcurl is given: socks5 as socks5h, since a SOCKS5 proxy resolves the names it
    // is handed, as the standard dialer has it.
    std::string curlAddress() const;
    // Whether text holds any part of the user information, decoded or as it was written.
    bool revealsCredentials(std::string_view text) const;
};

class ProxyRules {
public:
    explicit ProxyRules(const ProxyVariables& variables);

    // The proxy a request to target goes through; none for a direct request. Throws Error naming
    // the variable, never its value, when the value is no proxy address, and when HTTP_PROXY would
    // be used in a CGI environment.
    std::optional<Proxy> proxyFor(const Origin& target) const;

private:
    // A NO_PROXY entry: a domain and its subdomains, an address, or a range of addresses; with a
    // port, for that port only. IPv4 addresses and ranges are kept mapped into IPv6, and apply to
    // IPv4 addresses only, as IPv6 ones apply to IPv6 addresses only.
    struct Exception {
        enum class Kind { Everything, Domain, Address, Range } kind;
        std::string domain;                      // ".example.com", in ASCII (punycode) form
        bool alsoTheDomainItself = false;        // "example.com" takes example.com too, ".example.com" not
        std::array<std::uint8_t, 16> address{};  // a range's lowest address
        int prefixBits = 128;
        std::string port;  // empty: any
    };

    void addException(const std::string& entry);
    bool direct(const Origin& target) const;

    ProxyVariables variables_;
    std::vector<Exception> exceptions_;
};

}  // namespace veltrane::client
