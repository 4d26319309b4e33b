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

class ProxyRules {
public:
    explicit ProxyRules(const ProxyVariables& variables);

    // The proxy a request to target goes through, as libcurl takes it ("scheme://[user:password@]
    // host:port", the port always named); none for a direct request. Throws Error when the proxy
    // named is no address, or HTTP_PROXY would be used in a CGI environment.
    std::optional<std::string> proxyFor(const Origin& target) const;

private:
    // A NO_PROXY entry: a domain and its subdomains, an address, or a range of addresses; with a
    // port, for that port only.
    struct Exception {
        enum class Kind { Everything, Domain, Address, Range } kind;
        std::string domain;                      // ".example.com"
        bool alsoTheDomainItself = false;        // "example.com" takes example.com too, ".example.com" not
        std::array<std::uint8_t, 16> address{};  // IPv4 as IPv4-mapped IPv6
        int prefixBits = 128;
        std::string port;  // empty: any
    };

    bool direct(const Origin& target) const;

    ProxyVariables variables_;
    std::vector<Exception> exceptions_;
};

// proxy as messages show it: its user information left out.
std::string shownProxy(const std::string& proxy);

}  // namespace veltrane::client
