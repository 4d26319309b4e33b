/*
 * Walks JSON text with bare pointers, looking only at quotes, brackets, commas and white space.
 * memberText steps from key to value with skipText and skipValue and has keyIs decode a key only
 * when its spelling may differ from its content. The scans over texts and containers do not test
 * for the end, so the input must be complete, checked JSON.
 */
#include "json/skim.hpp"

#include <algorithm>
#include <string>

#include "json/space.hpp"

namespace veltrane::json {
namespace {

// p at the opening quote; past the closing one.
const char* skipText(const char* p) noexcept {
    for (++p;; ++p) {
        // Passes over the character after a backslash too: in "a\"b" the inner quote does not end
        // the text, while in "a\\" the last one does.
        if (*p == '\\') {
            ++p;
        } else if (*p == '"') {
            return p + 1;
        }
    }
}

// p at the start of a value; past its end.
const char* skipValue(const char* p, const char* end) noexcept {
    if (*p == '"') return skipText(p);
    if (*p != '{' && *p != '[') {
        while (p != end && !isSpace(*p) && *p != ',' && *p != '}' && *p != ']') ++p;
        return p;
    }
    int depth = 0;
    do {
        // Brackets inside a text must not count, so it is skipped whole. The continue goes to the
        // depth test, which holds because a bracket came first.
        if (*p == '"') {
            p = skipText(p);
            continue;
        }
        if (*p == '{' || *p == '[') ++depth;
        // One counter serves both bracket kinds, since checked text pairs them: [1,{"a":2}] runs
        // 1, 2, 1, 0.
        if (*p == '}' || *p == ']') --depth;
        ++p;
    } while (depth > 0);
    return p;
}

// The value's first byte: past a byte order mark and white space.
const char* valueStart(std::string_view checked) noexcept {
    const char* const end = checked.data() + checked.size();
    return skipSpace(skipByteOrderMark(checked.data(), end), end);
}

// Whether the key text between its quotes reads as key; one with escapes or bytes that are not
// ASCII is decoded first.
bool keyIs(std::string_view written, std::string_view key) {
    const bool plain = written.find('\\') == std::string_view::npos &&
                       std::all_of(written.begin(), written.end(), [](char c) { return c >= 0; });
    if (plain) return written == key;
    std::string quoted(written.size() + 2, '"');
    written.copy(quoted.data() + 1, written.size());
    const std::optional<Document> decoded = Document::decode(quoted);
    return decoded && decoded->root().string() == key;
}

}  // namespace

Kind kindOf(std::string_view checked) noexcept {
    switch (*valueStart(checked)) {
        case '{': return Kind::Object;
        case '[': return Kind::Array;
        case '"': return Kind::String;
        case 't': return Kind::True;
        case 'f': return Kind::False;
        case 'n': return Kind::Null;
        default: return Kind::Number;
    }
}

// The view returned points into checked and lasts only as long as that text.
std::optional<std::string_view> memberText(std::string_view checked, std::string_view key) {
    const char* const end = checked.data() + checked.size();
    const char* p = valueStart(checked);
    if (*p != '{') return std::nullopt;
    std::optional<std::string_view> found;
    p = skipSpace(p + 1, end);
    while (*p == '"') {
        const char* const keyEnd = skipText(p);
        // keyEnd is past the closing quote, so both quotes come off: for "id" it is p + 4, and the
        // length is 2.
        const std::string_view written(p + 1, static_cast<std::size_t>(keyEnd - p - 2));
        const char* const value = skipSpace(skipSpace(keyEnd, end) + 1, end);  // past the colon
        const char* const valueEnd = skipValue(value, end);
        if (keyIs(written, key)) found = std::string_view(value, static_cast<std::size_t>(valueEnd - value));
        p = skipSpace(valueEnd, end);
        // After the last member p rests on the closing brace, which ends the loop.
        if (*p == ',') p = skipSpace(p + 1, end);
    }
    return found;
}

std::string_view kindName(Kind kind) noexcept {
    switch (kind) {
        case Kind::Null: return "null";
        case Kind::False:
        case Kind::True: return "boolean";
        case Kind::Number: return "number";
        case Kind::String: return "string";
        case Kind::Array: return "array";
        case Kind::Object: return "object";
    }
    return "value";
}

}  // namespace veltrane::json
