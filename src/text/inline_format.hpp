#pragma once
// The one-line form of a decoded value used in tables: texts as they are, numbers in the
// shortest form (1e+06), <nil>, map[key:value ...] and [a b].
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "text/json_document.hpp"
#include "text/text_sink.hpp"

namespace veltrane::text {

void writeInlineText(TextSink& out, JSONValue value);
// The whole text of a value at once.
std::string inlineText(const nlohmann::json& value);

}  // namespace veltrane::text
