#pragma once
// ASCII-only case folding, for protocol names (methods, header names, URL schemes and hosts) that must
// never match by Unicode rules: no two different names may look alike.
#include <string>
#include <string_view>

namespace veltrane::text {

inline bool isAlphaNumericASCII(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

inline char lowerASCII(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
inline char upperASCII(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string upperASCII(std::string_view s) {
    std::string upper(s);
    for (char& c : upper) c = upperASCII(c);
    return upper;
}

inline std::string lowerASCII(std::string_view s) {
    std::string lower(s);
    for (char& c : lower) c = lowerASCII(c);
    return lower;
}

}  // namespace veltrane::text
