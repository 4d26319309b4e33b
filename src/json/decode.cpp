// The decoder of JSON text: one pass over the bytes that checks them and, when building, writes
// the tape, texts left where they are. Texts are rewritten in place only once the whole text has
// proved to be JSON, so that text that is not stays byte for byte intact. Keys with escapes,
// needed decoded when their object's members are sorted, and texts with bytes that are not UTF-8,
// which may grow, are decoded at once into the spilled texts instead.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "json/document.hpp"
#include "json/space.hpp"
#include "text/hex.hpp"
#include "text/plain_run.hpp"
#include "text/utf8.hpp"

namespace veltrane::json {
namespace {

// The code unit of the four hex digits at p, or -1.
int codeUnit(const char* p) noexcept {
    int value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = text::hexDigitValue(p[i]);
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

bool isHighSurrogate(int unit) noexcept { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(int unit) noexcept { return unit >= 0xDC00 && unit <= 0xDFFF; }

char* writeReplacement(char* out) noexcept { return text::encodeRune(text::kRuneError, out); }

// Writes what the text between the quotes [in, end), already checked, stands for at out and
// returns past it. An escaped surrogate that does not pair with the escape after it, and each
// byte that does not begin a valid UTF-8 sequence, stand for U+FFFD. Without such bytes the
// result is never longer than the text, so out may be in.
char* decodeText(const char* in, const char* const end, char* out) noexcept {
    while (in != end) {
        const auto b = static_cast<unsigned char>(*in);
        if (b >= 0x80) {
            const text::DecodedRune d = text::decodeRune(std::string_view(in, static_cast<std::size_t>(end - in)));
            if (d.width == 1) {
                out = writeReplacement(out);
            } else {
                std::memmove(out, in, d.width);
                out += d.width;
            }
            in += d.width;
            continue;
        }
        if (b != '\\') {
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
                const int unit = codeUnit(in);
                in += 4;
                if (isHighSurrogate(unit) && end - in >= 6 && in[0] == '\\' && in[1] == 'u' &&
                    isLowSurrogate(codeUnit(in + 2))) {
                    const int low = codeUnit(in + 2);
                    in += 6;
                    out = text::encodeRune(static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)),
                                           out);
                } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
                    out = writeReplacement(out);
                } else {
                    out = text::encodeRune(static_cast<char32_t>(unit), out);
                }
                break;
            }
            default: *out++ = c; break;  // " \ /
        }
    }
    return out;
}

}  // namespace

// kBuild: writes the document; otherwise only checks the text.
template <bool kBuild>
class Decoder {
public:
    Decoder(std::string_view text, Document* document, std::size_t spillLimit = 0) noexcept
        : document_(document), begin_(text.data()), end_(text.data() + text.size()), spillLimit_(spillLimit) {}

    // Whether the bytes are one JSON value (for Extent::First, start with one); if not, they
    // are as they came.
    bool run(Extent extent) {
        if (!decode(extent)) return false;
        if constexpr (kBuild) rewriteTexts();
        return true;
    }

private:
    struct Open {
        std::uint32_t word;  // the container's first word
        bool array;
    };

    const char* skipSpace(const char* p) const noexcept { return json::skipSpace(p, end_); }
    std::uint32_t offset(const char* p) const noexcept { return static_cast<std::uint32_t>(p - begin_); }
    std::uint32_t words() const noexcept { return static_cast<std::uint32_t>(document_->words_.size()); }
    void counted() noexcept {
        if (!open_.empty() && open_.back().array) document_->countElement(open_.back().word);
    }

    bool open(tape::Tag tag) {
        if (open_.size() >= static_cast<std::size_t>(kMaxDepth)) return false;
        if constexpr (kBuild) {
            counted();
            open_.push_back({words(), tag == tape::Array});
            document_->openContainer(tag);
        } else {
            open_.push_back({0, tag == tape::Array});
        }
        return true;
    }
    void close() {
        const Open closing = open_.back();
        open_.pop_back();
        if constexpr (kBuild) {
            if (closing.array) {
                document_->closeArray(closing.word);
            } else {
                document_->closeObject(closing.word, keyOrder_);
            }
        }
    }

    const char* text(const char* p, bool key);
    const char* number(const char* p);
    const char* literal(const char* p, std::string_view word, tape::Tag tag);
    const char* escape(const char* p) const noexcept;
    bool decode(Extent extent);
    bool spill(std::uint32_t word, std::size_t bound);
    void rewriteTexts();

    Document* document_;
    const char* begin_;
    const char* end_;
    std::size_t spillLimit_;
    std::vector<Open> open_;
    core::PageArray<std::uint32_t> rewrites_;  // the first words of value texts with escapes
    Document::KeyOrder keyOrder_;
};

// p is past the backslash; returns past the escape, or nullptr.
template <bool kBuild>
const char* Decoder<kBuild>::escape(const char* p) const noexcept {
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
        case 'u': return end_ - p >= 5 && codeUnit(p + 1) >= 0 ? p + 5 : nullptr;
        default: return nullptr;
    }
}

// p is at the opening quote; adds the text and returns past the closing quote.
template <bool kBuild>
const char* Decoder<kBuild>::text(const char* p, bool key) {
    const char* start = ++p;
    bool escapes = false;
    std::size_t notUTF8 = 0;  // bytes that do not begin a valid UTF-8 sequence
    for (;;) {
        p = text::plainRunEnd<'"', '\\'>(p, end_);
        if (p == end_) return nullptr;
        const auto b = static_cast<unsigned char>(*p);
        if (b == '"') break;
        if (b == '\\') {
            escapes = true;
            p = escape(p + 1);
            if (p == nullptr) return nullptr;
        } else if (b < 0x20) {
            return nullptr;
        } else if constexpr (kBuild) {
            const std::size_t width = text::decodeRune(std::string_view(p, static_cast<std::size_t>(end_ - p))).width;
            notUTF8 += width == 1;  // every valid sequence from 0x80 up is longer
            p += width;
        } else {
            ++p;
        }
    }
    if constexpr (kBuild) {
        const auto size = static_cast<std::uint32_t>(p - start);
        if (!key) counted();
        const std::uint32_t word = words();
        std::uint32_t* const added = document_->words_.extend(2);
        added[0] = tape::word(tape::Text, offset(start));
        added[1] = size;
        if (notUTF8 != 0 || (escapes && key)) {
            // Each such byte becomes the three of U+FFFD; escapes only shrink.
            if (!spill(word, size + 2 * notUTF8)) return nullptr;
        } else if (escapes) {
            rewrites_.push_back(word);
        }
    }
    return p + 1;
}

template <bool kBuild>
const char* Decoder<kBuild>::number(const char* p) {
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
    if constexpr (kBuild) {
        // Most numbers of an answer are small integers, which need no double at all.
        if (exact && integer < static_cast<std::uint64_t>(tape::kIntegerLimit) && !(negative && integer == 0)) {
            counted();
            const auto small = static_cast<std::int32_t>(integer);
            document_->words_.push_back(tape::integerWord(negative ? -small : small));
            return p;
        }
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
    if constexpr (kBuild) {
        counted();
        document_->addNumber(value);
    }
    return p;
}

template <bool kBuild>
const char* Decoder<kBuild>::literal(const char* p, std::string_view word, tape::Tag tag) {
    if (static_cast<std::size_t>(end_ - p) < word.size() || std::string_view(p, word.size()) != word) return nullptr;
    if constexpr (kBuild) {
        counted();
        document_->words_.push_back(tag);
    }
    return p + word.size();
}

template <bool kBuild>
bool Decoder<kBuild>::decode(Extent extent) {
    const char* p = skipByteOrderMark(begin_, end_);

value:
    p = skipSpace(p);
    if (p == end_) return false;
    switch (*p) {
        case '{':
            if (!open(tape::Object)) return false;
            p = skipSpace(p + 1);
            if (p != end_ && *p == '}') {
                ++p;
                goto close;
            }
            goto key;
        case '[':
            if (!open(tape::Array)) return false;
            p = skipSpace(p + 1);
            if (p != end_ && *p == ']') {
                ++p;
                goto close;
            }
            goto value;
        case '"': p = text(p, false); break;
        case 't': p = literal(p, "true", tape::True); break;
        case 'f': p = literal(p, "false", tape::False); break;
        case 'n': p = literal(p, "null", tape::Null); break;
        default: p = number(p); break;
    }
    if (p == nullptr) return false;

next:
    if (open_.empty()) return extent == Extent::First || skipSpace(p) == end_;
    p = skipSpace(p);
    if (p == end_) return false;
    if (*p == ',') {
        ++p;
        if (open_.back().array) goto value;
        p = skipSpace(p);
        goto key;
    }
    if (*p != (open_.back().array ? ']' : '}')) return false;
    ++p;

close:
    close();
    goto next;

key:
    if (p == end_ || *p != '"') return false;
    p = text(p, true);  // an object finds its members when it ends
    if (p == nullptr) return false;
    p = skipSpace(p);
    if (p == end_ || *p != ':') return false;
    ++p;
    goto value;
}

// Decodes the text whose first word is at word, at most bound bytes once decoded, into the
// spilled texts; false when they would take more than their limit.
template <bool kBuild>
bool Decoder<kBuild>::spill(std::uint32_t word, std::size_t bound) {
    core::PageArray<char>& spilled = document_->spilled_;
    const std::size_t start = (spilled.size() + tape::kSpillUnit - 1) / tape::kSpillUnit * tape::kSpillUnit;
    if (start > spillLimit_ || bound >= spillLimit_ - start) return false;
    std::uint32_t* const words = document_->words_.data() + word;
    const char* const in = begin_ + tape::payloadOf(words[0]);
    // Pages of the room that the text does not take are never touched.
    spilled.extend(start + bound - spilled.size());
    char* const out = spilled.data() + start;
    const auto size = static_cast<std::uint32_t>(decodeText(in, in + words[1], out) - out);
    spilled.pop_back(bound - size);
    words[0] = tape::word(tape::SpilledText, static_cast<std::uint32_t>(start / tape::kSpillUnit));
    words[1] = size;
    return true;
}

template <bool kBuild>
void Decoder<kBuild>::rewriteTexts() {
    for (std::size_t i = 0; i < rewrites_.size(); ++i) {
        std::uint32_t* const words = document_->words_.data() + rewrites_[i];
        char* const at = document_->bytes_.data() + tape::payloadOf(words[0]);
        words[1] = static_cast<std::uint32_t>(decodeText(at, at + words[1], at) - at);
    }
}

std::optional<Document> Document::decode(std::string& body, Extent extent, std::size_t spillLimit) {
    if (body.size() > tape::kPayloadLimit) return std::nullopt;
    Document document;
    document.bytes_.swap(body);
    // Room for a word per four bytes: answers seldom need more, so the words are rarely moved,
    // and the pages left unused cost no memory.
    document.words_.reserve(document.bytes_.size() / 4 + 1);
    document.members_.reserve(document.bytes_.size() / 32 + 1);
    Decoder<true> decoder(document.bytes_, &document, std::min(spillLimit, tape::kSpillLimit));
    if (!decoder.run(extent)) {
        body.swap(document.bytes_);
        return std::nullopt;
    }
    return document;
}

bool isJSON(std::string_view text, Extent extent) { return Decoder<false>(text, nullptr).run(extent); }

}  // namespace veltrane::json
