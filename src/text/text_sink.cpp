/*
 * Text goes through two pointers into a string's storage: position_, where the next byte lands,
 * and end_, where the room stops. When the room runs out, makeRoom either empties the buffer
 * through handOn_ or grows the string, depending on whether handOn_ is set.
 */
#include "text/text_sink.hpp"

#include <algorithm>

namespace veltrane::text {

TextSink::TextSink(std::string& text) : buffer_(text) {
    const std::size_t start = text.size();
    buffer_.resize(start + 256);
    position_ = buffer_.data() + start;
    end_ = buffer_.data() + buffer_.size();
}

TextSink::TextSink(std::function<void(std::string_view)> handOn)
    : own_(kBufferSize, '\0'), buffer_(own_), handOn_(std::move(handOn)) {
    position_ = buffer_.data();
    end_ = position_ + buffer_.size();
}

TextSink::~TextSink() {
    if (!handOn_) buffer_.resize(static_cast<std::size_t>(position_ - buffer_.data()));
}

void TextSink::handOnBuffer() {
    const std::string_view text(buffer_.data(), static_cast<std::size_t>(position_ - buffer_.data()));
    // Rewound before the call, so that a handOn_ that throws does not leave the same bytes to be
    // handed on twice.
    position_ = buffer_.data();
    if (!text.empty()) handOn_(text);
}

void TextSink::makeRoom(std::size_t size) {
    if (handOn_) {
        handOnBuffer();
        return;
    }
    // Kept as an offset because resize may move the storage and leave position_ dangling.
    const auto used = static_cast<std::size_t>(position_ - buffer_.data());
    buffer_.resize(std::max(buffer_.size() * 2, used + size));
    position_ = buffer_.data() + used;
    end_ = buffer_.data() + buffer_.size();
}

void TextSink::writeLong(std::string_view text) {
    makeRoom(text.size());
    // True only with handOn_ set, since a grown string has room for the text.
    if (static_cast<std::size_t>(end_ - position_) < text.size()) {
        handOn_(text);  // longer than the whole buffer: no need to copy it first
        return;
    }
    std::memcpy(position_, text.data(), text.size());
    position_ += text.size();
}

void TextSink::fill(std::size_t count, char c) {
    while (count > 0) {
        // With handOn_ and an empty buffer, 150000 copies go as 65536, 65536 and 18928, the last
        // part waiting for flush.
        if (position_ == end_) makeRoom(count);
        const std::size_t part = std::min(count, static_cast<std::size_t>(end_ - position_));
        std::memset(position_, c, part);
        position_ += part;
        count -= part;
    }
}

void TextSink::flush() {
    if (handOn_) {
        handOnBuffer();
    } else {
        buffer_.resize(static_cast<std::size_t>(position_ - buffer_.data()));
        position_ = end_ = buffer_.data() + buffer_.size();
    }
}

}  // namespace veltrane::text
