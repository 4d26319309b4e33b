#pragma once
// Rune classes with Go's definitions, so that quoting, trimming and case folding give the
// same answers the texts of this program were written against.
#include <string>
#include <string_view>

namespace veltrane::text {

// Letters, marks, numbers, punctuation, symbols and the ASCII space.
bool isPrint(char32_t r) noexcept;
// Unicode letters: categories Lu, Ll, Lt, Lm and Lo.
bool isLetter(char32_t r) noexcept;
// Unicode decimal digits: category Nd, not only 0-9.
bool isDigit(char32_t r) noexcept;
// The Unicode White_Space runes.
bool isSpace(char32_t r) noexcept;
// Simple one-to-one lower-case mapping; runes without one map to themselves.
char32_t toLower(char32_t r) noexcept;

// Lower-cases every rune; invalid UTF-8 bytes become U+FFFD.
std::string toLower(std::string_view s);

// Removes leading and trailing white space runes.
std::string_view trimSpace(std::string_view s) noexcept;
// Removes trailing white space runes.
std::string_view trimRightSpace(std::string_view s) noexcept;

}  // namespace veltrane::text
