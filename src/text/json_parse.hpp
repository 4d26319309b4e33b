#pragma once
// Decoding JSON text into a value whose numbers are all doubles, whatever their written form
// (integers beyond 2^53 round to the nearest double).
#include <string_view>

#include <nlohmann/json.hpp>

namespace veltrane::text {

// Nesting deeper than this is refused, so that no later walk over a value runs out of stack.
inline constexpr int kMaxJSONDepth = 10000;

// Exactly one JSON value, white space around it allowed. Throws Error with the reader's message.
nlohmann::json parseJSON(std::string_view text);

// The first JSON value of text; whatever follows it is ignored. Throws Error like parseJSON.
nlohmann::json parseFirstJSON(std::string_view text);

// Like parseJSON, but integers written without fraction or exponent stay exact integers.
nlohmann::json parseJSONKeepingIntegers(std::string_view text);

}  // namespace veltrane::text
