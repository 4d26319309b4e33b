#include "client/query.hpp"

namespace veltrane::client {

void appendPercentEncoded(std::string& out, unsigned char byte) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out.push_back('%');
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0xF]);
}

std::string queryEscape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '_' ||
            b == '.' || b == '~') {
            out.push_back(c);
        } else if (b == ' ') {
            out.push_back('+');
        } else {
            appendPercentEncoded(out, b);
        }
    }
    return out;
}

std::string encodeQuery(const Query& query) {
    std::string out;
    for (const auto& [name, values] : query) {
        const std::string escapedName = queryEscape(name);
        for (const std::string& value : values) {
            if (!out.empty()) out.push_back('&');
            out.append(escapedName).append("=").append(queryEscape(value));
        }
    }
    return out;
}

}  // namespace veltrane::client
