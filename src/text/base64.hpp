#pragma once
// Standard base64 (alphabet with + and /, padded with =).
#include <string>
#include <string_view>

#include "text/text_sink.hpp"

namespace veltrane::text {

void writeBase64(TextSink& out, std::string_view bytes);
void appendBase64(std::string& out, std::string_view bytes);

// Line breaks (\r, \n) are skipped; anything else outside the alphabet, or wrong padding,
// throws Error "illegal base64 data at input byte N".
std::string decodeBase64(std::string_view text);

}  // namespace veltrane::text
