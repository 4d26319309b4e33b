#pragma once
// Hexadecimal digits, as escapes like %2F and _2d use them.

namespace veltrane::text {

inline constexpr char kLowerHexDigits[] = "0123456789abcdef";

// 0..15 for 0-9, a-f and A-F; -1 for anything else.
constexpr int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace veltrane::text
