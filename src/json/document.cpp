#include "json/document.hpp"

#include <algorithm>
#include <cmath>

#include "core/error.hpp"

namespace veltrane::json {

namespace {

// An object of at most this many members written in byte order is walked, not listed: among
// so few, finding a key one by one costs about what a search does.
constexpr std::uint32_t kWalkedMembers = 16;
// The order of an object's keys is remembered for the next object when they are at most this
// many, as the rows of a list have them; a larger object is sorted in place.
constexpr std::uint32_t kRememberedKeys = 1024;

}  // namespace

std::optional<Value> Value::find(std::string_view key) const noexcept {
    if (!isObject() || empty()) return std::nullopt;
    if (tape::tagOf(word()) == tape::OrderedObject) {
        for (const Member member : members()) {
            if (member.key == key) return member.value;
        }
        return std::nullopt;
    }
    const std::uint32_t* first = document_->members_.data() + word(1) + 1;
    const std::uint32_t* last = first + size();
    const std::uint32_t* found = std::lower_bound(
        first, last, key, [this](std::uint32_t k, std::string_view wanted) { return document_->text(k) < wanted; });
    if (found == last || document_->text(*found) != key) return std::nullopt;
    return Value(document_, *found + 2);
}

void Document::openContainer(tape::Tag tag) {
    words_.push_back(tape::word(tag, 0));
    words_.push_back(0);
}

void Document::closeArray(std::uint32_t array) noexcept {
    if (tape::payloadOf(words_[array]) == 0) {
        words_.pop_back();  // nothing came after the room for its end
        return;
    }
    words_[array + 1] = static_cast<std::uint32_t>(words_.size());
}

void Document::closeObject(std::uint32_t object, KeyOrder& known) {
    const auto end = static_cast<std::uint32_t>(words_.size());
    if (end == object + 2) {
        words_.pop_back();
        return;
    }
    // The keys, found on the tape, go to the member list, where they are sorted.
    const auto list = static_cast<std::uint32_t>(members_.size());
    members_.push_back(end);
    for (std::uint32_t key = object + 2; key != end; key = Value(this, key + 2).next()) members_.push_back(key);
    const auto count = static_cast<std::uint32_t>(members_.size() - list - 1);
    std::uint32_t* const keys = members_.data() + list + 1;
    // Answers often list their members in order already.
    bool ordered = true;
    for (std::uint32_t i = 1; i < count && ordered; ++i) ordered = text(keys[i - 1]) < text(keys[i]);
    if (ordered && count <= kWalkedMembers) {
        members_.pop_back(count + 1);
        words_[object] = tape::word(tape::OrderedObject, count);
        words_[object + 1] = end;
        return;
    }
    const std::uint32_t unique = ordered ? count : sortKeys(keys, count, known);
    members_.pop_back(count - unique);
    words_[object] = tape::word(tape::Object, unique);
    words_[object + 1] = list;
}

std::uint32_t Document::sortKeys(std::uint32_t* keys, std::uint32_t count, KeyOrder& known) {
    const bool remembered = count <= kRememberedKeys;
    if (remembered && known.written.size() == count &&
        std::equal(keys, keys + count, known.written.begin(),
                   [&](std::uint32_t key, std::uint32_t before) { return text(key) == text(before); })) {
        // This object becomes the one remembered: its keys, copied, take their order in place.
        known.written.assign(keys, keys + count);
        for (std::size_t i = 0; i < known.sorted.size(); ++i) keys[i] = known.written[known.sorted[i]];
        return static_cast<std::uint32_t>(known.sorted.size());
    }
    if (remembered) known.written.assign(keys, keys + count);
    // Word indices grow in the order written, so that of equal keys the last one comes last.
    std::sort(keys, keys + count, [&](std::uint32_t a, std::uint32_t b) {
        const int order = text(a).compare(text(b));
        return order < 0 || (order == 0 && a < b);
    });
    std::uint32_t unique = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (i + 1 == count || text(keys[i]) != text(keys[i + 1])) keys[unique++] = keys[i];
    }
    if (remembered) {
        known.sorted.resize(unique);
        for (std::uint32_t i = 0; i < unique; ++i) {
            known.sorted[i] = static_cast<std::uint32_t>(
                std::lower_bound(known.written.begin(), known.written.end(), keys[i]) - known.written.begin());
        }
    }
    return unique;
}

void Document::addNumber(double value) {
    if (std::trunc(value) == value && std::fabs(value) < tape::kIntegerLimit && !(value == 0 && std::signbit(value))) {
        words_.push_back(tape::integerWord(static_cast<std::int32_t>(value)));
        return;
    }
    if (!std::isfinite(value)) nonFinite_ = true;
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (bits << (64 - tape::kShortDoubleShift) == 0) {
        words_.push_back(tape::word(tape::ShortDouble, static_cast<std::uint32_t>(bits >> tape::kShortDoubleShift)));
        return;
    }
    words_.push_back(tape::Double);
    words_.push_back(static_cast<std::uint32_t>(bits));
    words_.push_back(static_cast<std::uint32_t>(bits >> 32));
}

Document::Builder::Builder() = default;

void Document::Builder::counted() {
    if (!open_.empty() && tape::tagOf(document_.words_[open_.back()]) == tape::Array) {
        document_.countElement(open_.back());
    }
}

void Document::Builder::null() {
    counted();
    document_.words_.push_back(tape::Null);
}

void Document::Builder::boolean(bool value) {
    counted();
    document_.words_.push_back(value ? tape::True : tape::False);
}

void Document::Builder::number(double value) {
    counted();
    document_.addNumber(value);
}

void Document::Builder::text(std::string_view text) {
    std::string& bytes = document_.bytes_;
    if (text.size() >= tape::kPayloadLimit - bytes.size()) throw Error("json: document too large");
    document_.words_.push_back(tape::word(tape::Text, static_cast<std::uint32_t>(bytes.size())));
    document_.words_.push_back(static_cast<std::uint32_t>(text.size()));
    bytes.append(text);
}

void Document::Builder::string(std::string_view text) {
    counted();
    this->text(text);
}

void Document::Builder::key(std::string_view text) { this->text(text); }

void Document::Builder::startArray() {
    counted();
    open_.push_back(static_cast<std::uint32_t>(document_.words_.size()));
    document_.openContainer(tape::Array);
}

void Document::Builder::endArray() {
    document_.closeArray(open_.back());
    open_.pop_back();
}

void Document::Builder::startObject() {
    counted();
    open_.push_back(static_cast<std::uint32_t>(document_.words_.size()));
    document_.openContainer(tape::Object);
}

void Document::Builder::endObject() {
    document_.closeObject(open_.back(), keyOrder_);
    open_.pop_back();
}

Document Document::Builder::finish() { return std::move(document_); }

}  // namespace veltrane::json
