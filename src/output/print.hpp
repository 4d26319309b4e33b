#pragma once
// Printing a decoded service answer as a table, indented JSON or YAML.
#include <string_view>

#include "console/streams.hpp"
#include "json/document.hpp"

namespace veltrane::output {

enum class Format { Table, JSON, YAML };

// The view that name names: "table", "json" or "yaml" in any mix of case; anything else fails
// with "unsupported output format %q". Commands that print parse --output before they do their
// work, so that a mistyped view costs nothing.
Format parseFormat(std::string_view name);

// On the streams' standard output; on a terminal, control characters from the answer are shown
// visibly (text::visibleControls) instead of being acted on. The text goes out in pieces of
// bounded size, however long it is.
void Print(const console::Streams& streams, const json::Document& answer, Format format);

}  // namespace veltrane::output
