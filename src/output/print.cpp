#include "output/print.hpp"

#include <ostream>

#include "core/error.hpp"
#include "text/inline_format.hpp"
#include "text/json_writer.hpp"
#include "text/quote.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"
#include "text/visible_controls.hpp"
#include "text/yaml_writer.hpp"

namespace veltrane::output {
namespace {

constexpr std::size_t kKeyWidth = 24;

// Where the printed text goes. JSON and YAML escape C0 controls themselves but JSON keeps DEL and
// C1 controls as they are, so every view of an answer passes through the same filter.
struct Output {
    std::ostream& stream;
    bool terminal;

    // Text that holds what the answer said.
    void write(const std::string& text) const { text::writeShown(stream, text, terminal); }
};

// Encodes the whole value first, so that a failure prints nothing.
void printEncoded(const Output& out, std::string (*encode)(const nlohmann::json&), const nlohmann::json& value,
                  std::string_view failure) {
    std::string text;
    try {
        text = encode(value);
    } catch (const Error& e) {
        throw Error::wrap(failure, e);
    }
    out.write(text);
    out.stream << '\n';  // no append: that could copy the whole text once more
}

void printJSON(const Output& out, const nlohmann::json& value) {
    printEncoded(out, text::toIndentedJSON, value, "marshal json output");
}

// The document ends with a line break already, so the output ends with an empty line.
void printYAML(const Output& out, const nlohmann::json& value) {
    printEncoded(out, text::toYAML, value, "marshal yaml output");
}

// One line per member, keys in byte order and padded to 24 characters: "id" then 22 blanks.
void printMap(const Output& out, const nlohmann::json& object) {
    std::string text;
    for (const auto& [key, value] : object.items()) {
        text += key;
        const std::size_t characters = text::runeCount(key);
        if (characters < kKeyWidth) text.append(kKeyWidth - characters, ' ');
        text.push_back(' ');
        text::appendInlineText(text, value);
        text.push_back('\n');
    }
    out.write(text);
}

// Numbered blocks "[1]", "[2]", ... each followed by an empty line.
void printSlice(const Output& out, const nlohmann::json& array) {
    if (array.empty()) {
        out.stream << "No records found.\n";
        return;
    }
    std::size_t number = 0;
    for (const nlohmann::json& element : array) {
        out.stream << '[' << ++number << "]\n";
        if (element.is_object()) {
            printMap(out, element);
        } else {
            std::string row;
            try {
                row = text::toJSON(element);
            } catch (const Error& e) {
                throw Error::wrap("marshal list row", e);
            }
            out.write(row);
            out.stream << '\n';
        }
        out.stream << '\n';
    }
}

void printTable(const Output& out, const nlohmann::json& value) {
    if (value.is_object()) return printMap(out, value);
    if (value.is_array()) return printSlice(out, value);
    printJSON(out, value);
}

}  // namespace

void Print(std::ostream& stream, const nlohmann::json& value, std::string_view format, bool outIsTerminal) {
    const Output out{stream, outIsTerminal};
    const std::string name = text::toLower(format);
    if (name == "json") return printJSON(out, value);
    if (name == "yaml") return printYAML(out, value);
    if (name == "table") return printTable(out, value);
    throw Error("unsupported output format " + text::quote(format));
}

}  // namespace veltrane::output
