#pragma once
// application/x-www-form-urlencoded bodies, as the sign-in request sends them.
#include <map>
#include <string>
#include <string_view>

namespace veltrane::devserver {

// The fields of a form body: "+" stands for a blank and %XX for a byte; a malformed escape is
// kept as it stands. A name without "=" has the empty value.
std::multimap<std::string, std::string> parseForm(std::string_view body);

}  // namespace veltrane::devserver
