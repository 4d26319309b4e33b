/*
 * Turns the proxy settings of the environment into a decision for one request target: a parsed
 * proxy, or none for a direct request. NO_PROXY is parsed once, when the rules are built, into
 * exceptions that every lookup shares. The proxy value itself is parsed anew at each lookup, and
 * only after the scheme, the CGI check and the exceptions have left it in use, so a malformed
 * value fails just the requests that would go through it. Addresses are compared as 16 bytes and
 * names in lower-case ASCII form, on the exception side and the target side alike.
 */
#include "client/proxy.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "client/url.hpp"
#include "core/error.hpp"
#include "text/ascii.hpp"
#include "text/unicode.hpp"

namespace veltrane::client {
namespace {

using Address = std::array<std::uint8_t, 16>;

// An empty variable counts as unset, so HTTP_PROXY="" still lets http_proxy be used.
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
    // inet_pton needs a terminated string, which a view does not promise, hence the copy.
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

// An IPv4 address, or one mapped into IPv6 (::ffff:a.b.c.d), which is the same.
bool isIPv4(const Address& a) {
    return std::all_of(a.begin(), a.begin() + 10, [](std::uint8_t b) { return b == 0; }) && a[10] == 0xFF &&
           a[11] == 0xFF;
}

bool isLoopback(const Address& a) {
    if (isIPv4(a)) return a[12] == 127;
    return std::all_of(a.begin(), a.begin() + 15, [](std::uint8_t b) { return b == 0; }) && a[15] == 1;
}

// a with only its first bits kept.
Address masked(Address a, int bits) {
    for (std::size_t i = 0; i < a.size(); ++i, bits -= 8) {
        a[i] &= static_cast<std::uint8_t>(bits >= 8 ? 0xFF : bits <= 0 ? 0 : 0xFF << (8 - bits));
    }
    return a;
}

// "host:port" or "[host]:port" into its parts; false when s is not of that form (no port, or a
// bare IPv6 address).
bool splitHostPort(std::string_view s, std::string_view& host, std::string_view& port) {
    if (!s.empty() && s.front() == '[') {
        const std::size_t close = s.find(']');
        // "[::1]" ends at its bracket and has no port, so it is refused here; "[::1]:8080" gives
        // "::1" and "8080", without the brackets.
        if (close == std::string_view::npos || close + 1 >= s.size() || s[close + 1] != ':') return false;
        host = s.substr(1, close - 1);
        port = s.substr(close + 2);
        return true;
    }
    const std::size_t colon = s.rfind(':');
    // A second colon means a bare IPv6 address, whose last group must not be taken for a port.
    // "name:" does split, with an empty port.
    if (colon == std::string_view::npos || s.find(':') != colon) return false;
    host = s.substr(0, colon);
    port = s.substr(colon + 1);
    return true;
}

// True for an empty string too; callers that need a digit test for emptiness themselves.
bool allDigits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The empty result also marks a scheme that is not supported, which parseProxy relies on.
std::string defaultPort(std::string_view scheme) {
    if (scheme == "http") return "80";
    if (scheme == "https") return "443";
    if (scheme == "socks5" || scheme == "socks5h") return "1080";
    return {};
}

// What a host name may hold as written: unreserved letters, sub-delimiters, and any byte of a
// name beyond ASCII; no escapes.
bool nameByte(char c) {
    return text::isAlphaNumericASCII(c) || static_cast<unsigned char>(c) >= 0x80 ||
           std::string_view("-._~!$&'()*+,;=").find(c) != std::string_view::npos;
}

// What user information may hold as written: the host's bytes of ASCII, ":", "@" and escapes.
bool userinfoByte(char c) {
    // "%" passes here whatever follows it; percentDecoded reports the broken escapes.
    return (static_cast<unsigned char>(c) < 0x80 && nameByte(c)) || c == ':' || c == '@' || c == '%';
}

// The proxy named by value: a scheme (http when it names none), a host, a port (the scheme's own
// when it names none) and any user information, percent-decoded. Throws Error naming the
// variable, never the value, which may hold a password.
Proxy parseProxy(std::string_view value, const char* variable) {
    const Error invalid(std::string("the proxy address in ") + variable + " is invalid");
    if (std::any_of(value.begin(), value.end(),
                    [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; })) {
        throw invalid;
    }
    const std::size_t schemeEnd = value.find("://");
    Proxy proxy;
    proxy.scheme = schemeEnd == std::string_view::npos ? "http" : text::lowerASCII(value.substr(0, schemeEnd));
    const std::string_view rest = schemeEnd == std::string_view::npos ? value : value.substr(schemeEnd + 3);
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // An "@" past the authority is user information with a "/", "?" or "#" left unescaped: taking
    // what comes before it as the proxy would show, and look up, part of a password.
    if (rest.substr(authority.size()).find('@') != std::string_view::npos) throw invalid;

    // The last "@" ends the user information, so a password may hold one unescaped:
    // "u:p@ss@proxy:3128" has the password "p@ss" and the host "proxy".
    const std::size_t at = authority.rfind('@');
    std::string_view hostPort = authority;
    if (at != std::string_view::npos) {
        const std::string_view userinfo = authority.substr(0, at);
        if (!std::all_of(userinfo.begin(), userinfo.end(), userinfoByte)) throw invalid;
        // The first colon ends the user name; later ones belong to the password. The split comes
        // before decoding, so an escaped colon (%3A) can be part of the user name.
        const std::size_t colon = userinfo.find(':');
        proxy.authenticates = true;
        proxy.writtenUser = userinfo.substr(0, colon);
        proxy.writtenPassword = colon == std::string_view::npos ? std::string_view() : userinfo.substr(colon + 1);
        Unescaped user = percentDecoded(proxy.writtenUser);
        Unescaped password = percentDecoded(proxy.writtenPassword);
        if (user.brokenAt != std::string_view::npos || password.brokenAt != std::string_view::npos) throw invalid;
        proxy.user = std::move(user.text);
        proxy.password = std::move(password.text);
        hostPort = authority.substr(at + 1);
    }

    std::string_view host, port;
    if (!splitHostPort(hostPort, host, port)) {
        host = withoutBrackets(hostPort);  // no port: "[::1]" or "name"
        port = {};
    }
    const bool ipv6 = hostPort.starts_with('[');
    const bool validHost = ipv6 ? host.find(':') != std::string_view::npos && addressOf(host).has_value()
                                : !host.empty() && std::all_of(host.begin(), host.end(), nameByte);
    // The length is tested before the conversion, so atoi sees five digits at most and cannot
    // overflow. An empty port is valid and takes the scheme's default below.
    const bool validPort =
        port.size() <= 5 && allDigits(port) && (port.empty() || std::atoi(std::string(port).c_str()) <= 65535);
    if (!validHost || !validPort) throw invalid;
    if (defaultPort(proxy.scheme).empty()) {
        throw Error("the proxy in " + std::string(variable) + " has a scheme (" + proxy.scheme +
                    ") that is not http, https, socks5 or socks5h");
    }
    if (ipv6) proxy.host.push_back('[');
    proxy.host.append(host);
    if (ipv6) proxy.host.push_back(']');
    proxy.port = port.empty() ? defaultPort(proxy.scheme) : std::string(port);
    return proxy;
}

}  // namespace

std::string Proxy::shown() const { return scheme + "://" + host + ":" + port; }

std::string Proxy::curlAddress() const { return (scheme == "socks5" ? "socks5h" : scheme) + "://" + host + ":" + port; }

bool Proxy::revealsCredentials(std::string_view text) const {
    for (const std::string* part : {&user, &password, &writtenUser, &writtenPassword}) {
        // Empty parts are skipped because an empty string is found in any text, which would make
        // every answer true.
        if (!part->empty() && text.find(*part) != std::string_view::npos) return true;
    }
    return false;
}

ProxyVariables ProxyVariables::fromEnvironment() {
    // As with the other variables, an empty REQUEST_METHOD counts as not set.
    const char* cgi = std::getenv("REQUEST_METHOD");
    return {variable("HTTP_PROXY", "http_proxy"), variable("HTTPS_PROXY", "https_proxy"),
            variable("NO_PROXY", "no_proxy"), cgi != nullptr && *cgi != '\0'};
}

ProxyRules::ProxyRules(const ProxyVariables& variables) : variables_(variables) {
    std::string_view entries = variables.noProxy;
    while (!entries.empty()) {
        const std::size_t comma = std::min(entries.find(','), entries.size());
        const std::string entry = text::lowerASCII(text::trimSpace(entries.substr(0, comma)));
        // The last entry has no comma after it, so the step past the comma is capped at what is
        // left.
        entries.remove_prefix(std::min(comma + 1, entries.size()));
        if (entry == "*") {
            // "*" replaces the entries read so far and ends the parsing: "a.example,*,b.example"
            // leaves this one exception.
            exceptions_ = {Exception{Exception::Kind::Everything, {}, false, {}, 0, {}}};
            return;
        }
        if (!entry.empty()) addException(entry);
    }
}

// Takes one trimmed, lower-case, non-empty entry. The forms are tried in order: range, address,
// domain. A malformed range or an entry with a port but no host is dropped silently, and the other
// entries still apply.
void ProxyRules::addException(const std::string& entry) {
    if (const std::size_t slash = entry.find('/'); slash != std::string::npos) {
        const std::string_view bitsText = std::string_view(entry).substr(slash + 1);
        const std::optional<Address> base = addressOf(std::string_view(entry).substr(0, slash));
        if (!base || bitsText.empty() || bitsText.size() > 3 || !allDigits(bitsText)) return;
        const int written = std::atoi(std::string(bitsText).c_str());
        const bool writtenAsIPv4 = isIPv4(*base) && entry.find(':') == std::string::npos;
        if (written > (writtenAsIPv4 ? 32 : 128)) return;
        const int bits = writtenAsIPv4 ? written + 96 : written;
        exceptions_.push_back({Exception::Kind::Range, {}, false, masked(*base, bits), bits, {}});
        return;
    }
    std::string_view host = entry, port;
    if (!splitHostPort(entry, host, port)) {
        host = entry;
        port = {};
    } else if (host.empty()) {
        return;
    }
    if (const std::optional<Address> address = addressOf(host)) {
        exceptions_.push_back({Exception::Kind::Address, {}, false, *address, 128, std::string(port)});
        return;
    }
    // "*.example.com" becomes ".example.com", which takes subdomains only; a plain "example.com"
    // sets itself. Both are stored with the leading dot.
    if (host.starts_with("*.")) host.remove_prefix(1);
    const bool itself = !host.starts_with(".");
    if (!itself) host.remove_prefix(1);
    std::string domain(".");
    domain.append(asciiHost(std::string(host)));
    exceptions_.push_back({Exception::Kind::Domain, std::move(domain), itself, {}, 128, std::string(port)});
}

bool ProxyRules::direct(const Origin& target) const {
    // Brought to the same form as the stored domains and addresses: no brackets, punycode, lower
    // case. Without this the comparisons below would miss equal hosts.
    const std::string host = text::lowerASCII(asciiHost(std::string(withoutBrackets(target.host))));
    if (host == "localhost") return true;
    const std::optional<Address> address = addressOf(host);
    if (address && isLoopback(*address)) return true;
    return std::any_of(exceptions_.begin(), exceptions_.end(), [&](const Exception& e) {
        const bool port = e.port.empty() || e.port == target.port;
        switch (e.kind) {
            case Exception::Kind::Everything: return true;
            case Exception::Kind::Range:
                // A range covers the addresses of its own family alone: ::/0 takes no IPv4 address.
                return address && isIPv4(*address) == isIPv4(e.address) && masked(*address, e.prefixBits) == e.address;
            case Exception::Kind::Address: return address && *address == e.address && port;
            case Exception::Kind::Domain:
                // The dot in front keeps the match on a label boundary: ".example.com" takes
                // "api.example.com" but not "badexample.com". The bare domain is compared without
                // the dot.
                return (host.ends_with(e.domain) || (e.alsoTheDomainItself && host == e.domain.substr(1))) && port;
        }
        return false;
    });
}

std::optional<Proxy> ProxyRules::proxyFor(const Origin& target) const {
    const bool https = target.scheme == "https";
    if (!https && target.scheme != "http") return std::nullopt;
    const std::string& value = https ? variables_.httpsProxy : variables_.httpProxy;
    if (value.empty()) return std::nullopt;
    // A CGI program's HTTP_PROXY may come from the request it serves (a "Proxy:" header).
    if (!https && variables_.cgi) {
        throw Error("refusing to use HTTP_PROXY in a CGI environment (REQUEST_METHOD is set)");
    }
    if (direct(target)) return std::nullopt;
    // Errors name the upper-case variable even when the value came from the lower-case one.
    return parseProxy(value, https ? "HTTPS_PROXY" : "HTTP_PROXY");
}

}  // namespace veltrane::client
