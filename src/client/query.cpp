/*
 * Turns query strings into a Query and back. parseQuery cuts the text at each & and unescapes both
 * halves of a pair; encodeQuery walks the map and escapes them again. The map sorts names, so a
 * round trip can reorder pairs of different names, while the values of one name keep their order.
 */
#include "client/query.hpp"

#include <optional>

#include "text/hex.hpp"

namespace veltrane::client {

void appendPercentEncoded(std::string& out, unsigned char byte) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out.push_back('%');
    // The high four bits come first: byte 47 gives 2 and 15, hence %2F.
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

namespace {

std::optional<std::string> queryUnescape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out.push_back(' ');
        } else if (s[i] != '%') {
            out.push_back(s[i]);
        } else {
            // Both digits must lie inside the text: in "%4" i is 0 and i + 2 equals the size, so
            // the escape is malformed.
            if (i + 2 >= s.size() || text::hexDigitValue(s[i + 1]) < 0 || text::hexDigitValue(s[i + 2]) < 0) {
                return std::nullopt;
            }
            out.push_back(static_cast<char>(text::hexDigitValue(s[i + 1]) * 16 + text::hexDigitValue(s[i + 2])));
            i += 2;
        }
    }
    return out;
}

}  // namespace

Query parseQuery(std::string_view raw) {
    Query query;
    while (!raw.empty()) {
        const std::size_t amp = raw.find('&');
        const std::string_view pair = raw.substr(0, amp);
        // After the last pair raw must become empty: npos + 1 wraps to 0, and substr would return
        // the same text for ever.
        raw = amp == std::string_view::npos ? std::string_view() : raw.substr(amp + 1);
        if (pair.empty() || pair.find(';') != std::string_view::npos) continue;
        const std::size_t eq = pair.find('=');
        // Only the first = splits: a=b=c is a with the value b=c, and a bare a has an empty value.
        std::optional<std::string> key = queryUnescape(pair.substr(0, eq));
        std::optional<std::string> value =
            queryUnescape(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
        if (key && value) query[*key].push_back(std::move(*value));
    }
    return query;
}

std::string encodeQuery(const Query& query) {
    std::string out;
    for (const auto& [name, values] : query) {
        const std::string escapedName = queryEscape(name);
        for (const std::string& value : values) {
            // A written pair holds at least its =, so out is empty only before the first one.
            if (!out.empty()) out.push_back('&');
            out.append(escapedName).append("=").append(queryEscape(value));
        }
    }
    return out;
}

}  // namespace veltrane::client
