#pragma once
// One text as a YAML scalar, in the style Go's yaml.v3 encoder picks for it: plain when that
// reads back as the same text, else single-quoted, double-quoted, a literal block for
// multi-line texts, or !!binary base64 for bytes that are not UTF-8.
#include <string>
#include <string_view>

namespace veltrane::text {

enum class YAMLRole {
    Value,
    Key,  // a simple key: never a literal block
};

// Appends text as a scalar. A literal block puts its lines at blockIndent and ends the line
// itself; the return value says whether it did. Every other style stays on the current line.
bool appendYAMLText(std::string& out, std::string_view text, YAMLRole role, int blockIndent);

}  // namespace veltrane::text
