#pragma once
// Hexadecimal digits, as escapes like %2F, _2d and \u00e9 use them.
#include <string>
#include <string_view>

namespace veltrane::text {

inline constexpr char kLowerHexDigits[] = "0123456789abcdef";
inline constexpr char kUpperHexDigits[] = "0123456789ABCDEF";

// Appends prefix, then the digits lowest hexadecimal digits of value, written with digitSet.
inline void appendHex(std::string& out, std::string_view prefix, char32_t value, int digits,
                      const char* digitSet = kLowerHexDigits) {
    out.append(prefix);
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out.push_back(digitSet[(value >> shift) & 0xF]);
}

// 0..15 for 0-9, a-f and A-F; -1 for anything else.
constexpr int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace veltrane::text
