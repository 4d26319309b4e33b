#include "text/excerpt.hpp"

namespace veltrane::text {

std::string excerpt(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return std::string(text);
    std::size_t cut = limit;
    // A continuation byte (10xxxxxx) belongs to the character that starts before it; a character
    // has at most three of them.
    for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++back) --cut;
    std::string out(text.substr(0, cut));
    out.append(" ... (").append(std::to_string(text.size() - cut)).append(" more bytes)");
    return out;
}

}  // namespace veltrane::text
