/*
 * Serialises a decoded value by recursion into a sink. The public write turns the layout into an
 * indent that the inner overload passes down, and keys and texts alike go through writeString,
 * which copies plain runs whole and escapes what interrupts them. toText and appendString run the
 * same code into a string.
 */
#include "json/write.hpp"

#include <cmath>

#include "core/error.hpp"
#include "text/hex.hpp"
#include "text/number_format.hpp"
#include "text/plain_run.hpp"
#include "text/utf8.hpp"

namespace veltrane::json {
namespace {

void writeNumber(text::TextSink& out, double value) {
    // JSON has no spelling for NaN or infinity.
    if (!std::isfinite(value)) throw Error("json: unsupported value: " + text::formatFloat(value));
    text::writeJSONNumber(out, value);
}

// indent < 0: compact; otherwise the blanks before the current line's content.
void write(text::TextSink& out, Value value, int indent) {
    const auto newline = [&](int level) {
        out.put('\n');
        out.fill(static_cast<std::size_t>(level), ' ');
    };
    switch (value.kind()) {
        case Kind::Object: {
            if (value.empty()) {
                out.write("{}");
                return;
            }
            out.put('{');
            bool first = true;
            for (const Value::Member member : value.members()) {
                if (!first) out.put(',');
                first = false;
                if (indent >= 0) newline(indent + 2);
                writeString(out, member.key);
                out.write(indent >= 0 ? ": " : ":");
                // Compact has to stay -1 on the way down: -1 + 2 would be 1, which counts as
                // indented.
                write(out, member.value, indent >= 0 ? indent + 2 : -1);
            }
            // Puts the closing brace under the start of the line that opened the object. Empty
            // objects have returned above, so they stay on one line.
            if (indent >= 0) newline(indent);
            out.put('}');
            return;
        }
        case Kind::Array: {
            if (value.empty()) {
                out.write("[]");
                return;
            }
            out.put('[');
            bool first = true;
            for (const Value element : value.elements()) {
                if (!first) out.put(',');
                first = false;
                if (indent >= 0) newline(indent + 2);
                write(out, element, indent >= 0 ? indent + 2 : -1);
            }
            if (indent >= 0) newline(indent);
            out.put(']');
            return;
        }
        case Kind::String: writeString(out, value.string()); return;
        case Kind::True: out.write("true"); return;
        case Kind::False: out.write("false"); return;
        case Kind::Number: writeNumber(out, value.number()); return;
        case Kind::Null: out.write("null"); return;
    }
}

}  // namespace

// Indented starts at 0, so the outermost members get two blanks and the last bracket none.
void write(text::TextSink& out, Value value, Layout layout) { write(out, value, layout == Layout::Indented ? 0 : -1); }

void writeString(text::TextSink& out, std::string_view s) {
    out.put('"');
    const char* p = s.data();
    const char* const end = p + s.size();
    while (p != end) {
        const char* stop = text::plainRunEnd<'"', '\\', '<', '>', '&'>(p, end);
        out.write(std::string_view(p, static_cast<std::size_t>(stop - p)));
        // p must not be read at end, where a text that finishes with a plain run arrives.
        if (stop == end) break;
        p = stop;
        const auto b = static_cast<unsigned char>(*p);
        if (b < 0x80) {
            switch (b) {
                case '"': out.write("\\\""); break;
                case '\\': out.write("\\\\"); break;
                case '\b': out.write("\\b"); break;
                case '\f': out.write("\\f"); break;
                case '\n': out.write("\\n"); break;
                case '\r': out.write("\\r"); break;
                case '\t': out.write("\\t"); break;
                default: {
                    const char escaped[] = {
                        '\\', 'u', '0', '0', text::kLowerHexDigits[b >> 4], text::kLowerHexDigits[b & 0xF]};
                    out.write(std::string_view(escaped, sizeof escaped));
                }
            }
            ++p;
            continue;
        }
        const text::DecodedRune d = text::decodeRune(std::string_view(p, static_cast<std::size_t>(end - p)));
        // The width tells a broken byte from a genuine U+FFFD, which takes three bytes and is
        // copied as it stands. Only the one byte is replaced, and decoding resumes at the next.
        if (d.width == 1 && d.rune == text::kRuneError) {
            out.write("\\ufffd");
        } else if (d.rune == 0x2028 || d.rune == 0x2029) {
            out.write(d.rune == 0x2028 ? "\\u2028" : "\\u2029");
        } else {
            out.write(std::string_view(p, d.width));
        }
        p += d.width;
    }
    out.put('"');
}

void appendString(std::string& out, std::string_view s) {
    text::TextSink sink(out);
    writeString(sink, s);
}

std::string toText(Value value) {
    return text::collectText([&](text::TextSink& out) { write(out, value, Layout::Compact); });
}

}  // namespace veltrane::json
