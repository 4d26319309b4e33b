// The three views of a decoded answer, compared whole.
#include "output/print.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/error.hpp"
#include "document_of.hpp"
#include "error_of.hpp"
#include "json/document.hpp"
#include "text/text_sink.hpp"
#include "text/visible_controls.hpp"

namespace veltrane::output {
namespace {

// Turns a decode without a result into an Error that quotes the text, so a mistyped case fails
// with its own input in the message.
json::Document decoded(std::string_view json) {
    std::string body(json);
    std::optional<json::Document> document = json::Document::decode(body);
    if (!document) throw Error("not JSON: " + std::string(json));
    // Moves the document out of the optional; returning *document would ask for a copy.
    return std::move(*document);
}

// Print on string streams, out counting as a terminal or not.
void print(std::ostream& out, const json::Document& value, Format format, bool terminal) {
    // Both streams share one buffer, so text sent to either ends up in the compared output.
    console::Streams streams(out, out);
    // Only the first stream can count as a terminal here; the second is always marked as not one.
    streams.setTerminals(terminal, false);
    Print(streams, value, format);
}

// The piped form: no terminal, so control characters go out as the view wrote them.
std::string render(const json::Document& value, std::string_view format) {
    std::ostringstream out;
    print(out, value, parseFormat(format), false);
    return out.str();
}

std::string renderJSON(std::string_view json, std::string_view format) { return render(decoded(json), format); }

// The second post has its members out of order, so the expected texts show each view sorting them
// by name.
const char* const kPosts = R"([{"id": 7, "title": "Hello"}, {"title": "Bye", "id": 8, "tags": ["a", "b"]}])";

// The table gives each list entry a numbered heading and a blank line after it, and writes a
// nested list as [a b]. The YAML view ends in an extra empty line, which the JSON view does not
// have.
TEST(Print, TwoPostsInEveryFormat) {
    EXPECT_EQ(renderJSON(kPosts, "table"),
              "[1]\n"
              "id                       7\n"
              "title                    Hello\n"
              "\n"
              "[2]\n"
              "id                       8\n"
              "tags                     [a b]\n"
              "title                    Bye\n"
              "\n");
    EXPECT_EQ(renderJSON(kPosts, "json"),
              "[\n"
              "  {\n"
              "    \"id\": 7,\n"
              "    \"title\": \"Hello\"\n"
              "  },\n"
              "  {\n"
              "    \"id\": 8,\n"
              "    \"tags\": [\n"
              "      \"a\",\n"
              "      \"b\"\n"
              "    ],\n"
              "    \"title\": \"Bye\"\n"
              "  }\n"
              "]\n");
    EXPECT_EQ(renderJSON(kPosts, "yaml"),
              "- id: 7\n"
              "  title: Hello\n"
              "- id: 8\n"
              "  tags:\n"
              "    - a\n"
              "    - b\n"
              "  title: Bye\n"
              "\n");
}

TEST(Print, Examples) {
    // In the table, a member's text is written raw, but a value that is not an object, alone or as
    // a list entry, is written as compact JSON: "ok" keeps its quotes and "<t>" gets its escapes.
    // An empty object writes no lines of its own, so as a list entry it leaves only its heading.
    // The number 1500000 shows as 1.5e+06 in table and YAML, yet in full in JSON.
    const struct {
        std::string json;
        std::string format;
        std::string expected;
    } cases[] = {
        {"{}", "table", ""},
        {"{}", "json", "{}\n"},
        {"{}", "yaml", "{}\n\n"},
        {"[]", "table", "No records found.\n"},
        {"[]", "json", "[]\n"},
        {"[]", "yaml", "[]\n\n"},
        {R"({"abcdefghijklmnopqrstuvwxyz1234": 1, "abc": "x"})", "table",
         "abc                      x\nabcdefghijklmnopqrstuvwxyz1234 1\n"},
        {R"({"total": 1500000})", "table", "total                    1.5e+06\n"},
        {R"({"total": 1500000})", "json", "{\n  \"total\": 1500000\n}\n"},
        {R"({"total": 1500000})", "yaml", "total: 1.5e+06\n\n"},
        {R"({"settings": {"theme": "dark"}, "Z": null, "n": [1, {"a": true}]})", "table",
         "Z                        <nil>\nn                        [1 map[a:true]]\nsettings                 "
         "map[theme:dark]\n"},
        {R"("ok")", "table", "\"ok\"\n"},
        {"null", "table", "null\n"},
        {"2.5", "table", "2.5\n"},
        {R"({"html": "<b>"})", "json", "{\n  \"html\": \"\\u003cb\\u003e\"\n}\n"},
        {R"({"html": "<b>"})", "table", "html                     <b>\n"},
        {"[1, 2]", "table", "[1]\n1\n\n[2]\n2\n\n"},
        {R"([["a", "b"], "<t>", null, {}])", "table",
         "[1]\n[\"a\",\"b\"]\n\n[2]\n\"\\u003ct\\u003e\"\n\n[3]\nnull\n\n[4]\n\n"},
        {R"({"\u65e5\u672c": 1, "\u00e9t\u00e9": 2})", "table",
         "\u00e9t\u00e9                      2\n\u65e5\u672c                       1\n"},
        {R"({"a": 1})", "JSON", "{\n  \"a\": 1\n}\n"},
        {R"({"a": 1})", "Table", "a                        1\n"},
        {R"({"a": 1})", "yAmL", "a: 1\n\n"},
        // The empty line that ends the YAML view stays apart from a last text's final line breaks.
        {R"({"k": "a\n\n"})", "yaml", "k: \"a\\n\\n\"\n\n"},
        {R"({"k": "a\n"})", "yaml", "k: |\n    a\n\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(renderJSON(c.json, c.format), c.expected) << c.json << " as " << c.format;
}

// An answer's -0 is the double -0.0, like -0.0 and -0e0, and every view keeps its sign.
TEST(Print, NegativeZeroKeepsItsSign) {
    // An integer has no negative zero, so reading -0 as one would lose the sign. The plain 0 among
    // the list's entries shows that the sign comes from the input and is not added to each zero.
    const struct {
        std::string json, table, indented, yaml;
    } cases[] = {
        {"-0", "-0\n", "-0\n", "-0\n\n"},
        {"[-0, 0, -0.0, -0e0]", "[1]\n-0\n\n[2]\n0\n\n[3]\n-0\n\n[4]\n-0\n\n", "[\n  -0,\n  0,\n  -0,\n  -0\n]\n",
         "- -0\n- 0\n- -0\n- -0\n\n"},
        {R"({"k": -0, "l": [-0], "m": {"p": -0}})",
         "k                        -0\nl                        [-0]\nm                        map[p:-0]\n",
         "{\n  \"k\": -0,\n  \"l\": [\n    -0\n  ],\n  \"m\": {\n    \"p\": -0\n  }\n}\n",
         "k: -0\nl:\n    - -0\nm:\n    p: -0\n\n"},
        {R"([{"k": -0}, [-0]])", "[1]\nk                        -0\n\n[2]\n[-0]\n\n",
         "[\n  {\n    \"k\": -0\n  },\n  [\n    -0\n  ]\n]\n", "- k: -0\n- - -0\n\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(renderJSON(c.json, "table"), c.table) << c.json;
        EXPECT_EQ(renderJSON(c.json, "json"), c.indented) << c.json;
        EXPECT_EQ(renderJSON(c.json, "yaml"), c.yaml) << c.json;
    }
}

// On a terminal every view shows the answer's control characters instead of sending them; JSON
// and YAML escape C0 controls themselves, JSON keeps DEL and C1 controls.
TEST(Print, ControlCharactersOnATerminal) {
    // Covers ESC, BEL and CR from C0, then DEL, then two C1 controls, placed in a name, in values
    // and in a bare list entry, since the table writes these along different paths.
    const char* const answer = R"([{"t\u001b[1m": "\u001b]0;pwned\u0007A\rB", "u": "\u007f\u0085"}, "\u009b"])";
    const struct {
        std::string format, piped, terminal;
    } cases[] = {
        {"table",
         "[1]\n"
         "t\x1b[1m                    \x1b]0;pwned\x07"
         "A\rB\n"
         "u                        \x7f\u0085\n"
         "\n"
         "[2]\n"
         "\"\u009b\"\n"
         "\n",
         "[1]\n"
         "t^[[1m                    ^[]0;pwned^GA^MB\n"
         "u                        ^?\\u0085\n"
         "\n"
         "[2]\n"
         "\"\\u009b\"\n"
         "\n"},
        {"json",
         "[\n  {\n    \"t\\u001b[1m\": \"\\u001b]0;pwned\\u0007A\\rB\",\n    \"u\": \"\x7f\u0085\"\n  },\n"
         "  \"\u009b\"\n]\n",
         "[\n  {\n    \"t\\u001b[1m\": \"\\u001b]0;pwned\\u0007A\\rB\",\n    \"u\": \"^?\\u0085\"\n  },\n"
         "  \"\\u009b\"\n]\n"},
        {"yaml", "- \"t\\e[1m\": \"\\e]0;pwned\\aA\\rB\"\n  u: \"\\x7F\\x85\"\n- \"\\x9B\"\n\n",
         "- \"t\\e[1m\": \"\\e]0;pwned\\aA\\rB\"\n  u: \"\\x7F\\x85\"\n- \"\\x9B\"\n\n"},
    };
    for (const auto& c : cases) {
        for (const bool terminal : {false, true}) {
            std::ostringstream out;
            print(out, decoded(answer), parseFormat(c.format), terminal);
            // The YAML texts are equal in both modes, as that view has already escaped these
            // characters itself.
            EXPECT_EQ(out.str(), terminal ? c.terminal : c.piped) << c.format << (terminal ? " on a terminal" : "");
        }
    }
}

// An answer whose text is many times the size of the buffer it goes out through.
TEST(Print, LongOutputOnATerminalShowsAsTheWholeWould) {
    // The characters take one to four bytes and the row numbers grow from one digit to four, so
    // the ends of the buffer fall at varying places, also inside a character. The double braces
    // make each row an object with one member.
    nlohmann::json rows = nlohmann::json::array();
    for (int i = 0; i < 6000; ++i) rows.push_back({{"t\u00e9", "\u20ac\u0085\x1b[1m\U0001F600 " + std::to_string(i)}});
    const json::Document answer = testing::documentOf(rows);
    for (const std::string format : {"table", "json", "yaml"}) {
        const std::string piped = render(answer, format);
        // Guards the test itself: with less text than this, the output might not go through the
        // buffer in several pieces.
        ASSERT_GT(piped.size(), 3 * text::TextSink::kBufferSize) << format;
        std::ostringstream out;
        print(out, answer, parseFormat(format), true);
        // The expected text is converted in one go, so a character or control split between two
        // pieces would show as a difference.
        EXPECT_EQ(out.str(), text::visibleControls(piped)) << format;
    }
}

TEST(Print, FormatNamesInAnyCaseAndNothingElse) {
    EXPECT_EQ(parseFormat("JSON"), Format::JSON);
    EXPECT_EQ(parseFormat("Table"), Format::Table);
    EXPECT_EQ(parseFormat("yAmL"), Format::YAML);
    // Letter case is the only freedom: surrounding spaces are not trimmed, and a longer word such
    // as "tables" does not match by its start.
    for (const std::string format : {"xml", "", " json", "json ", "tables"}) {
        EXPECT_EQ(testing::errorOf([&] { parseFormat(format); }), "unsupported output format \"" + format + "\"");
    }
}

TEST(Print, EncodingFailuresAreWrapped) {
    // JSON has no notation for infinity, so these documents are built from values and not decoded
    // from text.
    const double inf = std::numeric_limits<double>::infinity();
    const nlohmann::json list = {1.0, inf};
    std::ostringstream out;
    try {
        print(out, testing::documentOf(list), Format::Table, false);
        // Reached only if nothing was thrown. It returns from the test, so the second half does
        // not run after a failure here.
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "marshal list row: json: unsupported value: +Inf");
    }
    // The heading "[2]" goes out before its value is encoded, which is why it stands without a
    // row.
    EXPECT_EQ(out.str(), "[1]\n1\n\n[2]\n");  // rows before the failure stay printed
    try {
        print(out, testing::documentOf(nlohmann::json{{"a", inf}}), Format::JSON, false);
        FAIL();
    } catch (const Error& e) {
        // The prefix names the step that failed, a list row above and the whole JSON output here;
        // the rest of the message is the same.
        EXPECT_EQ(e.message(), "marshal json output: json: unsupported value: +Inf");
    }
}

}  // namespace
}  // namespace veltrane::output
