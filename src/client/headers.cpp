#include "client/headers.hpp"

#include <algorithm>

#include "client/header_value.hpp"
#include "text/ascii.hpp"
#include "text/quote.hpp"

namespace veltrane::client {
namespace {

// Takes an unsigned byte, so bytes from 0x80 up fall outside every range and are refused, whatever
// the locale.
bool tokenByte(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

bool isHTTPToken(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return tokenByte(static_cast<unsigned char>(c)); });
}

std::string canonicalHeaderName(std::string name) {
    if (!isHTTPToken(name)) return name;
    // True at the start and after each "-", so "x-request-ID" becomes "X-Request-Id".
    bool upper = true;
    for (char& c : name) {
        c = upper ? text::upperASCII(c) : text::lowerASCII(c);
        upper = c == '-';
    }
    return name;
}

bool sameHeaderName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return text::lowerASCII(x) == text::lowerASCII(y);
           });
}

Headers canonicalHeaders(const Headers& headers) {
    Headers canonical;
    for (const auto& [name, value] : headers) {
        std::string key = canonicalHeaderName(name);
        // Exact comparison is enough, since key is already canonical: "content-length" arrives
        // here as "Content-Length".
        if (key == "Content-Length" || key == "Transfer-Encoding" || key == "Host") continue;
        const auto same =
            std::find_if(canonical.begin(), canonical.end(), [&](const auto& h) { return h.first == key; });
        if (same != canonical.end()) {
            // Overwriting in place keeps the first position: A: 1, B: 2, a: 3 gives A: 3, B: 2.
            same->second = value;
        } else {
            canonical.emplace_back(std::move(key), value);
        }
    }
    return canonical;
}

std::string headerRefusal(const Headers& headers) {
    for (const auto& [name, value] : headers) {
        if (!isHTTPToken(name)) return "net/http: invalid header field name " + text::quote(name);
        if (!client::validHeaderValue(value)) return "net/http: invalid header field value for " + text::quote(name);
    }
    return {};
}

// The header moves to the end of the list even when it was there before. name must not be a view
// into headers itself, because the old entries are erased before it is copied.
void setHeader(Headers& headers, std::string_view name, std::string value) {
    removeHeader(headers, name);
    headers.emplace_back(std::string(name), std::move(value));
}

void removeHeader(Headers& headers, std::string_view name) {
    std::erase_if(headers, [&](const auto& h) { return sameHeaderName(h.first, name); });
}

bool hasHeader(const Headers& headers, std::string_view name) {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return sameHeaderName(h.first, name); });
}

}  // namespace veltrane::client
