#include "yaml/scalar.hpp"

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

bool opensWithDocumentMarker(std::string_view s) { return s.starts_with("---") || s.starts_with("..."); }

// The analysis of any valid UTF-8 text, rune by rune. A blank is one byte, so the rune after the
// current one is a blank exactly when the next byte is.
Analysis analyzeRunes(std::string_view s) {
    Analysis a;
    if (s.empty()) {
        a.blockAllowed = false;
        return a;
    }
    // Indicators that would make a plain scalar mean something else.
    bool indicators = opensWithDocumentMarker(s);
    bool special = false, lineBreaks = false;
    bool leadingSpace = false, leadingBreak = false, trailingSpace = false, trailingBreak = false;
    bool breakSpace = false, spaceBreak = false, previousSpace = false, previousBreak = false, tabs = false;
    bool precededByWhitespace = true;
    for (std::size_t i = 0, next = 0; i < s.size(); i = next) {
        const text::DecodedRune d = text::decodeRune(s.substr(i));
        const char32_t c = d.rune;
        next = i + d.width;
        const bool last = next == s.size();
        const bool followedByWhitespace = last || isBlank(static_cast<unsigned char>(s[next]));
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
            if (last) trailingSpace = true;
            if (previousBreak) breakSpace = true;
            previousSpace = true;
            previousBreak = false;
        } else if (isBreak(c)) {
            lineBreaks = true;
            if (i == 0) leadingBreak = true;
            if (last) trailingBreak = true;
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

Analysis analyze(std::string_view s) {
    Analysis a;
    return analyzeSimpleText(s, a) ? a : analyzeRunes(s);
}

// Whether a multi-line text goes in a literal block. Double quotes, which always read back
// exactly, are kept for the texts a block is not trusted with: line breaks only, a list item that
// opens with a line break, and a text that ends in two line breaks or more. yaml.v3 writes the
// last as a block that keeps its final empty lines ("|+"), and the empty line that ends a printed
// document would join them.
bool literalFits(std::string_view text, const Analysis& a, Role role) {
    if (role == Role::Key || !a.blockAllowed) return false;
    if (text.find_first_not_of('\n') == std::string_view::npos || text.ends_with("\n\n")) return false;
    return !(role == Role::Item && text[0] == '\n');
}

Style chooseStyle(std::string_view text, Role role) {
    const Analysis a = analyze(text);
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

void writeHex(text::TextSink& out, std::string_view prefix, char32_t value, int digits) {
    out.write(prefix);
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out.put(text::kUpperHexDigits[(value >> shift) & 0xF]);
}

// The escape of a rune that double quotes cannot carry as it is.
void writeEscaped(text::TextSink& out, char32_t c) {
    switch (c) {
        case 0x00: out.write("\\0"); break;
        case 0x07: out.write("\\a"); break;
        case 0x08: out.write("\\b"); break;
        case 0x09: out.write("\\t"); break;
        case 0x0A: out.write("\\n"); break;
        case 0x0B: out.write("\\v"); break;
        case 0x0C: out.write("\\f"); break;
        case 0x0D: out.write("\\r"); break;
        case 0x1B: out.write("\\e"); break;
        case '"': out.write("\\\""); break;
        case '\\': out.write("\\\\"); break;
        case 0x2028: out.write("\\L"); break;
        case 0x2029: out.write("\\P"); break;
        // U+0085 too goes as \x85: yaml-cpp 0.7 reads \N as the lone byte 0x85.
        default:
            if (c <= 0xFF) {
                writeHex(out, "\\x", c, 2);
            } else if (c <= 0xFFFF) {
                writeHex(out, "\\u", c, 4);
            } else {
                writeHex(out, "\\U", c, 8);
            }
    }
}

// Runs of printable ASCII that need no escape are written at once; so is every other rune that
// needs none.
void writeDoubleQuoted(text::TextSink& out, std::string_view s) {
    out.put('"');
    const char* p = s.data();
    const char* const end = p + s.size();
    while (true) {
        const char* const run = text::plainRunEnd<'"', '\\', '\x7f'>(p, end);
        out.write(std::string_view(p, static_cast<std::size_t>(run - p)));
        if (run == end) break;
        const text::DecodedRune d = text::decodeRune(std::string_view(run, static_cast<std::size_t>(end - run)));
        if (d.rune >= 0x80 && isPrintable(d.rune) && !isBreak(d.rune)) {
            out.write(std::string_view(run, d.width));
        } else {
            writeEscaped(out, d.rune);
        }
        p = run + d.width;
    }
    out.put('"');
}

void writeSingleQuoted(text::TextSink& out, std::string_view text) {
    out.put('\'');
    for (std::size_t quote = text.find('\''); quote != std::string_view::npos; quote = text.find('\'')) {
        out.write(text.substr(0, quote + 1));
        out.put('\'');
        text.remove_prefix(quote + 1);
    }
    out.write(text);
    out.put('\'');
}

// A reader takes the blanks that open the first line with content for indentation, and some
// refuse a tab where they look for it; a block whose text starts with a blank or a line break,
// or has a line starting with a tab, states its indentation instead.
bool needsIndentIndicator(std::string_view text) {
    return text[0] == ' ' || text[0] == '\t' || text[0] == '\n' || text.find("\n\t") != std::string_view::npos;
}

// Only LF ends a line here: texts holding YAML 1.1's other line breaks are double-quoted. The
// indentation indicator counts from column, the column of the key or dash that holds the block.
// A text ending in one line break keeps it by default; one ending in none is chomped ("-").
void writeLiteral(text::TextSink& out, std::string_view text, int indent, int column) {
    out.put('|');
    if (needsIndentIndicator(text)) out.put(static_cast<char>('0' + indent - column));
    if (text.back() != '\n') out.put('-');
    out.put('\n');
    // Each line with content gets the indentation; empty lines stay empty.
    while (!text.empty()) {
        const std::size_t lineEnd = text.find('\n');
        const std::string_view line = text.substr(0, lineEnd);
        if (!line.empty()) {
            out.fill(static_cast<std::size_t>(indent), ' ');
            out.write(line);
        }
        out.put('\n');
        text.remove_prefix(lineEnd == std::string_view::npos ? text.size() : lineEnd + 1);
    }
}

}  // namespace

bool writeText(text::TextSink& out, std::string_view text, Role role, int blockIndent, int column) {
    if (!text::isASCII(text) && !text::isValidUTF8(text)) {
        // YAML texts are Unicode; other bytes travel as binary data.
        out.write("!!binary ");
        text::writeBase64(out, text);
        return false;
    }
    switch (chooseStyle(text, role)) {
        case Style::Plain: out.write(text); break;
        case Style::SingleQuoted: writeSingleQuoted(out, text); break;
        case Style::DoubleQuoted: writeDoubleQuoted(out, text); break;
        case Style::Literal: writeLiteral(out, text, blockIndent, column); return true;
    }
    return false;
}

}  // namespace veltrane::yaml
