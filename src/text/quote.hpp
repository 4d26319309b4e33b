#pragma once
// Quoting as Go's %q verb does it: printable Unicode kept, \a \b \f \n \r \t \v \\ and the
// quote escaped, \xNN for bytes that are not UTF-8, \uXXXX or \UXXXXXXXX for other runes.
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::text {

// "text" in double quotes (%q of a text).
std::string quote(std::string_view s);
// 'r' in single quotes (%q of a character).
std::string quoteRune(char32_t r);
// `text` in back-quotes when that reads back unchanged, else quote(s) (%#q of a text).
std::string quoteBackquoted(std::string_view s);
// [`a` `b`] (%#q of a list of texts).
std::string quoteBackquotedList(const std::vector<std::string>& items);

}  // namespace veltrane::text
