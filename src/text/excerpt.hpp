#pragma once
// Service text quoted inside a message, kept to a size a terminal and a log can take.
#include <cstddef>
#include <string>
#include <string_view>

namespace veltrane::text {

// The most of a service's text that a message quotes.
inline constexpr std::size_t kExcerptBytes = std::size_t{64} << 10;

// text when it holds at most limit bytes; else its first limit bytes, cut back to the start of a
// UTF-8 character, followed by " ... (N more bytes)".
std::string excerpt(std::string_view text, std::size_t limit = kExcerptBytes);

}  // namespace veltrane::text
