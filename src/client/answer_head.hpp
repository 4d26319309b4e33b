#pragma once
// What the transport reads of an answer's head itself, line by line as libcurl hands them over:
// the first Content-Encoding and the first Location of the last head begun, which is the final
// one once an interim (1xx) head has passed.
#include <optional>
#include <string>
#include <string_view>

namespace veltrane::client {

class AnswerHead {
public:
    // One line, its line break included. Returns true for the empty line that ends a head.
    bool take(std::string_view line);

    // Values without the blanks around them; none when the head has no such line.
    const std::optional<std::string>& contentEncoding() const noexcept { return contentEncoding_; }
    const std::optional<std::string>& location() const noexcept { return location_; }
    // Whether the body is gzip: the Content-Encoding is that word alone, in any letter case.
    bool gzip() const;

private:
    std::optional<std::string> contentEncoding_;
    std::optional<std::string> location_;
    bool atStatusLine_ = true;  // the next line begins a head
};

}  // namespace veltrane::client
