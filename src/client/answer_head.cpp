#include "client/answer_head.hpp"

#include "client/headers.hpp"
#include "text/ascii.hpp"

namespace veltrane::client {
namespace {

std::string_view trimmed(std::string_view s) {
    const std::size_t start = s.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return {};
    return s.substr(start, s.find_last_not_of(" \t\r\n") - start + 1);
}

}  // namespace

bool AnswerHead::take(std::string_view line) {
    if (atStatusLine_) {  // a new head: what an interim one said does not count
        contentEncoding_.reset();
        location_.reset();
        atStatusLine_ = false;
        return false;
    }
    if (line == "\r\n" || line == "\n") {
        atStatusLine_ = true;
        return true;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view name = line.substr(0, colon);
    for (auto [wanted, value] : {std::pair{"Content-Encoding", &contentEncoding_}, std::pair{"Location", &location_}}) {
        if (!*value && sameHeaderName(name, wanted)) *value = std::string(trimmed(line.substr(colon + 1)));
    }
    return false;
}

bool AnswerHead::gzip() const { return contentEncoding_ && text::lowerASCII(*contentEncoding_) == "gzip"; }

}  // namespace veltrane::client
