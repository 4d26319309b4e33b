#pragma once
// The messages of nlohmann's JSON reader, as the program shows them.
#include <string>
#include <string_view>

namespace veltrane::json {

// what without the "[json.exception.parse_error.101] " that opens it: the tag says nothing to a
// user.
std::string readerMessage(std::string_view what);

// The same with token, the input that what quotes as the reader rendered it, shown as shown
// instead. The token is looked for from the end: it is shown otherwise only when long or ending
// in a control character, and what follows it in a message (what was expected) quotes neither.
std::string readerMessage(std::string_view what, std::string_view token, std::string_view shown);

}  // namespace veltrane::json
