/*
 * Builds the flat node array of a JSON document and lists each object's members by key. Converting
 * an nlohmann::json value walks it with an explicit stack and feeds a Builder, which appends nodes
 * and text and remembers the containers still open. Each end call closes the innermost container,
 * so ends must come in the reverse order of starts. Objects are closed by the same routine that
 * the decoder of answers uses, once their contents are complete.
 */
#include "text/json_document.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/error.hpp"

namespace veltrane::text {

// Call this right after the last node inside the object is added: the node count then becomes the
// index at which iteration goes on past the object. Inner objects close earlier, so each object's
// entries in members_ form one unbroken run. An entry is the index of a key's node; the value is
// the node after it.
void JSONDocument::closeObject(std::uint32_t object, const std::uint32_t* keys, std::uint32_t count, KeyOrder& known) {
    JSONNode& node = nodes_[object];
    node.first = static_cast<std::uint32_t>(nodes_.size());
    node.members = static_cast<std::uint32_t>(members_.size());
    const auto keyOf = [this](std::uint32_t index) {
        const JSONNode& k = nodes_[index];
        return std::string_view(bytes_.data() + k.first, k.size);
    };
    const std::size_t start = members_.size();
    // Answers often list their members in order already.
    bool ordered = true;
    // The comparison is strict, so a repeated key counts as unordered and goes on to be dropped
    // below. No key or a single key passes as ordered.
    for (std::uint32_t i = 1; i < count && ordered; ++i) ordered = keyOf(keys[i - 1]) < keyOf(keys[i]);
    if (ordered) {
        members_.insert(members_.end(), keys, keys + count);
    } else if (known.written.size() == count &&
               std::equal(keys, keys + count, known.written.begin(),
                          [&](std::uint32_t key, std::string_view before) { return keyOf(key) == before; })) {
        for (const std::uint32_t position : known.sorted) members_.push_back(keys[position]);
    } else {
        known.written.clear();
        for (std::uint32_t i = 0; i < count; ++i) known.written.push_back(keyOf(keys[i]));
        known.sorted.resize(count);
        for (std::uint32_t i = 0; i < count; ++i) known.sorted[i] = i;
        // Stable, so that of equal keys the last one written comes last and wins.
        std::stable_sort(known.sorted.begin(), known.sorted.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return known.written[a] < known.written[b]; });
        // Run backwards, unique keeps the last written of equal keys and gathers the survivors at
        // the back, so the front is erased. Keys b, a, b sort to positions 1, 0, 2; position 0 is
        // dropped and 1, 2 remain.
        const auto last =
            std::unique(known.sorted.rbegin(), known.sorted.rend(),
                        [&](std::uint32_t a, std::uint32_t b) { return known.written[a] == known.written[b]; });
        known.sorted.erase(known.sorted.begin(), last.base());
        for (const std::uint32_t position : known.sorted) members_.push_back(keys[position]);
    }
    nodes_[object].size = static_cast<std::uint32_t>(members_.size() - start);
}

JSONDocument::Builder::Builder() = default;

void JSONDocument::Builder::add(JSONKind kind) {
    // The parent is found by index each time because appending may move the nodes; addNode uses
    // the pointer before it appends.
    document_.addNode(kind, open_.empty() ? nullptr : &document_.nodes_[open_.back()]);
}

void JSONDocument::Builder::null() { add(JSONKind::Null); }

void JSONDocument::Builder::boolean(bool value) { add(value ? JSONKind::True : JSONKind::False); }

void JSONDocument::Builder::number(double value) {
    add(JSONKind::Number);
    // The node is added first so that an enclosing array counts it, then overwritten with the bits
    // of the double.
    document_.nodes_.back() = JSONNode::ofNumber(value);
    if (!std::isfinite(value)) document_.nonFinite_ = true;
}

void JSONDocument::Builder::string(std::string_view text) {
    // Offsets and sizes in a node are 32 bits wide, so the text buffer must stay within that
    // range.
    if (document_.bytes_.size() + text.size() > UINT32_MAX) throw Error("json: document too large");
    add(JSONKind::String);
    JSONNode& node = document_.nodes_.back();
    node.first = static_cast<std::uint32_t>(document_.bytes_.size());
    node.size = static_cast<std::uint32_t>(text.size());
    document_.bytes_.append(text);
}

void JSONDocument::Builder::key(std::string_view text) {
    // This is the index that the key's own node is about to take. The value must be added next,
    // since it is looked up one node after its key.
    pending_.push_back(static_cast<std::uint32_t>(document_.nodes_.size()));
    string(text);
}

void JSONDocument::Builder::startArray() {
    add(JSONKind::Array);
    open_.push_back(static_cast<std::uint32_t>(document_.nodes_.size() - 1));
}

void JSONDocument::Builder::endArray() {
    document_.closeArray(open_.back());
    open_.pop_back();
}

void JSONDocument::Builder::startObject() {
    add(JSONKind::Object);
    open_.push_back(static_cast<std::uint32_t>(document_.nodes_.size() - 1));
    // Open objects share pending_, so each notes where its own keys begin.
    opened_.push_back(static_cast<std::uint32_t>(pending_.size()));
}

void JSONDocument::Builder::endObject() {
    const std::uint32_t from = opened_.back();
    opened_.pop_back();
    // Only the innermost object's keys are taken: in {"a":{"b":1,"c":2}} the inner object starts
    // at 1, closes with b and c, and leaves a for the outer one.
    document_.closeObject(open_.back(), pending_.data() + from, static_cast<std::uint32_t>(pending_.size() - from),
                          keyOrder_);
    pending_.resize(from);
    open_.pop_back();
}

// Moves the document out, so the builder is spent afterwards.
JSONDocument JSONDocument::Builder::finish() { return std::move(document_); }

namespace {

// A value alone, or the start of a container.
void open(JSONDocument::Builder& builder, const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::object: builder.startObject(); return;
        case nlohmann::json::value_t::array: builder.startArray(); return;
        case nlohmann::json::value_t::string: builder.string(value.get_ref<const std::string&>()); return;
        case nlohmann::json::value_t::boolean: builder.boolean(value.get<bool>()); return;
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        // Integers beyond 2^53 may be rounded here, as a double cannot hold them all.
        case nlohmann::json::value_t::number_float: builder.number(value.get<double>()); return;
        case nlohmann::json::value_t::null: builder.null(); return;
        case nlohmann::json::value_t::binary:
        case nlohmann::json::value_t::discarded: break;
    }
    throw Error(std::string("cannot hold a ") + value.type_name() + " value");
}

// Without recursion, so that the depth of a value costs no stack.
void build(JSONDocument::Builder& builder, const nlohmann::json& value) {
    struct Open {
        const nlohmann::json* container;
        nlohmann::json::const_iterator next;
    };
    std::vector<Open> opened;
    const auto enter = [&](const nlohmann::json& v) {
        open(builder, v);
        // Scalars are complete once written; only containers, empty ones included, wait on the
        // stack for their end.
        if (v.is_structured()) opened.push_back({&v, v.cbegin()});
    };
    enter(value);
    while (!opened.empty()) {
        Open& top = opened.back();
        if (top.next == top.container->cend()) {
            if (top.container->is_object()) {
                builder.endObject();
            } else {
                builder.endArray();
            }
            opened.pop_back();
            continue;
        }
        const nlohmann::json& member = *top.next;
        if (top.container->is_object()) builder.key(top.next.key());
        // Advanced before entering, because entering may grow the stack and leave top dangling;
        // member refers into the source value and stays valid.
        ++top.next;
        enter(member);  // may move top
    }
}

}  // namespace

JSONDocument JSONDocument::fromValue(const nlohmann::json& value) {
    Builder builder;
    build(builder, value);
    return builder.finish();
}

}  // namespace veltrane::text
