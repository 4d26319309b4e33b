#pragma once
// Parsing of option values with Go's rules and messages, e.g.
// strconv.ParseBool: parsing "maybe": invalid syntax
#include <cstdint>
#include <string_view>

namespace veltrane::text {

// 1, t, T, TRUE, true, True, 0, f, F, FALSE, false, False.
bool parseBool(std::string_view s);

// A signed 64-bit integer with an optional sign and base prefix (0x, 0o, 0b, or a leading 0
// for octal); underscores may separate digits after a base prefix.
std::int64_t parseInt(std::string_view s);

}  // namespace veltrane::text
