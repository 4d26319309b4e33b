#include "text/inline_format.hpp"

#include "text/number_format.hpp"

namespace veltrane::text {

void appendInlineText(std::string& out, const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::object: {
            out += "map[";
            bool first = true;
            for (const auto& [key, member] : value.items()) {
                if (!first) out.push_back(' ');
                first = false;
                out.append(key).push_back(':');
                appendInlineText(out, member);
            }
            out.push_back(']');
            return;
        }
        case nlohmann::json::value_t::array: {
            out.push_back('[');
            bool first = true;
            for (const auto& element : value) {
                if (!first) out.push_back(' ');
                first = false;
                appendInlineText(out, element);
            }
            out.push_back(']');
            return;
        }
        case nlohmann::json::value_t::string: out += value.get_ref<const std::string&>(); return;
        case nlohmann::json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return;
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float: out += formatFloat(value.get<double>()); return;
        default: out += "<nil>"; return;
    }
}

std::string inlineText(const nlohmann::json& value) {
    std::string out;
    appendInlineText(out, value);
    return out;
}

}  // namespace veltrane::text
