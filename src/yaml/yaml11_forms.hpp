#pragma once
// The plain scalars that YAML 1.1 readers take for numbers and timestamps, matched as PyYAML's
// resolver matches them. They reach further than YAML 1.2's forms: underscores after the first
// digit, integers of any size, and timestamps whose fields nobody checks, so that 2024-13-45
// makes such a reader refuse the whole document.
#include <string_view>

namespace veltrane::yaml::yaml11 {

// [-+]?[0-9][0-9_]*(:[0-5]?[0-9])+(\.[0-9_]*)?: base-60 integers and floats (1:20,
// 190:20:30.15). Somewhat wider than YAML 1.1's own two forms (it also takes 0:30 and 01:30),
// as the writer has always quoted these.
bool isBase60(std::string_view s);

// The other integers and floats: [-+]?0b[0-1_]+, [-+]?0x[0-9a-fA-F_]+, [-+]?0[0-7_]+,
// [-+]?(0|[1-9][0-9_]*), [-+]?[0-9][0-9_]*\.[0-9_]*([eE][-+][0-9]+)? and
// \.[0-9][0-9_]*([eE][-+][0-9]+)?; the infinities and NaN are left to the reserved words.
bool isNumber(std::string_view s);

// [0-9]{4}-[0-9]{2}-[0-9]{2}, or [0-9]{4}-[0-9]{1,2}-[0-9]{1,2}([Tt]|[ \t]+)[0-9]{1,2}:[0-9]{2}:[0-9]{2}
// (\.[0-9]*)?([ \t]*(Z|[-+][0-9]{1,2}(:[0-9]{2})?))?
bool isTimestamp(std::string_view s);

}  // namespace veltrane::yaml::yaml11
