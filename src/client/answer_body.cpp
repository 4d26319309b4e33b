#include "client/answer_body.hpp"

#include <algorithm>
#include <new>

#include "core/error.hpp"
#include "core/huge_pages.hpp"

namespace veltrane::client {

AnswerBody::AnswerBody(std::string& body, std::size_t limit)
    : body_(body), limit_(limit), output_([this](std::string_view bytes) { return keep(bytes); }) {}

void AnswerBody::start(std::optional<std::size_t> announced, bool gzip) {
    if (announced > std::size_t{0}) announced_ = announced;  // a length of 0 tells no size to make room for
    if (gzip) inflater_.emplace();
}

bool AnswerBody::take(std::string_view bytes) noexcept {
    try {
        if (!inflater_) return keep(bytes);
        encodedSoFar_ += bytes.size();
        return inflater_->feed(bytes, output_);
    } catch (const std::bad_alloc&) {
        failure_ = Failure::OutOfMemory;
    } catch (const std::exception& e) {
        failure_ = Failure::Corrupt;
        corruption_ = e.what();
    }
    return false;
}

bool AnswerBody::keep(std::string_view bytes) {
    if (bytes.size() > limit_ - body_.size()) {
        failure_ = Failure::TooLarge;
        return false;
    }
    if (bytes.size() > body_.capacity() - body_.size()) makeRoom(bytes.size());
    body_.append(bytes);
    return true;
}

// What the whole body will inflate to, by the ratio of what inflated so far (inflated bytes) to
// what came for it, with a sixteenth more; at most the limit.
std::size_t AnswerBody::inflatedEstimate(std::size_t inflated) const {
    const double ratio = static_cast<double>(inflated) / static_cast<double>(std::max<std::size_t>(encodedSoFar_, 1));
    const double whole = ratio * static_cast<double>(*announced_) * 1.0625;
    return whole < static_cast<double>(limit_) ? static_cast<std::size_t>(whole) : limit_;
}

// Room for bytes more, so that the body is copied to a larger place as seldom as can be: the
// size the answer announced; for an inflated one, what the bytes so far say the whole will
// inflate to, a little more; else twice what the body has.
void AnswerBody::makeRoom(std::size_t bytes) {
    const std::size_t needed = body_.size() + bytes;
    std::size_t room = 2 * body_.capacity();
    if (announced_ && !inflater_ && body_.empty()) room = *announced_;
    if (announced_ && inflater_) room = std::max(needed + needed / 8, inflatedEstimate(needed));
    room = std::min(std::max(room, needed), limit_);
    try {
        if (room < 2 * body_.capacity()) {
            // reserve would double the room anyway: past the limit, for an answer near it.
            std::string grown;
            grown.reserve(room);
            grown.append(body_);
            body_.swap(grown);
        } else {
            body_.reserve(room);
        }
    } catch (const std::bad_alloc&) {
        return;  // the append that follows grows it as it can, or fails
    }
    core::adviseHugePages(body_.data(), body_.capacity());
}

bool AnswerBody::inflationUnfinished() const noexcept { return inflater_ && !inflater_->complete(); }

void AnswerBody::finish() {
    if (failure_ == Failure::None && inflationUnfinished()) {
        failure_ = Failure::Corrupt;
        corruption_ = "unexpected EOF";
    }
    if (failure_ == Failure::None) return;
    body_.clear();
    body_.shrink_to_fit();
    switch (failure_) {
        case Failure::OutOfMemory: throw Error("out of memory reading the answer");
        case Failure::TooLarge: throw Error("the answer is larger than " + sizeText(limit_));
        default: throw Error("the answer's gzip encoding is corrupt (" + corruption_ + ")");
    }
}

std::string sizeText(std::size_t bytes) {
    return bytes % (1 << 20) == 0 ? std::to_string(bytes >> 20) + " MiB" : std::to_string(bytes) + " bytes";
}

}  // namespace veltrane::client
