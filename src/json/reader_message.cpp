/*
 * Trims the reader's exception text and swaps the token it quotes for the form to be shown.
 */
#include "json/reader_message.hpp"

namespace veltrane::json {

std::string readerMessage(std::string_view what) {
    if (!what.empty() && what[0] == '[') {
        const std::size_t end = what.find("] ");
        if (end != std::string_view::npos) what.remove_prefix(end + 2);
    }
    return std::string(what);
}

std::string readerMessage(std::string_view what, std::string_view token, std::string_view shown) {
    std::string message = readerMessage(what);
    if (shown == token) return message;
    std::string quoted = "'";
    quoted.append(token).push_back('\'');
    const std::size_t at = message.rfind(quoted);
    // The + 1 steps over the opening quote, so both quotes stay; a message without the quoted
    // token goes back unaltered.
    if (at != std::string::npos) message.replace(at + 1, token.size(), shown);
    return message;
}

}  // namespace veltrane::json
