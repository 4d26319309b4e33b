#include "text/excerpt.hpp"

namespace veltrane::text {
namespace {

// head: the first bytes of a text of total bytes, at least limit + 1 of them when it is longer.
std::string excerptOf(std::string_view head, std::size_t total, std::size_t limit) {
    if (total <= limit) return std::string(head);
    std::size_t cut = limit;
    // A continuation byte (10xxxxxx) belongs to the character that starts before it; a character
    // has at most three of them.
    for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(head[cut]) & 0xC0) == 0x80; ++back) --cut;
    std::string out(head.substr(0, cut));
    out.append(" ... (").append(std::to_string(total - cut)).append(" more bytes)");
    return out;
}

}  // namespace

std::string excerpt(std::string_view text, std::size_t limit) { return excerptOf(text, text.size(), limit); }

ExcerptSink::ExcerptSink(std::size_t limit)
    : limit_(limit), sink_([this](std::string_view piece) {
          total_ += piece.size();
          if (head_.size() <= limit_) head_.append(piece.substr(0, limit_ + 1 - head_.size()));
      }) {}

std::string ExcerptSink::excerpt() {
    sink_.flush();
    return excerptOf(head_, total_, limit_);
}

}  // namespace veltrane::text
