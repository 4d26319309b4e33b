#include "yaml/scalar.hpp"

#include <vector>

#include "text/base64.hpp"
#include "text/hex.hpp"
#include "text/plain_run.hpp"
#include "text/utf8.hpp"
#include "yaml/resolve.hpp"

namespace veltrane::yaml {
namespace {

enum class Style { Plain, SingleQuoted, DoubleQuoted, Literal };

// libyaml's printable set: TAB, the other controls, DEL, C1 controls, the byte order mark and
// everything beyond the Basic Multilingual Plane are not.
bool isPrintable(char32_t r) {
    return r == '\n' || (r >= 0x20 && r <= 0x7E) || (r >= 0xA0 && r <= 0xD7FF) ||
           (r >= 0xE000 && r <= 0xFFFD && r != 0xFEFF);
}

bool isBreak(char32_t r) { return r == '\n' || r == '\r' || r == 0x85 || r == 0x2028 || r == 0x2029; }

bool isBlank(char32_t r) { return r == ' ' || r == '\t'; }

// YAML 1.2 made these ordinary characters; YAML 1.1 readers still take them for line breaks,
// inside quotes and blocks too. Only a double-quoted escape reads back as the character in both.
bool isYAML11Break(char32_t r) { return r == 0x85 || r == 0x2028 || r == 0x2029; }

// Which styles can carry the text, as libyaml's emitter decides it for block context.
struct Analysis {
    bool multiline = false;
    bool plainAllowed = true;
    bool singleQuotedAllowed = true;
    bool blockAllowed = true;
};

// Whether the first rune makes a plain scalar mean something else.
bool opensWithIndicator(char32_t first, bool followedByWhitespace) {
    switch (first) {
        case '#':
        case ',':
        case '[':
        case ']':
        case '{':
        case '}':
        case '&':
        case '*':
        case '!':
        case '|':
        case '>':
        case '\'':
        case '"':
        case '%':
        case '@':
        case '`': return true;
        case '?':
        case ':':
        case '-': return followedByWhitespace;
        default: return false;
    }
}

template <typename Runes>
bool opensWithDocumentMarker(const Runes& r) {
    return r.size() >= 3 &&
           ((r[0] == '-' && r[1] == '-' && r[2] == '-') || (r[0] == '.' && r[1] == '.' && r[2] == '.'));
}

template <typename Runes>
Analysis analyzeRunes(const Runes& r) {
    Analysis a;
    if (r.empty()) {
        a.blockAllowed = false;
        return a;
    }
    const std::size_t n = r.size();
    // Indicators that would make a plain scalar mean something else.
    bool indicators = opensWithDocumentMarker(r);
    bool special = false, lineBreaks = false;
    bool leadingSpace = false, leadingBreak = false, trailingSpace = false, trailingBreak = false;
    bool breakSpace = false, spaceBreak = false, previousSpace = false, previousBreak = false, tabs = false;
    bool precededByWhitespace = true;
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t c = text::runeAt(r, i);
        const bool followedByWhitespace = i + 1 == n || isBlank(text::runeAt(r, i + 1));
        if (i == 0) {
            indicators = indicators || opensWithIndicator(c, followedByWhitespace);
        } else if ((c == ':' && followedByWhitespace) || (c == '#' && precededByWhitespace)) {
            indicators = true;
        }
        if (c == '\t') {
            tabs = true;
        } else if (!isPrintable(c) || isYAML11Break(c)) {
            special = true;
        }
        if (c == ' ') {
            if (i == 0) leadingSpace = true;
            if (i + 1 == n) trailingSpace = true;
            if (previousBreak) breakSpace = true;
            previousSpace = true;
            previousBreak = false;
        } else if (isBreak(c)) {
            lineBreaks = true;
            if (i == 0) leadingBreak = true;
            if (i + 1 == n) trailingBreak = true;
            if (previousSpace) spaceBreak = true;
            previousSpace = false;
            previousBreak = true;
        } else {
            previousSpace = false;
            previousBreak = false;
        }
        precededByWhitespace = isBlank(c) || isBreak(c) || c == 0;
    }
    a.multiline = lineBreaks;
    if (leadingSpace || leadingBreak || trailingSpace || trailingBreak || lineBreaks || indicators) {
        a.plainAllowed = false;
    }
    if (trailingSpace) a.blockAllowed = false;
    if (breakSpace) a.plainAllowed = a.singleQuotedAllowed = false;
    if (spaceBreak || special) a.plainAllowed = a.singleQuotedAllowed = a.blockAllowed = false;
    // A literal block carries tabs as they are; the plain and single-quoted styles would not
    // show them.
    if (tabs) a.plainAllowed = a.singleQuotedAllowed = false;
    return a;
}

// Most texts are printable ASCII, in lines; their analysis needs to look only at colons,
// number signs, line feeds and the ends. False when the text holds anything else.
bool analyzeSimpleText(std::string_view s, Analysis& a) {
    if (s.empty()) return false;
    const char* const begin = s.data();
    const char* const end = begin + s.size();
    bool indicators = opensWithDocumentMarker(s) || opensWithIndicator(s[0], s.size() == 1 || s[1] == ' ');
    bool lineBreaks = false, breakSpace = false, spaceBreak = false;
    for (const char* p = text::plainRunEnd<':', '#', '\x7f'>(begin, end); p != end;
         p = text::plainRunEnd<':', '#', '\x7f'>(p + 1, end)) {
        if (*p == ':') {
            indicators = indicators || p + 1 == end || p[1] == ' ';
        } else if (*p == '#') {
            indicators = indicators || p == begin || p[-1] == ' ' || p[-1] == '\n';
        } else if (*p == '\n') {
            lineBreaks = true;
            spaceBreak = spaceBreak || (p != begin && p[-1] == ' ');
            breakSpace = breakSpace || (p + 1 != end && p[1] == ' ');
        } else {
            return false;  // another control, DEL or a byte from 0x80 up
        }
    }
    const bool trailingSpace = s.back() == ' ';
    a.multiline = lineBreaks;
    a.plainAllowed = !(s.front() == ' ' || trailingSpace || lineBreaks || indicators);
    a.singleQuotedAllowed = !(breakSpace || spaceBreak);
    a.blockAllowed = !(trailingSpace || spaceBreak);
    return true;
}

Analysis analyze(const std::vector<char32_t>& r) { return analyzeRunes(r); }

Analysis analyze(std::string_view ascii) {
    Analysis a;
    return analyzeSimpleText(ascii, a) ? a : analyzeRunes(ascii);
}

// Whether a multi-line text goes in a literal block. Double quotes, which always read back
// exactly, are kept for the texts a block is not trusted with: line breaks only (a block of
// nothing but empty lines, which the empty line ending a printed document would join) and a
// list item that opens with a line break.
bool literalFits(std::string_view text, const Analysis& a, Role role) {
    if (role == Role::Key || !a.blockAllowed) return false;
    if (text.find_first_not_of('\n') == std::string_view::npos) return false;
    return !(role == Role::Item && text[0] == '\n');
}

template <typename Runes>
Style chooseStyle(std::string_view text, const Runes& r, Role role) {
    const Analysis a = analyze(r);
    if (text.find('\n') != std::string_view::npos) {
        return literalFits(text, a, role) ? Style::Literal : Style::DoubleQuoted;
    }
    // Texts that would read back as another type are double-quoted, the rest single-quoted
    // when plain would be misread; yaml.v3 makes the same split.
    if (!resolvesToText(text)) return Style::DoubleQuoted;
    if (role == Role::Key && a.multiline) return Style::DoubleQuoted;
    if (a.plainAllowed) return Style::Plain;
    return a.singleQuotedAllowed ? Style::SingleQuoted : Style::DoubleQuoted;
}

// The escape of a rune that double quotes cannot carry as it is.
void appendEscaped(std::string& out, char32_t c) {
    switch (c) {
        case 0x00: out += "\\0"; break;
        case 0x07: out += "\\a"; break;
        case 0x08: out += "\\b"; break;
        case 0x09: out += "\\t"; break;
        case 0x0A: out += "\\n"; break;
        case 0x0B: out += "\\v"; break;
        case 0x0C: out += "\\f"; break;
        case 0x0D: out += "\\r"; break;
        case 0x1B: out += "\\e"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case 0x2028: out += "\\L"; break;
        case 0x2029: out += "\\P"; break;
        // U+0085 too goes as \x85: yaml-cpp 0.7 reads \N as the lone byte 0x85.
        default:
            if (c <= 0xFF) {
                text::appendHex(out, "\\x", c, 2, text::kUpperHexDigits);
            } else if (c <= 0xFFFF) {
                text::appendHex(out, "\\u", c, 4, text::kUpperHexDigits);
            } else {
                text::appendHex(out, "\\U", c, 8, text::kUpperHexDigits);
            }
    }
}

void appendDoubleQuoted(std::string& out, const std::vector<char32_t>& r) {
    out.push_back('"');
    for (const char32_t c : r) {
        if (isPrintable(c) && !isBreak(c) && c != '"' && c != '\\') {
            text::appendRune(out, c);
        } else {
            appendEscaped(out, c);
        }
    }
    out.push_back('"');
}

// The same for ASCII, a run of characters that need no escape at a time.
void appendDoubleQuoted(std::string& out, std::string_view ascii) {
    out.push_back('"');
    const char* p = ascii.data();
    const char* const end = p + ascii.size();
    while (true) {
        const char* const run = text::plainRunEnd<'"', '\\', '\x7f'>(p, end);
        out.append(p, run);
        if (run == end) break;
        appendEscaped(out, static_cast<unsigned char>(*run));
        p = run + 1;
    }
    out.push_back('"');
}

void appendSingleQuoted(std::string& out, std::string_view text) {
    out.push_back('\'');
    for (char c : text) {
        if (c == '\'') out.push_back('\'');
        out.push_back(c);
    }
    out.push_back('\'');
}

// A reader takes the blanks that open the first line with content for indentation, and some
// refuse a tab where they look for it; a block whose text starts with a blank or a line break,
// or has a line starting with a tab, states its indentation instead.
bool needsIndentIndicator(std::string_view text) {
    return text[0] == ' ' || text[0] == '\t' || text[0] == '\n' || text.find("\n\t") != std::string_view::npos;
}

// Only LF ends a line here: texts holding YAML 1.1's other line breaks are double-quoted. The
// indentation indicator counts from column, the column of the key or dash that holds the block.
void appendLiteral(std::string& out, std::string_view text, int indent, int column) {
    out.push_back('|');
    if (needsIndentIndicator(text)) out.push_back(static_cast<char>('0' + indent - column));
    if (text.back() != '\n') {
        out.push_back('-');
    } else if (text.size() == 1 || text[text.size() - 2] == '\n') {
        out.push_back('+');  // keep the trailing empty lines
    }
    out.push_back('\n');
    // Each line with content gets the indentation; empty lines stay empty.
    while (!text.empty()) {
        const std::size_t lineEnd = text.find('\n');
        const std::string_view line = text.substr(0, lineEnd);
        if (!line.empty()) out.append(static_cast<std::size_t>(indent), ' ').append(line);
        out.push_back('\n');
        text.remove_prefix(lineEnd == std::string_view::npos ? text.size() : lineEnd + 1);
    }
}

template <typename Runes>
bool appendStyled(std::string& out, std::string_view text, const Runes& r, Role role, int blockIndent, int column) {
    switch (chooseStyle(text, r, role)) {
        case Style::Plain: out.append(text); break;
        case Style::SingleQuoted: appendSingleQuoted(out, text); break;
        case Style::DoubleQuoted: appendDoubleQuoted(out, r); break;
        case Style::Literal: appendLiteral(out, text, blockIndent, column); return true;
    }
    return false;
}

}  // namespace

bool appendText(std::string& out, std::string_view text, Role role, int blockIndent, int column) {
    if (text::isASCII(text)) return appendStyled(out, text, text, role, blockIndent, column);
    if (!text::isValidUTF8(text)) {
        // YAML texts are Unicode; other bytes travel as binary data.
        out += "!!binary ";
        text::appendBase64(out, text);
        return false;
    }
    thread_local std::vector<char32_t> r;
    text::decodeRunes(text, r);
    return appendStyled(out, text, r, role, blockIndent, column);
}

}  // namespace veltrane::yaml
