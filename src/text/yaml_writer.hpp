#pragma once
// Decoded JSON values as YAML documents, laid out as Go's yaml.v3 encoder does it with an
// indentation of four: the form of the configuration file and of --output yaml.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "text/json_document.hpp"
#include "text/text_sink.hpp"

namespace veltrane::text {

// One block-style document without a "---" marker, ending with a line break. Object keys
// sort with naturalLess; numbers print in their shortest form (1e+06, 0.5); texts get the
// quoting that reads them back unchanged.
void writeYAML(TextSink& out, JSONValue value);

// The whole document of a value at once; throws veltrane::Error for binary values.
std::string toYAML(const nlohmann::json& value);

}  // namespace veltrane::text
