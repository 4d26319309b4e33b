/*
 * Renders text for messages as double-quoted, single-quoted or backquoted literals. quote and
 * quoteRune pass decoded runes to appendEscapedRune, which escapes the quote character in use and
 * whatever is not printable. quoteBackquoted prefers the raw form and falls back to quote when
 * canBackquote finds something that form cannot show.
 */
#include "text/quote.hpp"

#include "text/hex.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace veltrane::text {
namespace {

void appendEscapedRune(std::string& out, char32_t r, char quoteChar) {
    // Tested before isPrint, so that neither character can go out without its backslash.
    if (r == static_cast<char32_t>(quoteChar) || r == '\\') {
        out.push_back('\\');
        out.push_back(static_cast<char>(r));
        return;
    }
    if (isPrint(r)) {
        appendRune(out, r);
        return;
    }
    switch (r) {
        case '\a': out += "\\a"; return;
        case '\b': out += "\\b"; return;
        case '\f': out += "\\f"; return;
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        case '\v': out += "\\v"; return;
        default: break;
    }
    // Runes from 0x80 up never take the \x form here; in quote's output, \x with such a value
    // stands for a byte that is not UTF-8.
    if (r < ' ' || r == 0x7F) {
        appendHex(out, "\\x", r, 2);
    } else if (r > 0x10FFFF || (r >= 0xD800 && r <= 0xDFFF)) {
        appendHex(out, "\\u", kRuneError, 4);
    } else if (r < 0x10000) {
        appendHex(out, "\\u", r, 4);
    } else {
        appendHex(out, "\\U", r, 8);
    }
}

bool canBackquote(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        DecodedRune d = decodeRune(s.substr(i));
        i += d.width;
        if (d.width > 1) {
            if (d.rune == 0xFEFF) return false;  // an invisible byte order mark
            continue;
        }
        // A real U+FFFD is three bytes wide and has already passed above, so this catches just
        // undecodable bytes.
        if (d.rune == kRuneError) return false;
        if ((d.rune < ' ' && d.rune != '\t') || d.rune == '`' || d.rune == 0x7F) return false;
    }
    return true;
}

}  // namespace

std::string quote(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out.push_back('"');
    for (std::size_t i = 0; i < s.size();) {
        DecodedRune d = decodeRune(s.substr(i));
        if (d.width == 1 && d.rune == kRuneError) {
            appendHex(out, "\\x", static_cast<unsigned char>(s[i]), 2);
        } else {
            appendEscapedRune(out, d.rune, '"');
        }
        i += d.width;
    }
    out.push_back('"');
    return out;
}

std::string quoteRune(char32_t r) {
    // Replaced up front, so a surrogate or an oversized value is treated as U+FFFD from here on
    // and never reaches appendRune.
    if (r > 0x10FFFF || (r >= 0xD800 && r <= 0xDFFF)) r = kRuneError;
    std::string out = "'";
    appendEscapedRune(out, r, '\'');
    out.push_back('\'');
    return out;
}

std::string quoteBackquoted(std::string_view s) {
    if (!canBackquote(s)) return quote(s);
    std::string out;
    out.reserve(s.size() + 2);
    out.append("`").append(s).append("`");
    return out;
}

// Items are separated by one blank, and an empty list gives []. Each item picks its own form, so
// backquoted and double-quoted ones can stand side by side.
std::string quoteBackquotedList(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out.push_back(' ');
        out += quoteBackquoted(items[i]);
    }
    out.push_back(']');
    return out;
}

}  // namespace veltrane::text
