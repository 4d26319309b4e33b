#include "json/document.hpp"

#include <algorithm>
#include <cmath>

#include "core/error.hpp"

namespace veltrane::json {

std::optional<Value> Value::find(std::string_view key) const noexcept {
    if (!isObject() || empty()) return std::nullopt;
    const std::uint32_t* first = document_->members_.data() + word(2);
    const std::uint32_t* last = first + size();
    const std::uint32_t* found = std::lower_bound(
        first, last, key, [this](std::uint32_t k, std::string_view wanted) { return document_->text(k) < wanted; });
    if (found == last || document_->text(*found) != key) return std::nullopt;
    return Value(document_, *found + 2);
}

void Document::openContainer(tape::Tag tag) {
    words_.push_back(tape::word(tag, 0));
    words_.push_back(0);
    if (tag == tape::Object) words_.push_back(0);
}

void Document::closeArray(std::uint32_t array) noexcept {
    if (tape::payloadOf(words_[array]) == 0) {
        words_.pop_back();  // nothing came after the room for its end
        return;
    }
    words_[array + 1] = static_cast<std::uint32_t>(words_.size());
}

void Document::closeObject(std::uint32_t object, const std::uint32_t* keys, std::uint32_t count, KeyOrder& known) {
    if (count == 0) {
        words_.pop_back(2);
        return;
    }
    const std::size_t start = members_.size();
    // Answers often list their members in order already.
    bool ordered = true;
    std::string_view before = text(keys[0]);
    for (std::uint32_t i = 1; i < count && ordered; ++i) {
        const std::string_view key = text(keys[i]);
        ordered = before < key;
        before = key;
    }
    if (ordered) {
        members_.append(keys, count);
    } else if (known.written.size() == count &&
               std::equal(keys, keys + count, known.written.begin(),
                          [&](std::uint32_t key, std::string_view written) { return text(key) == written; })) {
        for (const std::uint32_t position : known.sorted) members_.push_back(keys[position]);
    } else {
        known.written.resize(count);
        for (std::uint32_t i = 0; i < count; ++i) known.written[i] = text(keys[i]);
        known.sorted.resize(count);
        for (std::uint32_t i = 0; i < count; ++i) known.sorted[i] = i;
        const auto keyAt = [&](std::uint32_t position) { return known.written[position]; };
        // Stable, so that of equal keys the last one written comes last and wins.
        std::stable_sort(known.sorted.begin(), known.sorted.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return keyAt(a) < keyAt(b); });
        const auto last = std::unique(known.sorted.rbegin(), known.sorted.rend(),
                                      [&](std::uint32_t a, std::uint32_t b) { return keyAt(a) == keyAt(b); });
        known.sorted.erase(known.sorted.begin(), last.base());
        for (const std::uint32_t position : known.sorted) members_.push_back(keys[position]);
    }
    const auto unique = static_cast<std::uint32_t>(members_.size() - start);
    words_[object] = tape::word(tape::Object, unique);
    words_[object + 1] = static_cast<std::uint32_t>(words_.size());
    words_[object + 2] = static_cast<std::uint32_t>(start);
}

void Document::addNumber(double value) {
    if (std::trunc(value) == value && std::fabs(value) < tape::kIntegerLimit && !(value == 0 && std::signbit(value))) {
        words_.push_back(tape::integerWord(static_cast<std::int32_t>(value)));
        return;
    }
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    words_.push_back(tape::Double);
    words_.push_back(static_cast<std::uint32_t>(bits));
    words_.push_back(static_cast<std::uint32_t>(bits >> 32));
    if (!std::isfinite(value)) nonFinite_ = true;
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

void Document::Builder::key(std::string_view text) {
    pending_.push_back(static_cast<std::uint32_t>(document_.words_.size()));
    this->text(text);
}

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
    opened_.push_back(static_cast<std::uint32_t>(pending_.size()));
}

void Document::Builder::endObject() {
    const std::uint32_t from = opened_.back();
    opened_.pop_back();
    document_.closeObject(open_.back(), pending_.data() + from, static_cast<std::uint32_t>(pending_.size() - from),
                          keyOrder_);
    pending_.resize(from);
    open_.pop_back();
}

Document Document::Builder::finish() { return std::move(document_); }

}  // namespace veltrane::json
