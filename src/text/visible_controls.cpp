#include "text/visible_controls.hpp"

#include "text/hex.hpp"
#include "text/utf8.hpp"

namespace veltrane::text {
namespace {

void appendHex(std::string& out, std::string_view prefix, unsigned value, int digits) {
    out.append(prefix);
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out.push_back(kLowerHexDigits[(value >> shift) & 0xF]);
}

}  // namespace

std::string visibleControls(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto byte = static_cast<unsigned char>(s[i]);
        if (byte < 0x80) {
            if ((byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F) {
                out.push_back('^');
                out.push_back(static_cast<char>(byte ^ 0x40));  // 0x1b -> '[', 0x7f -> '?'
            } else {
                out.push_back(static_cast<char>(byte));
            }
            ++i;
            continue;
        }
        const DecodedRune d = decodeRune(s.substr(i));
        if (d.width == 1 && d.rune == kRuneError) {
            appendHex(out, "\\x", byte, 2);
        } else if (d.rune <= 0x9F) {
            appendHex(out, "\\u", d.rune, 4);
        } else {
            out.append(s, i, d.width);
        }
        i += d.width;
    }
    return out;
}

void writeShown(std::ostream& out, std::string_view s, bool terminal) {
    if (terminal) {
        out << visibleControls(s);
    } else {
        out << s;
    }
}

}  // namespace veltrane::text
