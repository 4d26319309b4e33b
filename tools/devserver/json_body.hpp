#pragma once
// JSON request bodies. Nesting is limited: printing a value is recursive, and a body of a
// million "[" must not overflow the stack.
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace veltrane::devserver {

inline constexpr int kMaxJsonDepth = 64;

// The value of text, or nothing when it is not JSON or nests deeper than kMaxJsonDepth.
std::optional<nlohmann::json> parseJsonBody(std::string_view text);

}  // namespace veltrane::devserver
