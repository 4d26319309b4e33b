#pragma once
// A decoded JSON value held compactly: every node in one array in document order (a container
// first, then its contents), every text in one buffer (for a decoded answer, the answer's own
// bytes), and each object's members sorted once in byte order of their keys, the last of
// duplicate keys winning. Numbers are doubles.
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace veltrane::text {

enum class JSONKind : std::uint8_t { Null, False, True, Number, String, Array, Object };

class JSONDocument;

// A node: 16 bytes, whatever its kind.
struct JSONNode {
    JSONKind kind;
    std::uint32_t size;     // bytes of a String; elements of an Array; members of an Object
    std::uint32_t first;    // where a String's bytes start; the node after a container's contents
    std::uint32_t members;  // where an Object's sorted members start in the member list
    // A Number's double, kept as its bits so that a node stays trivially copyable.
    static JSONNode ofNumber(double value) noexcept {
        JSONNode n{JSONKind::Number, 0, 0, 0};
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        n.first = static_cast<std::uint32_t>(bits);
        n.members = static_cast<std::uint32_t>(bits >> 32);
        return n;
    }
};

// One value of a document, valid while the document lives and is not moved.
class JSONValue {
public:
    struct Member;
    class Elements;
    class Members;

    JSONKind kind() const noexcept;
    bool isObject() const noexcept { return kind() == JSONKind::Object; }
    bool isArray() const noexcept { return kind() == JSONKind::Array; }

    double number() const noexcept;            // of a Number
    std::string_view string() const noexcept;  // of a String
    // Elements of an array or members of an object; 0 for every other kind.
    std::uint32_t size() const noexcept;
    bool empty() const noexcept { return size() == 0; }

    Elements elements() const noexcept;  // of an array, in order
    Members members() const noexcept;    // of an object, in byte order of their keys

private:
    friend class JSONDocument;

    JSONValue(const JSONDocument* document, std::uint32_t index) noexcept : document_(document), index_(index) {}
    const JSONNode& node() const noexcept;
    // The node after this value and everything inside it.
    std::uint32_t next() const noexcept;

    const JSONDocument* document_;
    std::uint32_t index_;
};

struct JSONValue::Member {
    std::string_view key;
    JSONValue value;
};

class JSONValue::Elements {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = JSONValue;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = JSONValue;

        iterator() noexcept = default;
        iterator(const JSONDocument* document, std::uint32_t index) noexcept : document_(document), index_(index) {}
        JSONValue operator*() const noexcept { return {document_, index_}; }
        iterator& operator++() noexcept {
            index_ = JSONValue(document_, index_).next();
            return *this;
        }
        iterator operator++(int) noexcept {
            iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const iterator& other) const noexcept { return index_ == other.index_; }

    private:
        const JSONDocument* document_ = nullptr;
        std::uint32_t index_ = 0;
    };

    iterator begin() const noexcept { return begin_; }
    iterator end() const noexcept { return end_; }

private:
    friend class JSONValue;
    Elements(iterator begin, iterator end) noexcept : begin_(begin), end_(end) {}
    iterator begin_, end_;
};

class JSONValue::Members {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Member;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Member;

        iterator() noexcept = default;
        iterator(const JSONDocument* document, const std::uint32_t* key) noexcept : document_(document), key_(key) {}
        Member operator*() const noexcept;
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
        const JSONDocument* document_ = nullptr;
        const std::uint32_t* key_ = nullptr;  // the node of the member's key; its value follows
    };

    iterator begin() const noexcept { return begin_; }
    iterator end() const noexcept { return end_; }

private:
    friend class JSONValue;
    Members(iterator begin, iterator end) noexcept : begin_(begin), end_(end) {}
    iterator begin_, end_;
};

class JSONDocument {
public:
    class Builder;

    // Decodes exactly one JSON value, white space around it allowed, as RFC 8259 has it: strict
    // UTF-8, no lone surrogates, numbers that fit a double, at most kMaxJSONDepth levels of
    // nesting, and a byte order mark allowed at the start. On success the document takes body
    // over (body is left empty); otherwise body stays as it was and there is no document.
    static std::optional<JSONDocument> decode(std::string& body);
    // The same value as a document; integers become doubles.
    static JSONDocument fromValue(const nlohmann::json& value);

    JSONDocument(JSONDocument&&) noexcept = default;
    JSONDocument& operator=(JSONDocument&&) noexcept = default;

    JSONValue root() const noexcept { return {this, 0}; }
    // Whether some number is an infinity or NaN (only a document built from a value can hold one).
    bool hasNonFiniteNumber() const noexcept { return nonFinite_; }

private:
    friend class JSONValue;
    friend class JSONDecoder;
    JSONDocument() = default;
    // Appends the node of a value inside the open container parent (nullptr for the whole
    // document): an array counts its elements as they come, an object its members when it ends.
    JSONNode& addNode(JSONKind kind, JSONNode* parent) {
        if (parent != nullptr && parent->kind == JSONKind::Array) ++parent->size;
        return nodes_.emplace_back(JSONNode{kind, 0, 0, 0});
    }
    // Ends the array at node index array: its contents end with the last node added.
    void closeArray(std::uint32_t array) noexcept { nodes_[array].first = static_cast<std::uint32_t>(nodes_.size()); }
    // The order found for the last object whose keys needed sorting: the next object with the
    // same keys written in the same order, as the rows of a list have them, takes it as it is.
    struct KeyOrder {
        std::vector<std::string_view> written;
        std::vector<std::uint32_t> sorted;  // positions in written, the last of equal keys only
    };
    // Ends the object at node index object whose keys, in the order written, are keys: its
    // members sorted, the last of equal keys kept.
    void closeObject(std::uint32_t object, const std::uint32_t* keys, std::uint32_t count, KeyOrder& known);

    std::string bytes_;
    std::vector<JSONNode> nodes_;
    std::vector<std::uint32_t> members_;  // each object's sorted keys, as node indices
    bool nonFinite_ = false;
};

inline const JSONNode& JSONValue::node() const noexcept { return document_->nodes_[index_]; }

inline JSONKind JSONValue::kind() const noexcept { return node().kind; }

inline std::uint32_t JSONValue::size() const noexcept { return node().size; }

inline std::uint32_t JSONValue::next() const noexcept {
    const JSONNode& n = node();
    return n.kind == JSONKind::Array || n.kind == JSONKind::Object ? n.first : index_ + 1;
}

inline double JSONValue::number() const noexcept {
    const JSONNode& n = node();
    const std::uint64_t bits = (static_cast<std::uint64_t>(n.members) << 32) | n.first;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline std::string_view JSONValue::string() const noexcept {
    const JSONNode& n = node();
    return {document_->bytes_.data() + n.first, n.size};
}

inline JSONValue::Elements JSONValue::elements() const noexcept {
    if (kind() != JSONKind::Array) return {{document_, index_}, {document_, index_}};
    return {{document_, index_ + 1}, {document_, node().first}};
}

inline JSONValue::Members JSONValue::members() const noexcept {
    if (kind() != JSONKind::Object) return {{}, {}};
    const std::uint32_t* first = document_->members_.data() + node().members;
    return {{document_, first}, {document_, first + node().size}};
}

inline JSONValue::Member JSONValue::Members::iterator::operator*() const noexcept {
    const JSONValue key(document_, *key_);
    return {key.string(), JSONValue(document_, *key_ + 1)};
}

// Builds a document value by value in document order: a container's start, its contents (for an
// object, each member's key and then its value), its end.
class JSONDocument::Builder {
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
    JSONDocument finish();

private:
    void add(JSONKind kind);

    JSONDocument document_;
    std::vector<std::uint32_t> open_;     // the containers not yet ended
    std::vector<std::uint32_t> pending_;  // keys of the open objects, in the order written
    std::vector<std::uint32_t> opened_;   // where each open object's keys start in pending_
    KeyOrder keyOrder_;
};

}  // namespace veltrane::text
