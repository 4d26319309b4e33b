#include "client/proxy.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "core/error.hpp"
#include "text/ascii.hpp"
#include "text/unicode.hpp"

namespace veltrane::client {
namespace {

using Address = std::array<std::uint8_t, 16>;

std::string variable(const char* upper, const char* lower) {
    for (const char* name : {upper, lower}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return value;
    }
    return {};
}

std::string_view withoutBrackets(std::string_view host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') return host.substr(1, host.size() - 2);
    return host;
}

// host as an address, an IPv4 one mapped into IPv6; none for a name.
std::optional<Address> addressOf(std::string_view host) {
    const std::string text(withoutBrackets(host));
    Address address{};
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        address[10] = address[11] = 0xFF;
        std::memcpy(address.data() + 12, &v4, 4);
        return address;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        std::memcpy(address.data(), &v6, 16);
        return address;
    }
    return std::nullopt;
}

bool isMappedIPv4(const Address& a) {
    return std::all_of(a.begin(), a.begin() + 10, [](std::uint8_t b) { return b == 0; }) && a[10] == 0xFF &&
           a[11] == 0xFF;
}

bool isLoopback(const Address& a) {
    if (isMappedIPv4(a)) return a[12] == 127;
    return std::all_of(a.begin(), a.begin() + 15, [](std::uint8_t b) { return b == 0; }) && a[15] == 1;
}

bool inRange(const Address& a, const Address& base, int bits) {
    for (int i = 0; i < 16 && bits > 0; ++i, bits -= 8) {
        const auto mask = static_cast<std::uint8_t>(bits >= 8 ? 0xFF : 0xFF << (8 - bits));
        if ((a[static_cast<std::size_t>(i)] & mask) != (base[static_cast<std::size_t>(i)] & mask)) return false;
    }
    return true;
}

// "host:port" or "[host]:port" into its parts; false when s is not of that form (no port, or a
// bare IPv6 address).
bool splitHostPort(std::string_view s, std::string_view& host, std::string_view& port) {
    if (!s.empty() && s.front() == '[') {
        const std::size_t close = s.find(']');
        if (close == std::string_view::npos || close + 1 >= s.size() || s[close + 1] != ':') return false;
        host = s.substr(1, close - 1);
        port = s.substr(close + 2);
        return true;
    }
    const std::size_t colon = s.rfind(':');
    if (colon == std::string_view::npos || s.find(':') != colon) return false;
    host = s.substr(0, colon);
    port = s.substr(colon + 1);
    return true;
}

bool allDigits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string defaultPort(std::string_view scheme) {
    if (scheme == "http") return "80";
    if (scheme == "https") return "443";
    if (scheme == "socks5" || scheme == "socks5h") return "1080";
    return {};
}

// The proxy named by value, as libcurl takes it: a scheme (http when it names none) and a port
// (the scheme's own when it names none) always there. Throws Error naming the variable, never
// the value, which may hold a password.
std::string proxyAddress(std::string_view value, const char* variable) {
    const Error invalid(std::string("the proxy address in ") + variable + " is invalid");
    if (std::any_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20; })) {
        throw invalid;
    }
    std::string url(value.find("://") == std::string_view::npos ? "http://" + std::string(value) : value);
    const std::size_t schemeEnd = url.find("://");
    const std::string scheme = text::lowerASCII(std::string_view(url).substr(0, schemeEnd));
    const std::size_t authorityStart = schemeEnd + 3;
    const std::size_t authorityEnd = std::min(url.find_first_of("/?#", authorityStart), url.size());
    const std::string_view authority = std::string_view(url).substr(authorityStart, authorityEnd - authorityStart);
    const std::size_t at = authority.rfind('@');
    const std::string_view userinfo = at == std::string_view::npos ? std::string_view() : authority.substr(0, at + 1);
    const std::string_view hostPort = at == std::string_view::npos ? authority : authority.substr(at + 1);
    std::string_view host = hostPort, port;
    if (!splitHostPort(hostPort, host, port)) {
        host = hostPort;
        port = {};
    }
    if (withoutBrackets(host).empty() || !allDigits(port)) throw invalid;
    if (defaultPort(scheme).empty())
        throw Error("the proxy in " + std::string(variable) + " has a scheme (" + scheme +
                    ") that is not http, https, socks5 or socks5h");
    const bool bracketed = host.find(':') != std::string_view::npos && host.front() != '[';
    return scheme + "://" + std::string(userinfo) + (bracketed ? "[" : "") + std::string(host) +
           (bracketed ? "]" : "") + ":" + (port.empty() ? defaultPort(scheme) : std::string(port));
}

}  // namespace

ProxyVariables ProxyVariables::fromEnvironment() {
    const char* cgi = std::getenv("REQUEST_METHOD");
    return {variable("HTTP_PROXY", "http_proxy"), variable("HTTPS_PROXY", "https_proxy"),
            variable("NO_PROXY", "no_proxy"), cgi != nullptr && *cgi != '\0'};
}

ProxyRules::ProxyRules(const ProxyVariables& variables) : variables_(variables) {
    std::string_view entries = variables.noProxy;
    while (!entries.empty()) {
        const std::size_t comma = std::min(entries.find(','), entries.size());
        const std::string entry = text::lowerASCII(text::trimSpace(entries.substr(0, comma)));
        entries.remove_prefix(std::min(comma + 1, entries.size()));
        if (entry.empty()) continue;
        if (entry == "*") {
            exceptions_ = {Exception{Exception::Kind::Everything, {}, false, {}, 0, {}}};
            return;
        }
        if (const std::size_t slash = entry.find('/'); slash != std::string::npos) {
            const std::string_view bitsText = std::string_view(entry).substr(slash + 1);
            const std::optional<Address> base = addressOf(std::string_view(entry).substr(0, slash));
            if (base && !bitsText.empty() && bitsText.size() <= 3 && allDigits(bitsText)) {
                const int written = std::atoi(std::string(bitsText).c_str());
                const bool v4 = isMappedIPv4(*base) && entry.find(':') == std::string::npos;
                if (written <= (v4 ? 32 : 128)) {
                    exceptions_.push_back({Exception::Kind::Range, {}, false, *base, v4 ? written + 96 : written, {}});
                }
            }
            continue;
        }
        std::string_view host = entry, port;
        if (!splitHostPort(entry, host, port)) {
            host = entry;
            port = {};
        } else if (host.empty()) {
            continue;
        }
        if (const std::optional<Address> address = addressOf(host)) {
            exceptions_.push_back({Exception::Kind::Address, {}, false, *address, 128, std::string(port)});
            continue;
        }
        if (host.starts_with("*.")) host.remove_prefix(1);
        const bool itself = !host.starts_with(".");
        std::string domain(itself ? "." : "");
        domain.append(host);
        exceptions_.push_back({Exception::Kind::Domain, std::move(domain), itself, {}, 128, std::string(port)});
    }
}

bool ProxyRules::direct(const Origin& target) const {
    const std::string_view host = withoutBrackets(target.host);
    if (host == "localhost") return true;
    const std::optional<Address> address = addressOf(host);
    if (address && isLoopback(*address)) return true;
    return std::any_of(exceptions_.begin(), exceptions_.end(), [&](const Exception& e) {
        const bool port = e.port.empty() || e.port == target.port;
        switch (e.kind) {
            case Exception::Kind::Everything: return true;
            case Exception::Kind::Range: return address && inRange(*address, e.address, e.prefixBits);
            case Exception::Kind::Address: return address && *address == e.address && port;
            case Exception::Kind::Domain:
                return (host.ends_with(e.domain) || (e.alsoTheDomainItself && host == e.domain.substr(1))) && port;
        }
        return false;
    });
}

std::optional<std::string> ProxyRules::proxyFor(const Origin& target) const {
    const bool https = target.scheme == "https";
    if (!https && target.scheme != "http") return std::nullopt;
    const std::string& value = https ? variables_.httpsProxy : variables_.httpProxy;
    if (value.empty()) return std::nullopt;
    // A CGI program's HTTP_PROXY may come from the request it serves (a "Proxy:" header).
    if (!https && variables_.cgi) {
        throw Error("refusing to use HTTP_PROXY in a CGI environment (REQUEST_METHOD is set)");
    }
    if (direct(target)) return std::nullopt;
    return proxyAddress(value, https ? "HTTPS_PROXY" : "HTTP_PROXY");
}

std::string shownProxy(const std::string& proxy) {
    const std::size_t start = proxy.find("://");
    const std::size_t at = proxy.rfind('@');
    if (start == std::string::npos || at == std::string::npos || at < start) return proxy;
    return proxy.substr(0, start + 3) + proxy.substr(at + 1);
}

}  // namespace veltrane::client
