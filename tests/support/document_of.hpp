/*
 * Turns a nlohmann value into the program's document by walking it depth first and replaying each
 * value as a call on the document's builder. The walk keeps its own stack of open containers
 * instead of recursing, so nesting depth costs heap rather than call stack. For {"a":[1]} the
 * builder sees startObject, key a, startArray, number 1.0, endArray, endObject.
 */
#pragma once
// Tests write their values as nlohmann::json literals; the program holds them as documents.
#include <vector>

#include <nlohmann/json.hpp>

#include "json/document.hpp"

namespace veltrane::testing {

// value as a document, built value by value (integers become doubles; infinities and NaN stay).
inline json::Document documentOf(const nlohmann::json& value) {
    json::Document::Builder builder;
    struct Open {
        const nlohmann::json* container;
        nlohmann::json::const_iterator next;
    };
    // Innermost container last; each entry remembers the member to visit next, so the walk resumes
    // there once a nested container has closed.
    std::vector<Open> opened;
    const auto enter = [&](const nlohmann::json& v) {
        switch (v.type()) {
            case nlohmann::json::value_t::object:
                builder.startObject();
                opened.push_back({&v, v.cbegin()});
                return;
            case nlohmann::json::value_t::array:
                builder.startArray();
                opened.push_back({&v, v.cbegin()});
                return;
            case nlohmann::json::value_t::string: builder.string(v.get_ref<const std::string&>()); return;
            case nlohmann::json::value_t::boolean: builder.boolean(v.get<bool>()); return;
            case nlohmann::json::value_t::null: builder.null(); return;
            default: builder.number(v.get<double>()); return;
        }
    };
    enter(value);
    while (!opened.empty()) {
        Open& top = opened.back();
        if (top.next == top.container->cend()) {
            if (top.container->is_object()) {
                builder.endObject();
            } else {
                builder.endArray();
            }
            opened.pop_back();
            continue;
        }
        const nlohmann::json& member = *top.next;
        if (top.container->is_object()) builder.key(top.next.key());
        // Advance before entering: a nested container grows the stack, after which top may dangle.
        // member stays valid because it refers into value, not into the stack.
        ++top.next;
        enter(member);  // may move top
    }
    return builder.finish();
}

}  // namespace veltrane::testing
