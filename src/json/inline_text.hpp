#pragma once
// The one-line form of a decoded value used in tables: texts as they are, numbers in the
// shortest form (1e+06), <nil>, map[key:value ...] and [a b].
#include <string>

#include "json/document.hpp"
#include "text/text_sink.hpp"

namespace veltrane::json {

void writeInline(text::TextSink& out, Value value);

}  // namespace veltrane::json
