#include "client/redirect_guard.hpp"

#include <algorithm>
#include <exception>
#include <memory>
#include <new>
#include <string_view>

#include "client/curl_library.hpp"
#include "client/url.hpp"
#include "text/quote.hpp"

namespace veltrane::client {
namespace {

// ASCII only, as curl compares host names: no two different hosts may look alike.
char lowerASCII(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A parsed URL, for reading its parts and resolving a redirect target against it.
class ParsedURL {
public:
    ParsedURL() : handle_(curlLibrary().url()) {
        if (handle_ == nullptr) throw std::bad_alloc();
    }
    ~ParsedURL() { curlLibrary().url_cleanup(handle_); }
    ParsedURL(const ParsedURL&) = delete;
    ParsedURL& operator=(const ParsedURL&) = delete;

    // Sets the URL, or resolves a relative one against the one set; false when it cannot be parsed.
    bool set(const char* url, unsigned int flags) {
        return curlLibrary().url_set(handle_, CURLUPART_URL, url, flags) == CURLUE_OK;
    }
    // The part, empty when the URL has none.
    std::string part(CURLUPart which, unsigned int flags = 0) const {
        char* text = nullptr;
        if (curlLibrary().url_get(handle_, which, &text, flags) != CURLUE_OK) return {};
        const std::unique_ptr<char, decltype(curlLibrary().free)> owned(text, curlLibrary().free);
        return text;
    }
    // The host in lower case.
    std::string host() const {
        std::string host = part(CURLUPART_HOST);
        std::transform(host.begin(), host.end(), host.begin(), lowerASCII);
        return host;
    }

private:
    CURLU* handle_;
};

struct Origin {
    std::string scheme;
    std::string host;
    std::string port;
    bool operator==(const Origin&) const = default;
};

// The port is the scheme's own when none is written.
Origin originOf(const ParsedURL& url) {
    return {url.part(CURLUPART_SCHEME), url.host(), url.part(CURLUPART_PORT, CURLU_DEFAULT_PORT)};
}

bool startsWithNoCase(std::string_view line, std::string_view prefix) {
    return line.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), line.begin(), [](char p, char c) { return p == lowerASCII(c); });
}

// Without the white space curl strips from a header value, so that the target is the one curl takes.
std::string_view trimmed(std::string_view value) {
    constexpr std::string_view space = " \t\n\v\f\r";
    const std::size_t first = value.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return value.substr(first, value.find_last_not_of(space) - first + 1);
}

// The status of a status line such as "HTTP/1.1 307 Temporary Redirect"; 0 when it has none.
int statusOf(std::string_view line) {
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos || line.size() < blank + 4) return 0;
    int status = 0;
    for (char c : line.substr(blank + 1, 3)) {
        if (c < '0' || c > '9') return 0;
        status = status * 10 + (c - '0');
    }
    return status;
}

// Decides about the redirect the head that just ended asks for, the way curl follows it: any 3xx
// answer with a Location, resolved against the URL it answered.
void judgeRedirect(RedirectGuard& guard) {
    if (guard.status < 300 || guard.status > 399 || guard.location.empty()) return;
    char* current = nullptr;
    curlLibrary().easy_getinfo(guard.handle, CURLINFO_EFFECTIVE_URL, &current);
    ParsedURL url;
    if (current == nullptr || !url.set(current, CURLU_PATH_AS_IS)) return;
    const Origin from = originOf(url);
    // A target that does not resolve is not followed: curl fails on it.
    if (!url.set(guard.location.c_str(), CURLU_URLENCODE | CURLU_ALLOW_SPACE | CURLU_PATH_AS_IS)) return;
    const Origin to = originOf(url);
    const bool dropsBody = guard.status == 301 || guard.status == 302 || guard.status == 303;

    std::string reason;
    if (from.scheme == "https" && to.scheme == "http") {
        reason = "it would go from https to http";
    } else if (guard.bodyGoesAlong && !dropsBody && from != to) {
        reason = "it would send the request body to another origin";
    }
    if (!reason.empty()) {
        guard.refusal = "redirect to " + text::quote(redactedURL(url.part(CURLUPART_URL))) + " refused: " + reason;
    } else if (dropsBody) {
        guard.bodyGoesAlong = false;
    }
}

}  // namespace

size_t guardRedirects(char* data, size_t size, size_t count, void* target) {
    auto& guard = *static_cast<RedirectGuard*>(target);
    const std::size_t bytes = size * count;
    const std::string_view line(data, bytes);
    try {
        if (line.rfind("HTTP/", 0) == 0) {
            guard.inHead = true;
            guard.status = statusOf(line);
            guard.location.clear();
        } else if (guard.inHead && (line == "\r\n" || line == "\n")) {
            guard.inHead = false;
            judgeRedirect(guard);
        } else if (guard.inHead && guard.location.empty() && startsWithNoCase(line, "location:")) {
            guard.location = trimmed(line.substr(9));
        }
    } catch (const std::exception& e) {
        guard.refusal = e.what();  // nothing may be thrown through curl
    }
    return guard.refusal.empty() ? bytes : 0;  // any other count ends the exchange
}

}  // namespace veltrane::client
