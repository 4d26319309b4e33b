#pragma once
// Printing a decoded service answer as a table, indented JSON or YAML.
#include <iosfwd>
#include <string_view>

#include "json/document.hpp"

namespace veltrane::output {

// format is "table", "json" or "yaml" in any mix of case; anything else fails with
// "unsupported output format %q" before anything is printed. When out is a terminal, control
// characters from the answer are shown visibly (text::visibleControls) instead of being acted on.
// The text goes out in pieces of bounded size, however long it is.
// Fails as Print does when format names no view; commands that print call it before they do
// their work, so that a mistyped --output costs nothing.
void checkFormat(std::string_view format);

void Print(std::ostream& out, const json::Document& answer, std::string_view format, bool outIsTerminal);

}  // namespace veltrane::output
