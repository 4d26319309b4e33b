/*
 * Lookups over a received request. The results are copies, so they stay valid after the request is
 * gone.
 */
#include "incoming.hpp"

#include <strings.h>

namespace veltrane::devserver {

std::optional<std::string> Incoming::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        // strncasecmp looks only at the first name.size() bytes, so without the size test
        // "Content-Type-X" would match "Content-Type".
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) return value;
    }
    return std::nullopt;
}

std::optional<std::string> Incoming::param(const std::string& name) const {
    const auto it = params.find(name);
    if (it == params.end()) return std::nullopt;
    return it->second;
}

std::string Incoming::query() const {
    const std::size_t mark = target.find('?');
    // "/a?b=1?c" gives "b=1?c".
    return mark == std::string::npos ? std::string() : target.substr(mark + 1);
}

}  // namespace veltrane::devserver
