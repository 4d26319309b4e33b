#pragma once
// Service text quoted inside a message, kept to a size a terminal and a log can take.
#include <cstddef>
#include <string>
#include <string_view>

#include "text/text_sink.hpp"

namespace veltrane::text {

// The most of a service's text that a message quotes.
inline constexpr std::size_t kExcerptBytes = std::size_t{64} << 10;

// text when it holds at most limit bytes; else its first limit bytes, cut back to the start of a
// UTF-8 character, followed by " ... (N more bytes)".
std::string excerpt(std::string_view text, std::size_t limit = kExcerptBytes);

// The excerpt of what write(TextSink&) writes, keeping no more of it than the excerpt shows.
class ExcerptSink {
public:
    explicit ExcerptSink(std::size_t limit = kExcerptBytes);
    TextSink& sink() noexcept { return sink_; }
    std::string excerpt();

private:
    std::size_t limit_;
    std::string head_;  // the first limit + 1 bytes: enough to see where the cut goes
    std::size_t total_ = 0;
    TextSink sink_;
};

template <class Write>
std::string collectExcerpt(const Write& write, std::size_t limit = kExcerptBytes) {
    ExcerptSink excerpt(limit);
    write(excerpt.sink());
    return excerpt.excerpt();
}

}  // namespace veltrane::text
