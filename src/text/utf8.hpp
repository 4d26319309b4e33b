#pragma once
// UTF-8 decoding with the same rules as Go: an invalid or truncated sequence decodes as
// U+FFFD with width 1, so every byte of the input is visited exactly once.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::text {

inline constexpr char32_t kRuneError = 0xFFFD;

struct DecodedRune {
    char32_t rune;
    std::size_t width;  // bytes consumed; 0 only for empty input
};

// The sequences of two bytes or more; decodeRune's slow way.
DecodedRune decodeMultiByteRune(std::string_view s) noexcept;

inline DecodedRune decodeRune(std::string_view s) noexcept {
    if (!s.empty() && static_cast<unsigned char>(s[0]) < 0x80) return {static_cast<unsigned char>(s[0]), 1};
    return decodeMultiByteRune(s);
}

// Whether every byte of s is below 0x80, so that each byte is a rune of its own.
inline bool isASCII(std::string_view s) noexcept {
    const char* p = s.data();
    std::size_t n = s.size();
    std::uint64_t seen = 0;
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, 8);
        seen |= word;
    }
    for (; n > 0; ++p, --n) seen |= static_cast<unsigned char>(*p);
    return (seen & 0x8080808080808080U) == 0;
}

// Whether s is well-formed UTF-8 throughout.
bool isValidUTF8(std::string_view s) noexcept;

// Writes rune at out as UTF-8 (U+FFFD for a surrogate or a value beyond U+10FFFF); returns past
// it. out needs room for four bytes.
char* encodeRune(char32_t rune, char* out) noexcept;

void appendRune(std::string& out, char32_t rune);

// The runes of s in out, replacing what it held; its room is kept for the next text.
void decodeRunes(std::string_view s, std::vector<char32_t>& out);

// Code that reads a text rune by rune takes either its decoded runes or, for an ASCII text, its
// bytes as they are.
inline char32_t runeAt(std::string_view ascii, std::size_t i) noexcept { return static_cast<unsigned char>(ascii[i]); }
inline char32_t runeAt(const std::vector<char32_t>& runes, std::size_t i) noexcept { return runes[i]; }

// Characters in s, each invalid byte counting as one.
std::size_t runeCount(std::string_view s) noexcept;

}  // namespace veltrane::text
