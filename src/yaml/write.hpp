#pragma once
// Decoded JSON values as YAML documents, laid out as Go's yaml.v3 encoder does it with an
// indentation of four: the form of the configuration file and of --output yaml.
#include <string>

#include "json/document.hpp"
#include "text/text_sink.hpp"

namespace veltrane::yaml {

// One block-style document without a "---" marker, ending with a line break. Object keys
// sort with naturalLess; numbers print in their shortest form (1e+06, 0.5); texts get the
// quoting that reads them back unchanged.
void write(text::TextSink& out, json::Value value);

}  // namespace veltrane::yaml
