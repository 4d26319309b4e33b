#include "output/print.hpp"

#include <ostream>

#include "core/error.hpp"
#include "json/inline_text.hpp"
#include "json/write.hpp"
#include "text/quote.hpp"
#include "text/text_sink.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"
#include "text/visible_controls.hpp"
#include "yaml/write.hpp"

namespace veltrane::output {
namespace {

using json::Value;
using text::TextSink;

constexpr std::size_t kKeyWidth = 24;

// Writes value as JSON and a line break. A number that JSON cannot hold fails, wrapped in
// context, before any of value is written.
void writeJSONWhole(TextSink& out, const json::Document& answer, Value value, json::Layout layout,
                    std::string_view context) {
    try {
        if (answer.hasNonFiniteNumber()) {
            TextSink nowhere([](std::string_view) {});
            json::write(nowhere, value, layout);
        }
        json::write(out, value, layout);
    } catch (const Error& e) {
        throw Error::wrap(context, e);
    }
    out.put('\n');
}

void printJSON(TextSink& out, const json::Document& answer, Value value) {
    writeJSONWhole(out, answer, value, json::Layout::Indented, "marshal json output");
}

// One line per member, keys in byte order and padded to 24 characters: "id" then 22 blanks.
void printMap(TextSink& out, Value object) {
    for (const Value::Member member : object.members()) {
        out.write(member.key);
        const std::size_t characters = text::runeCount(member.key);
        if (characters < kKeyWidth) out.fill(kKeyWidth - characters, ' ');
        out.put(' ');
        json::writeInline(out, member.value);
        out.put('\n');
    }
}

// Numbered blocks "[1]", "[2]", ... each followed by an empty line. A row that JSON cannot hold
// fails after the rows before it.
void printSlice(TextSink& out, const json::Document& answer, Value array) {
    if (array.empty()) {
        out.write("No records found.\n");
        return;
    }
    std::size_t number = 0;
    for (const Value element : array.elements()) {
        out.put('[');
        out.write(std::to_string(++number));
        out.write("]\n");
        if (element.isObject()) {
            printMap(out, element);
        } else {
            writeJSONWhole(out, answer, element, json::Layout::Compact, "marshal list row");
        }
        out.put('\n');
    }
}

void printTable(TextSink& out, const json::Document& answer) {
    const Value value = answer.root();
    if (value.isObject()) return printMap(out, value);
    if (value.isArray()) return printSlice(out, answer, value);
    printJSON(out, answer, value);
}

// The document ends with a line break already, so the output ends with an empty line.
void printYAML(TextSink& out, const json::Document& answer) {
    yaml::write(out, answer.root());
    out.put('\n');
}

void printJSONView(TextSink& out, const json::Document& answer) { printJSON(out, answer, answer.root()); }

}  // namespace

Format parseFormat(std::string_view name) {
    const std::string lowered = text::toLower(name);
    if (lowered == "table") return Format::Table;
    if (lowered == "json") return Format::JSON;
    if (lowered == "yaml") return Format::YAML;
    throw Error("unsupported output format " + text::quote(name));
}

void Print(const console::Streams& streams, const json::Document& answer, Format format) {
    void (*const print)(TextSink&, const json::Document&) = format == Format::JSON   ? printJSONView
                                                            : format == Format::YAML ? printYAML
                                                                                     : printTable;
    // JSON and YAML escape C0 controls themselves but JSON keeps DEL and C1 controls as they
    // are, so every view passes through the same filter.
    text::ShownStream shown = streams.shownStream();
    TextSink out([&shown](std::string_view piece) { shown.write(piece); });
    try {
        print(out, answer);
    } catch (const Error&) {
        out.flush();  // what came before the failure
        shown.finish();
        throw;
    }
    out.flush();
    shown.finish();
}

}  // namespace veltrane::output
