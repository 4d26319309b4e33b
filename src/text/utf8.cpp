/*
 * Multi-byte sequences are checked and decoded here, and encodeRune does the reverse. The
 * functions that walk a text advance by the decoded width, which is at least 1 for non-empty
 * input, so their loops end even on malformed bytes.
 */
#include "text/utf8.hpp"

namespace veltrane::text {

DecodedRune decodeMultiByteRune(std::string_view s) noexcept {
    if (s.empty()) return {kRuneError, 0};
    const auto b0 = static_cast<unsigned char>(s[0]);

    std::size_t need;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    char32_t rune;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of runes below 0x80.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 2;
        rune = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 3;
        rune = b0 & 0x0F;
        // 0xE0 0xA0 0x80 is U+0800, the first rune that needs three bytes; a smaller second byte
        // would spell a shorter one.
        if (b0 == 0xE0) lo = 0xA0;  // overlong
        if (b0 == 0xED) hi = 0x9F;  // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 4;
        rune = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;  // overlong
        if (b0 == 0xF4) hi = 0x8F;  // beyond U+10FFFF
    } else {
        return {kRuneError, 1};
    }
    if (s.size() < need) {
        // A truncated sequence still yields width 1, like Go.
        return {kRuneError, 1};
    }
    for (std::size_t i = 1; i < need; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        const unsigned char min = i == 1 ? lo : 0x80;
        const unsigned char max = i == 1 ? hi : 0xBF;
        // Only the first byte is given up, so decoding resumes at the second: E2 82 41 yields
        // U+FFFD, U+FFFD, 'A'.
        if (b < min || b > max) return {kRuneError, 1};
        // Each further byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        rune = (rune << 6) | (b & 0x3F);
    }
    return {rune, need};
}

std::size_t runeCount(std::string_view s) noexcept {
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); i += decodeRune(s.substr(i)).width) ++count;
    return count;
}

bool isValidUTF8(std::string_view s) noexcept {
    if (isASCII(s)) return true;
    for (std::size_t i = 0; i < s.size();) {
        const DecodedRune d = decodeRune(s.substr(i));
        // The width tells a bad byte from a real U+FFFD, which is valid and three bytes wide.
        if (d.rune == kRuneError && d.width == 1) return false;
        i += d.width;
    }
    return true;
}

char* encodeRune(char32_t r, char* out) noexcept {
    // Replaced before the length is chosen, so the substitute takes the three-byte branch.
    if (r > 0x10FFFF || (r >= 0xD800 && r <= 0xDFFF)) r = kRuneError;
    if (r < 0x80) {
        *out++ = static_cast<char>(r);
    } else if (r < 0x800) {
        *out++ = static_cast<char>(0xC0 | (r >> 6));
        *out++ = static_cast<char>(0x80 | (r & 0x3F));
    } else if (r < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (r >> 12));
        *out++ = static_cast<char>(0x80 | ((r >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (r & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (r >> 18));
        *out++ = static_cast<char>(0x80 | ((r >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((r >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (r & 0x3F));
    }
    return out;
}

void appendRune(std::string& out, char32_t r) {
    char bytes[4];
    // encodeRune returns the end of what it wrote, so only the bytes used are appended.
    out.append(bytes, encodeRune(r, bytes));
}

void decodeRunes(std::string_view s, std::vector<char32_t>& out) {
    out.clear();
    for (std::size_t i = 0; i < s.size();) {
        const DecodedRune d = decodeRune(s.substr(i));
        out.push_back(d.rune);
        i += d.width;
    }
}

}  // namespace veltrane::text
