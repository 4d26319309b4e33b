#pragma once
// The one-line form of a decoded value used in tables: texts as they are, numbers in the
// shortest form (1e+06), <nil>, map[key:value ...] and [a b].
#include <string>

#include <nlohmann/json.hpp>

namespace veltrane::text {

std::string inlineText(const nlohmann::json& value);
void appendInlineText(std::string& out, const nlohmann::json& value);

}  // namespace veltrane::text
