#pragma once
// What JSON text allows around its values: four white-space bytes, and a byte order mark at the
// very start.
#include <string_view>

namespace veltrane::json {

inline bool isSpace(char c) noexcept { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

inline const char* skipSpace(const char* p, const char* end) noexcept {
    while (p != end && isSpace(*p)) ++p;
    return p;
}

// Past the UTF-8 byte order mark that opens [p, end), if one does.
inline const char* skipByteOrderMark(const char* p, const char* end) noexcept {
    return end - p >= 3 && std::string_view(p, 3) == "\xEF\xBB\xBF" ? p + 3 : p;
}

}  // namespace veltrane::json
