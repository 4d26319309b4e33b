/*
 * Writes a JSON value as one line of text, walking it depth first into a single sink, with strings
 * unquoted and one space between entries. A value held as nlohmann::json is first turned into a
 * document, so both entry points share the same walk and list members in key order.
 */
#include "text/inline_format.hpp"

#include "text/number_format.hpp"

namespace veltrane::text {

void writeInlineText(TextSink& out, JSONValue value) {
    switch (value.kind()) {
        case JSONKind::Object: {
            out.write("map[");
            bool first = true;
            // Members come sorted by key with duplicates already dropped: {"b":[1,null],"a":"x"}
            // gives map[a:x b:[1 <nil>]].
            for (const JSONValue::Member member : value.members()) {
                if (!first) out.put(' ');
                first = false;
                out.write(member.key);
                out.put(':');
                writeInlineText(out, member.value);
            }
            out.put(']');
            return;
        }
        case JSONKind::Array: {
            out.put('[');
            bool first = true;
            for (const JSONValue element : value.elements()) {
                if (!first) out.put(' ');
                first = false;
                writeInlineText(out, element);
            }
            out.put(']');
            return;
        }
        case JSONKind::String: out.write(value.string()); return;
        case JSONKind::True: out.write("true"); return;
        case JSONKind::False: out.write("false"); return;
        case JSONKind::Number: writeFloat(out, value.number()); return;
        case JSONKind::Null: out.write("<nil>"); return;
    }
}

std::string inlineText(const nlohmann::json& value) {
    // Kept in a local for the whole walk, since the values handed out only point into it.
    const JSONDocument document = JSONDocument::fromValue(value);
    return collectText([&](TextSink& out) { writeInlineText(out, document.root()); });
}

}  // namespace veltrane::text
