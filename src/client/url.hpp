#pragma once
// Turning the text of a URL into the URL a request goes to.
#include <string>
#include <string_view>

namespace veltrane::client {

// The URL as it is sent: control characters are refused, the fragment ("#...") is dropped,
// a path that is not validly percent-encoded (blanks, non-ASCII bytes, quotes...) is encoded
// with upper-case hex while a valid encoding is kept as typed, blanks and non-ASCII bytes in the
// query are encoded, and a "?" with an empty query stays. Scheme, host and port are checked.
// Throws Error "parse \"<url>\": <reason>".
std::string prepareURL(const std::string& url);

// Text with its %XX escapes decoded, up to the first broken escape, if one is.
struct Unescaped {
    std::string text;
    std::size_t brokenAt = std::string_view::npos;  // where the broken escape's "%" stands
};
Unescaped percentDecoded(std::string_view s);

// reference (a Location) resolved against the URL base it came from, as libcurl resolves the
// target of a redirect; reference as it came when the two do not make a URL.
std::string resolveReference(const std::string& base, const std::string& reference);

// url as messages show it: the password of its user information ("scheme://user:password@host")
// reads "xxxxx", so that an error report never gives it away. Anything else stays as it is.
std::string redactedURL(std::string_view url);

// "Get", "Post", ...: the method as Go-style messages name it.
std::string methodName(const std::string& method);

// How a failed exchange is told: "Get \"<url>\": <reason>", the URL's password masked.
std::string requestFailureText(const std::string& method, const std::string& url, const std::string& reason);

}  // namespace veltrane::client
