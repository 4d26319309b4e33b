#pragma once
// Reading YAML back with yaml-cpp, a YAML 1.2 reader and the one the program reads its
// configuration with, into values that compare with what was written.
#include <yaml-cpp/yaml.h>

#include <regex>
#include <string>

#include <nlohmann/json.hpp>

namespace veltrane::testing {

// A scalar's text; !!binary gives its bytes.
inline std::string textOf(const YAML::Node& node) {
    if (node.Tag() == "tag:yaml.org,2002:binary") {
        const YAML::Binary binary = node.as<YAML::Binary>();
        return std::string(reinterpret_cast<const char*>(binary.data()), binary.size());
    }
    return node.Scalar();
}

// A plain scalar as a YAML 1.2 core schema reader types it; yaml-cpp's own booleans (y, on, ...)
// count too, so old readers are covered.
inline nlohmann::json typedPlain(const YAML::Node& node) {
    static const std::regex kNumber(R"([-+]?(\.[0-9]+|[0-9]+(\.[0-9]*)?)([eE][-+]?[0-9]+)?|0o[0-7]+|0x[0-9a-fA-F]+)");
    static const std::regex kSpecial(R"([-+]?\.(inf|Inf|INF)|\.(nan|NaN|NAN))");
    const std::string& s = node.Scalar();
    bool flag = false;
    if (YAML::convert<bool>::decode(node, flag)) return flag;
    if (std::regex_match(s, kNumber) || std::regex_match(s, kSpecial)) return node.as<double>();
    return s;
}

inline nlohmann::json fromYAML(const YAML::Node& node) {
    switch (node.Type()) {
        case YAML::NodeType::Null: return nullptr;
        case YAML::NodeType::Sequence: {
            nlohmann::json out = nlohmann::json::array();
            for (const YAML::Node& item : node) out.push_back(fromYAML(item));
            return out;
        }
        case YAML::NodeType::Map: {
            nlohmann::json out = nlohmann::json::object();
            for (const auto& entry : node) out[textOf(entry.first)] = fromYAML(entry.second);
            return out;
        }
        default: return node.Tag() == "?" ? typedPlain(node) : nlohmann::json(textOf(node));
    }
}

}  // namespace veltrane::testing
