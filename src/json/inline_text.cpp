/*
 * Prints a decoded value on one line by recursing through objects and arrays straight into the
 * sink. Nothing is quoted or escaped, so the result is for reading and cannot in general be parsed
 * back.
 */
#include "json/inline_text.hpp"

#include "text/number_format.hpp"

namespace veltrane::json {

void writeInline(text::TextSink& out, Value value) {
    switch (value.kind()) {
        case Kind::Object: {
            out.write("map[");
            bool first = true;
            for (const Value::Member member : value.members()) {
                if (!first) out.put(' ');
                first = false;
                // A key or text that holds a space or a colon is not marked off in any way;
                // {"a":[1,null],"b":"x y"} comes out as map[a:[1 <nil>] b:x y].
                out.write(member.key);
                out.put(':');
                writeInline(out, member.value);
            }
            out.put(']');
            return;
        }
        case Kind::Array: {
            out.put('[');
            bool first = true;
            for (const Value element : value.elements()) {
                if (!first) out.put(' ');
                first = false;
                writeInline(out, element);
            }
            out.put(']');
            return;
        }
        case Kind::String: out.write(value.string()); return;
        case Kind::True: out.write("true"); return;
        case Kind::False: out.write("false"); return;
        case Kind::Number: text::writeFloat(out, value.number()); return;
        case Kind::Null: out.write("<nil>"); return;
    }
}

}  // namespace veltrane::json
