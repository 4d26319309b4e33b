#pragma once
// The messages of nlohmann's JSON reader, as the program shows them.
#include <string>
#include <string_view>

namespace veltrane::json {

// what without the "[json.exception.parse_error.101] " that opens it: the tag says nothing to a
// user.
std::string readerMessage(std::string_view what);

}  // namespace veltrane::json
