#include "output/print.hpp"

#include <ostream>

#include "core/error.hpp"
#include "text/inline_format.hpp"
#include "text/json_writer.hpp"
#include "text/quote.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"
#include "text/yaml_writer.hpp"

namespace veltrane::output {
namespace {

constexpr std::size_t kKeyWidth = 24;

// Encodes the whole value first, so that a failure prints nothing.
void printEncoded(std::ostream& out, std::string (*encode)(const nlohmann::json&), const nlohmann::json& value,
                  std::string_view failure) {
    std::string text;
    try {
        text = encode(value);
    } catch (const Error& e) {
        throw Error::wrap(failure, e);
    }
    out << text << '\n';  // no append: that could copy the whole text once more
}

void printJSON(std::ostream& out, const nlohmann::json& value) {
    printEncoded(out, text::toIndentedJSON, value, "marshal json output");
}

// The document ends with a line break already, so the output ends with an empty line.
void printYAML(std::ostream& out, const nlohmann::json& value) {
    printEncoded(out, text::toYAML, value, "marshal yaml output");
}

// One line per member, keys in byte order and padded to 24 characters: "id" then 22 blanks.
void printMap(std::ostream& out, const nlohmann::json& object) {
    std::string text;
    for (const auto& [key, value] : object.items()) {
        text += key;
        const std::size_t characters = text::runeCount(key);
        if (characters < kKeyWidth) text.append(kKeyWidth - characters, ' ');
        text.push_back(' ');
        text::appendInlineText(text, value);
        text.push_back('\n');
    }
    out << text;
}

// Numbered blocks "[1]", "[2]", ... each followed by an empty line.
void printSlice(std::ostream& out, const nlohmann::json& array) {
    if (array.empty()) {
        out << "No records found.\n";
        return;
    }
    std::size_t number = 0;
    for (const nlohmann::json& element : array) {
        out << '[' << ++number << "]\n";
        if (element.is_object()) {
            printMap(out, element);
        } else {
            std::string row;
            try {
                row = text::toJSON(element);
            } catch (const Error& e) {
                throw Error::wrap("marshal list row", e);
            }
            out << row << '\n';
        }
        out << '\n';
    }
}

void printTable(std::ostream& out, const nlohmann::json& value) {
    if (value.is_object()) return printMap(out, value);
    if (value.is_array()) return printSlice(out, value);
    printJSON(out, value);
}

}  // namespace

void Print(std::ostream& out, const nlohmann::json& value, std::string_view format) {
    const std::string name = text::toLower(format);
    if (name == "json") return printJSON(out, value);
    if (name == "yaml") return printYAML(out, value);
    if (name == "table") return printTable(out, value);
    throw Error("unsupported output format " + text::quote(format));
}

}  // namespace veltrane::output
