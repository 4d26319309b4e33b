#pragma once
// Reading YAML the way YAML 1.1 programs do: PyYAML (Debian's python3-yaml), through both of its
// safe loaders, the pure-Python one and the one on libyaml's parser.
#include <string>

#include "process.hpp"

namespace veltrane::testing {

// Loads the YAML file at path with each loader. On success, out is one line of JSON: an array
// of the two values read. A loader that refuses the file, a key that is not a text (JSON would
// quietly turn 12 or true into one) or a value JSON cannot hold (a date, bytes, NaN) ends the
// run with a Python error in err.
ProcessResult readWithPyYAML(const std::string& path);

}  // namespace veltrane::testing
