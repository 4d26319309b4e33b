#include "text/yaml_writer.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/error.hpp"
#include "text/natural_order.hpp"
#include "text/number_format.hpp"
#include "text/yaml_scalar.hpp"

namespace veltrane::text {
namespace {

using nlohmann::json;

constexpr int kIndent = 4;

// Where a node goes: alone in the document, after "key:" or after "- ".
enum class Place { Document, MapValue, SequenceItem };

// Nested blocks under a key align to the next multiple of the indentation.
int indentUnder(int keyColumn) { return kIndent * ((keyColumn + kIndent) / kIndent); }

std::string numberText(double value) {
    if (std::isnan(value)) return ".nan";
    if (std::isinf(value)) return value > 0 ? ".inf" : "-.inf";
    return formatFloat(value);
}

class Writer {
public:
    std::string out;

    // column: that of the key for a map value, of the dash for a sequence item.
    void node(const json& value, Place place, int column) {
        if ((value.is_object() || value.is_array()) && !value.empty()) {
            int indent = 0;
            bool sameLine = false;
            if (place == Place::MapValue) {
                out.push_back('\n');
                indent = indentUnder(column);
            } else if (place == Place::SequenceItem) {
                out.push_back(' ');
                indent = column + 2;
                sameLine = true;
            }
            if (value.is_object()) {
                mapping(value, indent, sameLine);
            } else {
                sequence(value, indent, sameLine);
            }
            return;
        }
        if (place != Place::Document) out.push_back(' ');
        const int blockIndent = place == Place::Document   ? kIndent
                                : place == Place::MapValue ? indentUnder(column)
                                                           : column + 2;
        const YAMLRole role = place == Place::SequenceItem ? YAMLRole::Item : YAMLRole::Value;
        if (!scalar(value, role, blockIndent, column)) out.push_back('\n');
    }

private:
    void mapping(const json& object, int indent, bool sameLine) {
        std::vector<json::const_iterator> entries;
        entries.reserve(object.size());
        for (auto it = object.begin(); it != object.end(); ++it) entries.push_back(it);
        std::stable_sort(
            entries.begin(), entries.end(),
            [](const json::const_iterator& a, const json::const_iterator& b) { return naturalLess(a.key(), b.key()); });
        for (const auto& entry : entries) {
            if (!sameLine) out.append(static_cast<std::size_t>(indent), ' ');
            sameLine = false;
            appendYAMLText(out, entry.key(), YAMLRole::Key, 0, 0);
            out.push_back(':');
            node(entry.value(), Place::MapValue, indent);
        }
    }

    void sequence(const json& array, int indent, bool sameLine) {
        for (const json& item : array) {
            if (!sameLine) out.append(static_cast<std::size_t>(indent), ' ');
            sameLine = false;
            out.push_back('-');
            node(item, Place::SequenceItem, indent);
        }
    }

    // Returns whether the scalar ended the line itself.
    bool scalar(const json& value, YAMLRole role, int blockIndent, int column) {
        switch (value.type()) {
            case json::value_t::null: out += "null"; return false;
            case json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return false;
            case json::value_t::number_integer:
            case json::value_t::number_unsigned:
            case json::value_t::number_float:
                // Every number is written as a double, so 42 and 42.0 both give 42.
                out += numberText(value.get<double>());
                return false;
            case json::value_t::string:
                return appendYAMLText(out, value.get_ref<const std::string&>(), role, blockIndent, column);
            case json::value_t::object: out += "{}"; return false;
            case json::value_t::array: out += "[]"; return false;
            case json::value_t::binary:
            case json::value_t::discarded: break;
        }
        throw Error(std::string("cannot write a ") + value.type_name() + " value as YAML");
    }
};

}  // namespace

std::string toYAML(const nlohmann::json& value) {
    Writer writer;
    writer.node(value, Place::Document, 0);
    return std::move(writer.out);
}

}  // namespace veltrane::text
