/*
 * Parsing in two passes: a flat scan measures the nesting first, so text that is too deep is
 * refused before the parser builds any value from it.
 */
#include "json_body.hpp"

#include <algorithm>

namespace veltrane::devserver {
namespace {

// The deepest nesting of arrays and objects in text, brackets inside strings not counted.
int nestingDepth(std::string_view text) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character, so that an escaped quote does not end the string.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            // May go below zero on a stray closer; the parser then refuses the text.
            --depth;
        }
    }
    return deepest;
}

}  // namespace

std::optional<nlohmann::json> parseJsonBody(std::string_view text) {
    if (nestingDepth(text) > kMaxJsonDepth) return std::nullopt;
    // The false turns exceptions off: bad input comes back as a discarded value.
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

}  // namespace veltrane::devserver
