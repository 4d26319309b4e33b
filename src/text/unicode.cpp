/*
 * Rune classes and lower-case mappings come from binary searches in sorted tables, with ASCII
 * answered directly for letters, digits and case. The text functions step through their input with
 * decodeRune, advancing by the width it reports, and put each rune to these tests.
 */
#include "text/unicode.hpp"

#include <algorithm>

#include "text/unicode_tables.hpp"
#include "text/utf8.hpp"

namespace veltrane::text {
namespace {

bool inRanges(const RuneRange* ranges, std::size_t count, char32_t r) noexcept {
    const RuneRange* end = ranges + count;
    // Finds the first range that starts after r, so only the range before it can hold r. With
    // ranges 10-20 and 30-40, r = 25 stops at the second, and 25 <= 20 fails for the first.
    const RuneRange* it =
        std::upper_bound(ranges, end, r, [](char32_t v, const RuneRange& range) { return v < range.lo; });
    return it != ranges && r <= (it - 1)->hi;
}

}  // namespace

bool isPrint(char32_t r) noexcept { return inRanges(kPrintableRanges, kPrintableRangeCount, r); }

bool isLetter(char32_t r) noexcept {
    if (r < 0x80) return (r >= 'a' && r <= 'z') || (r >= 'A' && r <= 'Z');
    return inRanges(kLetterRanges, kLetterRangeCount, r);
}

bool isDigit(char32_t r) noexcept {
    if (r < 0x80) return r >= '0' && r <= '9';
    return inRanges(kDigitRanges, kDigitRangeCount, r);
}

bool isSpace(char32_t r) noexcept {
    switch (r) {
        case '\t':
        case '\n':
        case '\v':
        case '\f':
        case '\r':
        case ' ':
        case 0x85:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000: return true;
        default: return r >= 0x2000 && r <= 0x200A;
    }
}

char32_t toLower(char32_t r) noexcept {
    if (r < 0x80) return (r >= 'A' && r <= 'Z') ? r + ('a' - 'A') : r;
    const RuneMapping* end = kLowerMappings + kLowerMappingCount;
    // Finds the first entry whose from is not below r; it may belong to a later rune, hence the
    // equality test before it is used.
    const RuneMapping* it =
        std::lower_bound(kLowerMappings, end, r, [](const RuneMapping& m, char32_t v) { return m.from < v; });
    return (it != end && it->from == r) ? it->to : r;
}

std::string toLower(std::string_view s) {
    std::string out;
    // Only a first guess: an invalid byte grows to the three bytes of U+FFFD.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(toLower(b)));
            ++i;
            continue;
        }
        DecodedRune d = decodeRune(s.substr(i));
        appendRune(out, toLower(d.rune));
        i += d.width;
    }
    return out;
}

// Scans forwards, since runes are decoded from their first byte. For "a b  " keep goes 1, then 3,
// giving "a b"; all white space gives an empty view. The result points into the storage of s.
std::string_view trimRightSpace(std::string_view s) noexcept {
    std::size_t keep = 0;  // end of the last rune that is not white space
    for (std::size_t i = 0; i < s.size();) {
        DecodedRune d = decodeRune(s.substr(i));
        i += d.width;
        if (!isSpace(d.rune)) keep = i;
    }
    return s.substr(0, keep);
}

std::string_view trimSpace(std::string_view s) noexcept {
    std::size_t start = 0;
    while (start < s.size()) {
        DecodedRune d = decodeRune(s.substr(start));
        if (!isSpace(d.rune)) break;
        start += d.width;
    }
    return trimRightSpace(s.substr(start));
}

}  // namespace veltrane::text
