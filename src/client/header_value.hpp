#pragma once
// What may stand as the value of an HTTP header line.
#include <algorithm>
#include <string_view>

namespace veltrane::client {

// False when s holds a control character other than the horizontal tab (DEL included): a
// carriage return, line feed or NUL would end or cut the line, so that whatever follows could pose
// as a header of its own, and the others are refused by the standard HTTP clients alike.
inline bool validHeaderValue(std::string_view s) {
    return std::none_of(s.begin(), s.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return (b < 0x20 && b != '\t') || b == 0x7F;
    });
}

}  // namespace veltrane::client
