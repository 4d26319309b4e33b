#pragma once
// What may stand as the value of an HTTP header line.
#include <string_view>

namespace veltrane::text {

// False when s holds a carriage return, a line feed or a NUL byte: each would end or cut the
// header line, and whatever follows could pose as a header of its own.
inline bool fitsHeaderLine(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

}  // namespace veltrane::text
