#pragma once
// JSON text of a decoded value: object members in byte order of their keys, numbers in the
// shortest form, and the escapes of Go's encoder (\u003c \u003e \u0026 \u2028 \u2029, and
// \ufffd in place of bytes that are not UTF-8).
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace veltrane::text {

// One line, no blanks. Throws Error for a number that is not finite.
std::string toJSON(const nlohmann::json& value);
// Two blanks of indentation per level, one member or element per line, "{}" and "[]" for
// empty ones. Throws Error for a number that is not finite.
std::string toIndentedJSON(const nlohmann::json& value);

// Appends s as a JSON string literal.
void appendJSONString(std::string& out, std::string_view s);

}  // namespace veltrane::text
