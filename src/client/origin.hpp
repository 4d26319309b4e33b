#pragma once
// The origin of a URL: scheme, host and port, the unit a token and a request body are kept to.
#include <optional>
#include <string>
#include <string_view>

namespace veltrane::client {

struct Origin {
    std::string scheme;  // lower case
    std::string host;    // lower case (ASCII only, as libcurl compares host names)
    std::string port;    // the scheme's own when the URL names none
    bool operator==(const Origin&) const = default;
};

// The origin of url as libcurl parses it; nothing when it cannot be parsed or has no host.
std::optional<Origin> originOf(const std::string& url);

// host in its ASCII form, as names are looked up: a name holding letters beyond ASCII in
// punycode ("bücher.example" as "xn--bcher-kva.example"); host as it is when it is ASCII or no
// such name.
std::string asciiHost(const std::string& host);

}  // namespace veltrane::client
