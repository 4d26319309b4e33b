#pragma once
// The one JSON value of the program: decoded answers, payloads and documents built in code.
// A document is a tape of 32-bit words in document order (a container first, then its
// contents), its texts in one buffer (for a decoded answer, the answer's own bytes) and those
// decoded apart from where they were written in another, and each object's members in byte order
// of their keys, the last of duplicate keys winning. Numbers are doubles.
//
// The first word of a value holds its tag in the low four bits and a payload above them:
//   null, false, true   one word
//   small integer        one word, the value as the payload (a signed 28-bit integer)
//   short double         one word, the top 28 bits of a double whose other bits are zero (-0, 0.5)
//   other number         three words: the tag, then the double's bits
//   text                 two words: the tag with where the text starts, then its size in bytes
//   array                one word when empty; else the tag with the count of elements, then the
//                        word after the contents
//   object               one word when empty; else the tag with the count of members, then
//                        for a few members written in byte order of their keys, each once, the
//                        word after the contents; for any other, where its list starts in the
//                        member list, which holds the word after the contents, then the keys
//                        sorted
// so that an empty object or a small integer costs four bytes, whatever the answer holds.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/page_array.hpp"

namespace veltrane::json {

enum class Kind : std::uint8_t { Null, False, True, Number, String, Array, Object };

// Nesting deeper than this is refused, so that no later walk over a value runs out of stack.
inline constexpr int kMaxDepth = 10000;

// The longest JSON text a document holds: 256 MiB, as long as the longest answer.
inline constexpr std::size_t kMaxTextBytes = std::size_t{1} << 28;

class Document;

// How much of a text is one JSON value: all of it but white space, or what comes first.
enum class Extent { Whole, First };

namespace tape {

enum Tag : std::uint32_t {
    Null,
    False,
    True,
    Integer,
    ShortDouble,
    Double,
    Text,
    SpilledText,  // decoded apart: a key with escapes, or a text with bytes that are not UTF-8
    Array,
    Object,         // its members listed apart
    OrderedObject,  // its members where they are, in byte order of their keys
};

inline constexpr unsigned kTagBits = 4;
inline constexpr std::uint32_t kTagMask = (1U << kTagBits) - 1;
// Text offsets, counts and the bytes a document holds stay below this.
inline constexpr std::uint32_t kPayloadLimit = 1U << (32 - kTagBits);
static_assert(kPayloadLimit == kMaxTextBytes);
inline constexpr std::int32_t kIntegerLimit = 1 << (31 - kTagBits);  // small integers: |v| below it
// The bits of a double that a short double leaves out.
inline constexpr unsigned kShortDoubleShift = 64 - (32 - kTagBits);
// Texts decoded apart start at multiples of this, so that their offsets reach past what any
// text of kMaxTextBytes can grow to (each of its bytes to the three of U+FFFD).
inline constexpr std::size_t kSpillUnit = 4;
inline constexpr std::size_t kSpillLimit = kPayloadLimit * kSpillUnit;
static_assert(kSpillLimit > 3 * kMaxTextBytes);

inline constexpr Tag tagOf(std::uint32_t word) noexcept { return static_cast<Tag>(word & kTagMask); }
inline constexpr std::uint32_t payloadOf(std::uint32_t word) noexcept { return word >> kTagBits; }
inline constexpr std::uint32_t word(Tag tag, std::uint32_t payload) noexcept { return tag | (payload << kTagBits); }
// The one word of a small integer, |value| below kIntegerLimit.
inline constexpr std::uint32_t integerWord(std::int32_t value) noexcept {
    return word(Integer, static_cast<std::uint32_t>(value));
}

}  // namespace tape

// One value of a document, valid while the document lives and is not moved.
class Value {
public:
    struct Member;
    class Elements;
    class Members;

    Kind kind() const noexcept;
    bool isObject() const noexcept { return kind() == Kind::Object; }
    bool isArray() const noexcept { return kind() == Kind::Array; }
    bool isString() const noexcept { return kind() == Kind::String; }

    double number() const noexcept;            // of a Number
    std::string_view string() const noexcept;  // of a String
    // Elements of an array or members of an object; 0 for every other kind.
    std::uint32_t size() const noexcept;
    bool empty() const noexcept { return size() == 0; }

    Elements elements() const noexcept;  // of an array, in order
    Members members() const noexcept;    // of an object, in byte order of their keys
    // The member of an object with that key; none for every other kind.
    std::optional<Value> find(std::string_view key) const noexcept;

private:
    friend class Document;

    Value(const Document* document, std::uint32_t index) noexcept : document_(document), index_(index) {}
    std::uint32_t word(std::uint32_t offset = 0) const noexcept;
    // The word after this value and everything inside it.
    std::uint32_t next() const noexcept;

    const Document* document_;
    std::uint32_t index_;
};

struct Value::Member {
    std::string_view key;
    Value value;
};

class Value::Elements {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Value;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Value;

        iterator() noexcept = default;
        iterator(const Document* document, std::uint32_t index) noexcept : document_(document), index_(index) {}
        Value operator*() const noexcept { return {document_, index_}; }
        iterator& operator++() noexcept {
            index_ = Value(document_, index_).next();
            return *this;
        }
        iterator operator++(int) noexcept {
            iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const iterator& other) const noexcept { return index_ == other.index_; }

    private:
        const Document* document_ = nullptr;
        std::uint32_t index_ = 0;
    };

    iterator begin() const noexcept { return begin_; }
    iterator end() const noexcept { return end_; }

private:
    friend class Value;
    Elements(iterator begin, iterator end) noexcept : begin_(begin), end_(end) {}
    iterator begin_, end_;
};

class Value::Members {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Member;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Member;

        iterator() noexcept = default;
        // Over a listed object's keys from listed, or, with listed null, over the members on the
        // tape from the one whose key is at word index key.
        iterator(const Document* document, const std::uint32_t* listed, std::uint32_t key) noexcept
            : document_(document), listed_(listed), key_(key) {}
        Member operator*() const noexcept;
        iterator& operator++() noexcept;
        // The member n places on, for a walk that takes the members out of order.
        iterator operator+(std::uint32_t n) const noexcept;
        iterator operator++(int) noexcept {
            iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const iterator& other) const noexcept { return listed_ == other.listed_ && key_ == other.key_; }

    private:
        const Document* document_ = nullptr;
        const std::uint32_t* listed_ = nullptr;  // the word index of the member's key, when listed
        std::uint32_t key_ = 0;                  // the member's key when walking; its value follows
    };

    iterator begin() const noexcept { return begin_; }
    iterator end() const noexcept { return end_; }

private:
    friend class Value;
    Members(iterator begin, iterator end) noexcept : begin_(begin), end_(end) {}
    iterator begin_, end_;
};

class Document {
public:
    class Builder;

    // Decodes exactly one JSON value, white space around it allowed: numbers that fit a double,
    // at most kMaxDepth levels of nesting, and a byte order mark allowed at the start. An escaped
    // surrogate that does not pair with the escape after it, and each byte of a text that does
    // not begin a valid UTF-8 sequence, decode as U+FFFD. On success the document takes body
    // over (body is left empty); otherwise body stays as it was and there is no document. With
    // Extent::First, whatever follows the first value is left out.
    // The texts decoded apart (keys with escapes, texts with bytes that are not UTF-8) take at
    // most spillLimit bytes; the default holds whatever a text of kMaxTextBytes grows to.
    static std::optional<Document> decode(std::string& body, Extent extent = Extent::Whole,
                                          std::size_t spillLimit = tape::kSpillLimit);

    Document(Document&&) noexcept = default;
    Document& operator=(Document&&) noexcept = default;

    Value root() const noexcept { return {this, 0}; }
    // Whether some number is an infinity or NaN (only a document built in code can hold one).
    bool hasNonFiniteNumber() const noexcept { return nonFinite_; }

private:
    friend class Value;
    template <bool kBuild>
    friend class Decoder;
    friend class Builder;
    Document() = default;

    // The order found for the last object whose keys needed sorting: the next object with the
    // same keys written in the same order, as the rows of a list have them, takes it as it is.
    // Keys as word indices, which stay valid while texts move.
    struct KeyOrder {
        std::vector<std::uint32_t> written;  // that object's keys, in the order written
        std::vector<std::uint32_t> sorted;   // positions in written, the last of equal keys only
    };

    std::string_view text(std::uint32_t index) const noexcept {
        const std::uint32_t first = words_[index];
        const char* const start = tape::tagOf(first) == tape::Text
                                      ? bytes_.data() + tape::payloadOf(first)
                                      : spilled_.data() + std::size_t{tape::payloadOf(first)} * tape::kSpillUnit;
        return {start, words_[index + 1]};
    }
    // Opens a container: its first word, and room for the word after it when not empty.
    void openContainer(tape::Tag tag);
    // Counts one more element in the open array whose first word is at array.
    void countElement(std::uint32_t array) noexcept { words_[array] += 1U << tape::kTagBits; }
    // Ends the array at word index array: its contents end with the last word written.
    void closeArray(std::uint32_t array) noexcept;
    // Ends the object at word index object, whose members end with the last word written: walked
    // or listed, the last of equal keys kept.
    void closeObject(std::uint32_t object, KeyOrder& known);
    // Sorts the count keys, word indices in the order written, keeping the last of equal keys;
    // returns how many are left.
    std::uint32_t sortKeys(std::uint32_t* keys, std::uint32_t count, KeyOrder& known);
    void addNumber(double value);

    std::string bytes_;              // the texts, where they are in the decoded answer
    core::PageArray<char> spilled_;  // texts decoded apart from where they were written
    core::PageArray<std::uint32_t> words_;
    core::PageArray<std::uint32_t> members_;  // listed objects: the word after each, then its sorted keys
    bool nonFinite_ = false;
};

inline std::uint32_t Value::word(std::uint32_t offset) const noexcept { return document_->words_[index_ + offset]; }

inline Kind Value::kind() const noexcept {
    constexpr Kind kKinds[] = {Kind::Null,   Kind::False,  Kind::True,  Kind::Number, Kind::Number, Kind::Number,
                               Kind::String, Kind::String, Kind::Array, Kind::Object, Kind::Object};
    return kKinds[tape::tagOf(word())];
}

inline std::uint32_t Value::size() const noexcept {
    const tape::Tag tag = tape::tagOf(word());
    return tag == tape::Array || tag == tape::Object || tag == tape::OrderedObject ? tape::payloadOf(word()) : 0;
}

inline std::uint32_t Value::next() const noexcept {
    const std::uint32_t first = word();
    switch (tape::tagOf(first)) {
        case tape::Double: return index_ + 3;
        case tape::Text:
        case tape::SpilledText: return index_ + 2;
        case tape::Array:
        case tape::OrderedObject: return tape::payloadOf(first) == 0 ? index_ + 1 : word(1);
        case tape::Object: return tape::payloadOf(first) == 0 ? index_ + 1 : document_->members_[word(1)];
        default: return index_ + 1;
    }
}

inline double Value::number() const noexcept {
    const std::uint32_t first = word();
    if (tape::tagOf(first) == tape::Integer)
        return static_cast<double>(static_cast<std::int32_t>(first) >> tape::kTagBits);
    const std::uint64_t bits = tape::tagOf(first) == tape::ShortDouble
                                   ? std::uint64_t{tape::payloadOf(first)} << tape::kShortDoubleShift
                                   : (static_cast<std::uint64_t>(word(2)) << 32) | word(1);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline std::string_view Value::string() const noexcept { return document_->text(index_); }

inline Value::Elements Value::elements() const noexcept {
    if (kind() != Kind::Array || empty()) return {{document_, index_}, {document_, index_}};
    return {{document_, index_ + 2}, {document_, word(1)}};
}

inline Value::Members Value::members() const noexcept {
    if (kind() != Kind::Object || empty()) return {{}, {}};
    if (tape::tagOf(word()) == tape::OrderedObject) {
        return {{document_, nullptr, index_ + 2}, {document_, nullptr, word(1)}};
    }
    const std::uint32_t* first = document_->members_.data() + word(1) + 1;
    return {{document_, first, 0}, {document_, first + size(), 0}};
}

inline Value::Member Value::Members::iterator::operator*() const noexcept {
    const std::uint32_t key = listed_ != nullptr ? *listed_ : key_;
    return {document_->text(key), Value(document_, key + 2)};
}

inline Value::Members::iterator& Value::Members::iterator::operator++() noexcept {
    if (listed_ != nullptr) {
        ++listed_;
    } else {
        key_ = Value(document_, key_ + 2).next();
    }
    return *this;
}

// An object kept on the tape has a few members only: walking to the nth costs little.
inline Value::Members::iterator Value::Members::iterator::operator+(std::uint32_t n) const noexcept {
    if (listed_ != nullptr) return {document_, listed_ + n, 0};
    iterator at = *this;
    for (; n > 0; --n) ++at;
    return at;
}

// Whether text is JSON as Document::decode reads it; nothing is kept.
bool isJSON(std::string_view text, Extent extent = Extent::Whole);

// Builds a document value by value in document order: a container's start, its contents (for an
// object, each member's key and then its value), its end.
class Document::Builder {
public:
    Builder();
    void null();
    void boolean(bool value);
    void number(double value);
    void string(std::string_view text);
    void startArray();
    void endArray();
    void startObject();
    void key(std::string_view text);
    void endObject();
    Document finish();

private:
    // Counts one more element when the open container is an array.
    void counted();
    void text(std::string_view text);

    Document document_;
    std::vector<std::uint32_t> open_;  // the containers not yet ended
    KeyOrder keyOrder_;
};

}  // namespace veltrane::json
