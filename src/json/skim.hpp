#pragma once
// Looking into JSON text that has been checked already, without decoding all of it: a large
// document of which the program needs one member costs no memory for the rest.
#include <optional>
#include <string_view>

#include "json/document.hpp"

namespace veltrane::json {

// The kind of the value that checked text holds.
Kind kindOf(std::string_view checked) noexcept;

// The text of the value of the last member named key of the object that checked text holds;
// none when it has no such member or is no object.
std::optional<std::string_view> memberText(std::string_view checked, std::string_view key);

// How the kinds are named in messages: null, boolean, number, string, array, object.
std::string_view kindName(Kind kind) noexcept;

}  // namespace veltrane::json
