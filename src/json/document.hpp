#pragma once
// The one JSON value of the program: decoded answers, payloads and documents built in code.
// A document is a tape of 32-bit words in document order (a container first, then its
// contents), every text in one buffer (for a decoded answer, the answer's own bytes), and each
// object's members sorted once in byte order of their keys, the last of duplicate keys winning.
// Numbers are doubles.
//
// The first word of a value holds its tag in the low four bits and a payload above them:
//   null, false, true   one word
//   small integer        one word, the value as the payload (a signed 28-bit integer)
//   other number         three words: the tag, then the double's bits
//   text                 two words: the tag with where the text starts, then its size in bytes
//   array, object        one word when empty; else the tag with the count of elements or
//                        members, the word after the contents, and for an object where its sorted
//                        members start in the member list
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

enum Tag : std::uint32_t { Null, False, True, Integer, Double, Text, SpilledText, Array, Object };

inline constexpr unsigned kTagBits = 4;
inline constexpr std::uint32_t kTagMask = (1U << kTagBits) - 1;
// Text offsets, counts and the bytes a document holds stay below this.
inline constexpr std::uint32_t kPayloadLimit = 1U << (32 - kTagBits);
static_assert(kPayloadLimit == kMaxTextBytes);
inline constexpr std::int32_t kIntegerLimit = 1 << (31 - kTagBits);  // small integers: |v| below it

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
        iterator(const Document* document, const std::uint32_t* key) noexcept : document_(document), key_(key) {}
        Member operator*() const noexcept;
        // The member n places on, for a walk that takes the members out of order.
        iterator operator+(std::uint32_t n) const noexcept { return {document_, key_ + n}; }
        iterator& operator++() noexcept {
            ++key_;
            return *this;
        }
        iterator operator++(int) noexcept {
            iterator before = *this;
            ++key_;
            return before;
        }
        bool operator==(const iterator& other) const noexcept { return key_ == other.key_; }

    private:
        const Document* document_ = nullptr;
        const std::uint32_t* key_ = nullptr;  // the word of the member's key; its value follows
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
    static std::optional<Document> decode(std::string& body, Extent extent = Extent::Whole);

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
    // Its keys point into the texts: spilling a text, which may move the spilled ones, forgets it.
    struct KeyOrder {
        std::vector<std::string_view> written;  // that object's keys, in the order written
        std::vector<std::uint32_t> sorted;      // positions in written, the last of equal keys only
    };

    std::string_view text(std::uint32_t index) const noexcept {
        const std::uint32_t first = words_[index];
        const std::string& bytes = tape::tagOf(first) == tape::Text ? bytes_ : spilled_;
        return {bytes.data() + tape::payloadOf(first), words_[index + 1]};
    }
    // Opens a container: its first word, and room for the words it has when not empty.
    void openContainer(tape::Tag tag);
    // Counts one more element in the open array whose first word is at array.
    void countElement(std::uint32_t array) noexcept { words_[array] += 1U << tape::kTagBits; }
    // Ends the array at word index array: its contents end with the last word written.
    void closeArray(std::uint32_t array) noexcept;
    // Ends the object at word index object whose keys, in the order written, are keys: its
    // members sorted, the last of equal keys kept.
    void closeObject(std::uint32_t object, const std::uint32_t* keys, std::uint32_t count, KeyOrder& known);
    void addNumber(double value);

    std::string bytes_;    // the texts, where they are in the decoded answer
    std::string spilled_;  // texts whose decoded form is longer than what they were written as
    core::PageArray<std::uint32_t> words_;
    core::PageArray<std::uint32_t> members_;  // each object's sorted keys, as word indices
    bool nonFinite_ = false;
};

inline std::uint32_t Value::word(std::uint32_t offset) const noexcept { return document_->words_[index_ + offset]; }

inline Kind Value::kind() const noexcept {
    constexpr Kind kKinds[] = {Kind::Null,   Kind::False,  Kind::True,  Kind::Number, Kind::Number,
                               Kind::String, Kind::String, Kind::Array, Kind::Object};
    return kKinds[tape::tagOf(word())];
}

inline std::uint32_t Value::size() const noexcept {
    const tape::Tag tag = tape::tagOf(word());
    return tag == tape::Array || tag == tape::Object ? tape::payloadOf(word()) : 0;
}

inline std::uint32_t Value::next() const noexcept {
    const std::uint32_t first = word();
    switch (tape::tagOf(first)) {
        case tape::Double: return index_ + 3;
        case tape::Text:
        case tape::SpilledText: return index_ + 2;
        case tape::Array:
        case tape::Object: return tape::payloadOf(first) == 0 ? index_ + 1 : word(1);
        default: return index_ + 1;
    }
}

inline double Value::number() const noexcept {
    const std::uint32_t first = word();
    if (tape::tagOf(first) == tape::Integer)
        return static_cast<double>(static_cast<std::int32_t>(first) >> tape::kTagBits);
    const std::uint64_t bits = (static_cast<std::uint64_t>(word(2)) << 32) | word(1);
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
    const std::uint32_t* first = document_->members_.data() + word(2);
    return {{document_, first}, {document_, first + size()}};
}

inline Value::Member Value::Members::iterator::operator*() const noexcept {
    return {document_->text(*key_), Value(document_, *key_ + 2)};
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
    std::vector<std::uint32_t> open_;     // the containers not yet ended
    std::vector<std::uint32_t> pending_;  // keys of the open objects, in the order written
    std::vector<std::uint32_t> opened_;   // where each open object's keys start in pending_
    KeyOrder keyOrder_;
};

}  // namespace veltrane::json
