#pragma once
// The key order of YAML output: texts compare rune by rune, but runs of digits compare by
// their value, so env2 comes before env10.
#include <string_view>

namespace veltrane::yaml {

// Whether a sorts before b. Invalid UTF-8 bytes count as U+FFFD. The relation is not a strict
// weak order for every input (leading zeros can make it intransitive), so sort with
// std::stable_sort, which stays well-defined.
bool naturalLess(std::string_view a, std::string_view b);

}  // namespace veltrane::yaml
