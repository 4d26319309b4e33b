#pragma once
// A document as compact JSON text, for the tests that compare what was read or written as text.
#include <string>

#include "json/document.hpp"
#include "json/write.hpp"

namespace veltrane::testing {

inline std::string compact(const json::Document& document) { return json::toText(document.root()); }

}  // namespace veltrane::testing
