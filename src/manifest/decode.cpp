#include <limits>

#include <nlohmann/json.hpp>

#include "core/error.hpp"
#include "json/reader_message.hpp"
#include "manifest/manifest.hpp"

namespace veltrane::manifest {
namespace {

using json = nlohmann::json;

bool sameKey(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

[[noreturn]] void typeError(const json& value, std::string_view field, std::string_view type) {
    throw Error("json: cannot unmarshal " + std::string(value.is_number() ? "number" : value.type_name()) + " into " +
                std::string(field) + " of type " + std::string(type));
}

void decodeText(const json& value, std::string_view field, std::string& target) {
    if (value.is_null()) return;
    if (!value.is_string()) typeError(value, field, "string");
    target = value.get<std::string>();
}

void decodeCount(const json& value, std::int64_t& target) {
    if (value.is_null()) return;
    // is_number_integer is true for unsigned values too, so the second test sends those to the
    // range check below. Without it 9223372036854775808 would be read as a signed value and turn
    // negative.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        target = value.get<std::int64_t>();
    } else if (value.is_number_unsigned() &&
               value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        target = static_cast<std::int64_t>(value.get<std::uint64_t>());
    } else {
        // Reached by a value held as floating point, by an integer above 2^63 - 1 and by values
        // that are not numbers.
        typeError(value, "operation_count", "int64");
    }
}

operationDefinition decodeRow(const json& value) {
    operationDefinition row;
    if (value.is_null()) return row;
    if (!value.is_object()) typeError(value, "operations", "operation");
    // Pairs a key with the member it fills; the key also names the field in a type error.
    const struct {
        std::string_view key;
        std::string operationDefinition::*field;
    } fields[] = {
        {"group", &operationDefinition::Group},
        {"command", &operationDefinition::Command},
        {"method", &operationDefinition::Method},
        {"path", &operationDefinition::Path},
        {"operation_id", &operationDefinition::OperationID},
        {"summary", &operationDefinition::Summary},
    };
    for (const auto& [key, member] : value.items()) {
        for (const auto& field : fields) {
            // The search goes on after a match and the object iterates in byte order of its keys,
            // so with both "Group" and "group" present the latter is applied last and wins unless
            // it is null.
            if (sameKey(key, field.key)) decodeText(member, field.key, row.*field.field);
        }
    }
    return row;
}

}  // namespace

operationsManifest decodeOperationsManifest(std::string_view text) {
    json document;
    try {
        document = json::parse(text);
    } catch (const json::exception& e) {
        throw Error(veltrane::json::readerMessage(e.what()));
    }
    operationsManifest manifest;
    if (document.is_null()) return manifest;
    if (!document.is_object()) typeError(document, "the manifest", "object");
    for (const auto& [key, value] : document.items()) {
        if (sameKey(key, "generated_from")) {
            decodeText(value, "generated_from", manifest.GeneratedFrom);
        } else if (sameKey(key, "operation_count")) {
            decodeCount(value, manifest.OperationCount);
        } else if (sameKey(key, "operations")) {
            manifest.Operations.clear();
            if (value.is_null()) continue;
            if (!value.is_array()) typeError(value, "operations", "list");
            manifest.Operations.reserve(value.size());
            for (const json& row : value) manifest.Operations.push_back(decodeRow(row));
        }
    }
    return manifest;
}

}  // namespace veltrane::manifest
