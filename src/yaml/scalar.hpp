#pragma once
// One text as a YAML scalar, in the style Go's yaml.v3 encoder picks for it: plain when that
// reads back as the same text, else single-quoted, double-quoted, a literal block for
// multi-line texts, or !!binary base64 for bytes that are not UTF-8. The text is written as it
// is read, never copied.
#include <string_view>

#include "text/text_sink.hpp"

namespace veltrane::yaml {

enum class Role {
    Value,  // alone in the document or after "key:"
    Item,   // after "- "
    Key,    // a simple key: never a literal block
};

// Writes text as a scalar. A literal block puts its lines at blockIndent, column being that of
// the key or dash before it (0 in the document), and ends the line itself; the return value
// says whether it did. Every other style stays on the current line.
bool writeText(text::TextSink& out, std::string_view text, Role role, int blockIndent, int column);

}  // namespace veltrane::yaml
