// The decoder of answers: one pass over the bytes that checks them and writes the nodes, texts
// left where they are in the answer. Texts with escapes are rewritten in place only once the
// whole answer has proved to be JSON, so that an answer that is not stays byte for byte intact.
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "core/huge_pages.hpp"
#include "text/hex.hpp"
#include "text/json_document.hpp"
#include "text/json_parse.hpp"
#include "text/plain_run.hpp"
#include "text/utf8.hpp"

namespace veltrane::text {

class JSONDecoder {
public:
    explicit JSONDecoder(JSONDocument& document)
        : document_(document), begin_(document.bytes_.data()), end_(document.bytes_.data() + document.bytes_.size()) {}

    // Whether the bytes are one JSON value; if not, they are as they came.
    bool run() {
        if (decode()) return true;
        undoKeys();
        return false;
    }

private:
    struct Open {
        std::uint32_t node;
        std::uint32_t keys;  // where an object's keys start in keys_
    };

    static bool isSpace(char c) noexcept { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
    const char* skipSpace(const char* p) const noexcept {
        while (p != end_ && isSpace(*p)) ++p;
        return p;
    }
    std::uint32_t offset(const char* p) const noexcept { return static_cast<std::uint32_t>(p - begin_); }
    JSONNode& add(JSONKind kind) {
        return document_.addNode(kind, open_.empty() ? nullptr : &document_.nodes_[open_.back().node]);
    }

    const char* string(const char* p);
    const char* number(const char* p);
    const char* literal(const char* p, std::string_view word, JSONKind kind);
    const char* escape(const char* p) const noexcept;
    const char* utf8(const char* p) const noexcept;
    bool decode();
    void unescape(JSONNode& text) noexcept;
    void undoKeys() noexcept;

    JSONDocument& document_;
    const char* begin_;
    const char* end_;
    std::vector<Open> open_;
    std::vector<std::uint32_t> keys_;     // keys of the open objects, in the order written
    std::vector<std::uint32_t> escaped_;  // texts that hold escapes, keys apart
    // Keys are decoded at once, since their members are sorted before the answer ends; their
    // bytes as they came, to put back if the answer proves not to be JSON.
    std::vector<std::pair<std::uint32_t, std::string>> keysAsTheyCame_;
    JSONDocument::KeyOrder keyOrder_;
};

namespace {

// The code unit of the four hex digits at p, or -1.
int codeUnit(const char* p) noexcept {
    int value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexDigitValue(p[i]);
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

bool isHighSurrogate(int unit) noexcept { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(int unit) noexcept { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

// p is past the backslash; returns past the escape, or nullptr.
const char* JSONDecoder::escape(const char* p) const noexcept {
    if (p == end_) return nullptr;
    switch (*p) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't': return p + 1;
        case 'u': break;
        default: return nullptr;
    }
    if (end_ - p < 5) return nullptr;
    const int unit = codeUnit(p + 1);
    if (unit < 0 || isLowSurrogate(unit)) return nullptr;
    if (!isHighSurrogate(unit)) return p + 5;
    // A high surrogate must be followed by an escaped low one.
    if (end_ - p < 11 || p[5] != '\\' || p[6] != 'u' || !isLowSurrogate(codeUnit(p + 7))) return nullptr;
    return p + 11;
}

// p is at a byte from 0x80 up; returns past its well-formed UTF-8 sequence, or nullptr.
const char* JSONDecoder::utf8(const char* p) const noexcept {
    const DecodedRune d = decodeRune(std::string_view(p, static_cast<std::size_t>(end_ - p)));
    if (d.width == 1) return nullptr;  // every valid sequence from 0x80 up is longer
    return p + d.width;
}

// p is at the opening quote; adds the text's node and returns past the closing quote.
const char* JSONDecoder::string(const char* p) {
    const char* start = ++p;
    bool escapes = false;
    for (;;) {
        p = plainRunEnd<'"', '\\'>(p, end_);
        if (p == end_) return nullptr;
        const auto b = static_cast<unsigned char>(*p);
        if (b == '"') break;
        if (b == '\\') {
            escapes = true;
            p = escape(p + 1);
        } else if (b < 0x20) {
            return nullptr;
        } else {
            p = utf8(p);
        }
        if (p == nullptr) return nullptr;
    }
    JSONNode& node = add(JSONKind::String);
    node.first = offset(start);
    node.size = static_cast<std::uint32_t>(p - start);
    if (escapes) escaped_.push_back(static_cast<std::uint32_t>(document_.nodes_.size() - 1));
    return p + 1;
}

const char* JSONDecoder::number(const char* p) {
    const char* start = p;
    const bool negative = *p == '-';
    if (negative) ++p;
    if (p == end_) return nullptr;
    std::uint64_t integer = 0;
    const char* digits = p;
    if (*p == '0') {
        ++p;
    } else if (*p >= '1' && *p <= '9') {
        for (; p != end_ && *p >= '0' && *p <= '9'; ++p) integer = integer * 10 + static_cast<unsigned>(*p - '0');
    } else {
        return nullptr;
    }
    bool exact = p - digits <= 15;  // an integer of 15 digits is a double as it stands
    if (p != end_ && *p == '.') {
        exact = false;
        const char* fraction = ++p;
        while (p != end_ && *p >= '0' && *p <= '9') ++p;
        if (p == fraction) return nullptr;
    }
    if (p != end_ && (*p == 'e' || *p == 'E')) {
        exact = false;
        ++p;
        if (p != end_ && (*p == '+' || *p == '-')) ++p;
        const char* exponent = p;
        while (p != end_ && *p >= '0' && *p <= '9') ++p;
        if (p == exponent) return nullptr;
    }
    double value;
    if (exact) {
        value = static_cast<double>(integer);
        if (negative) value = -value;  // "-0" keeps its sign
    } else {
        const auto [end, error] = std::from_chars(start, p, value);
        if (error == std::errc::result_out_of_range) {
            // Beyond the range of a double, or below it: read as strtod rounds it.
            value = std::strtod(std::string(start, p).c_str(), nullptr);
        } else if (error != std::errc() || end != p) {
            return nullptr;
        }
        if (!std::isfinite(value)) return nullptr;
    }
    add(JSONKind::Number) = JSONNode::ofNumber(value);
    return p;
}

const char* JSONDecoder::literal(const char* p, std::string_view word, JSONKind kind) {
    if (static_cast<std::size_t>(end_ - p) < word.size() || std::string_view(p, word.size()) != word) return nullptr;
    add(kind);
    return p + word.size();
}

bool JSONDecoder::decode() {
    const char* p = begin_;
    if (end_ - p >= 3 && std::string_view(p, 3) == "\xEF\xBB\xBF") p += 3;

value:
    p = skipSpace(p);
    if (p == end_) return false;
    switch (*p) {
        case '{':
            if (open_.size() >= static_cast<std::size_t>(kMaxJSONDepth)) return false;
            add(JSONKind::Object);
            open_.push_back(
                {static_cast<std::uint32_t>(document_.nodes_.size() - 1), static_cast<std::uint32_t>(keys_.size())});
            p = skipSpace(p + 1);
            if (p != end_ && *p == '}') {
                ++p;
                goto close;
            }
            goto key;
        case '[':
            if (open_.size() >= static_cast<std::size_t>(kMaxJSONDepth)) return false;
            add(JSONKind::Array);
            open_.push_back({static_cast<std::uint32_t>(document_.nodes_.size() - 1), 0});
            p = skipSpace(p + 1);
            if (p != end_ && *p == ']') {
                ++p;
                goto close;
            }
            goto value;
        case '"': p = string(p); break;
        case 't': p = literal(p, "true", JSONKind::True); break;
        case 'f': p = literal(p, "false", JSONKind::False); break;
        case 'n': p = literal(p, "null", JSONKind::Null); break;
        default: p = number(p); break;
    }
    if (p == nullptr) return false;

next:
    p = skipSpace(p);
    if (open_.empty()) {
        if (p != end_) return false;
        for (const std::uint32_t text : escaped_) unescape(document_.nodes_[text]);
        return true;
    }
    if (p == end_) return false;
    if (*p == ',') {
        ++p;
        if (document_.nodes_[open_.back().node].kind == JSONKind::Array) goto value;
        p = skipSpace(p);
        goto key;
    }
    if (*p != (document_.nodes_[open_.back().node].kind == JSONKind::Array ? ']' : '}')) return false;
    ++p;

close : {
    const Open closing = open_.back();
    open_.pop_back();
    if (document_.nodes_[closing.node].kind == JSONKind::Array) {
        document_.closeArray(closing.node);
    } else {
        document_.closeObject(closing.node, keys_.data() + closing.keys,
                              static_cast<std::uint32_t>(keys_.size() - closing.keys), keyOrder_);
        keys_.resize(closing.keys);
    }
    goto next;
}

key:
    if (p == end_ || *p != '"') return false;
    keys_.push_back(static_cast<std::uint32_t>(document_.nodes_.size()));
    p = string(p);  // a key is a text node like any other; an object counts its members itself
    if (p == nullptr) return false;
    if (!escaped_.empty() && escaped_.back() == keys_.back()) {
        escaped_.pop_back();
        JSONNode& key = document_.nodes_[keys_.back()];
        keysAsTheyCame_.emplace_back(key.first, std::string(begin_ + key.first, key.size));
        unescape(key);
    }
    p = skipSpace(p);
    if (p == end_ || *p != ':') return false;
    ++p;
    goto value;
}

void JSONDecoder::undoKeys() noexcept {
    for (const auto& [offset, text] : keysAsTheyCame_) text.copy(document_.bytes_.data() + offset, text.size());
}

// Rewrites a text with escapes in place; what it decodes to is never longer.
void JSONDecoder::unescape(JSONNode& node) noexcept {
    char* bytes = document_.bytes_.data();
    const char* in = bytes + node.first;
    const char* const end = in + node.size;
    char* out = bytes + node.first;
    while (in != end) {
        if (*in != '\\') {
            *out++ = *in++;
            continue;
        }
        const char c = in[1];
        in += 2;
        switch (c) {
            case 'b': *out++ = '\b'; break;
            case 'f': *out++ = '\f'; break;
            case 'n': *out++ = '\n'; break;
            case 'r': *out++ = '\r'; break;
            case 't': *out++ = '\t'; break;
            case 'u': {
                auto rune = static_cast<char32_t>(codeUnit(in));
                in += 4;
                if (isHighSurrogate(static_cast<int>(rune))) {
                    const auto low = static_cast<char32_t>(codeUnit(in + 2));
                    rune = 0x10000 + ((rune - 0xD800) << 10) + (low - 0xDC00);
                    in += 6;
                }
                out = encodeRune(rune, out);
                break;
            }
            default: *out++ = c; break;  // " \ /
        }
    }
    node.size = static_cast<std::uint32_t>(out - (bytes + node.first));
}

std::optional<JSONDocument> JSONDocument::decode(std::string& body) {
    if (body.size() > UINT32_MAX) return std::nullopt;
    JSONDocument document;
    document.bytes_.swap(body);
    // Room for a node per eight bytes: answers seldom need more, so the nodes are rarely copied
    // to a larger place, and the pages left unused cost no memory.
    document.nodes_.reserve(document.bytes_.size() / 8 + 1);
    core::adviseHugePages(document.nodes_.data(), document.nodes_.capacity() * sizeof(JSONNode));
    document.members_.reserve(document.bytes_.size() / 16 + 1);
    core::adviseHugePages(document.members_.data(), document.members_.capacity() * sizeof(std::uint32_t));
    JSONDecoder decoder(document);
    if (!decoder.run()) {
        body.swap(document.bytes_);
        return std::nullopt;
    }
    return document;
}

}  // namespace veltrane::text
