#pragma once
// Reading the JSON that users and peers hand the program (payloads, the sign-in answer, the
// stored token record, the OpenAPI document): decoded exactly as answers are, and when it is not
// JSON, an error that says what is wrong and where.
#include <string>
#include <string_view>

#include "json/document.hpp"

namespace veltrane::json {

// Exactly one JSON value (or, with Extent::First, the first one, whatever follows it). Throws
// Error with the reader's message, for example "parse error at line 1, column 4: syntax error
// while parsing value - unexpected ']'; expected '[', '{', or a literal", or "out of memory
// reading the text".
Document read(std::string text, Extent extent = Extent::Whole);

// Checks that text is one JSON value, keeping nothing; throws like read.
void check(std::string_view text);

}  // namespace veltrane::json
