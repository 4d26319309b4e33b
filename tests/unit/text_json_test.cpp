// JSON reading and writing, and the inline form of decoded values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/error.hpp"
#include "text/inline_format.hpp"
#include "text/json_parse.hpp"
#include "text/json_writer.hpp"

namespace veltrane::text {
namespace {

using nlohmann::json;

TEST(JSONWriter, EscapesLikeGo) {
    const struct {
        std::string input;
        std::string expected;
    } cases[] = {
        {"plain text", R"("plain text")"},
        {"q\"b\\s/", R"("q\"b\\s/")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string("\x00\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},
        {"<b>&amp;", R"("\u003cb\u003e\u0026amp;")"},
        {"\u2028\u2029", R"("\u2028\u2029")"},
        {"h\u00e9 \u4e16 \U0001F600", "\"h\u00e9 \u4e16 \U0001F600\""},
        {"a\xff"
         "b\xc3",
         R"("a\ufffdb\ufffd")"},
        {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},
    };
    for (const auto& c : cases) {
        std::string out;
        appendJSONString(out, c.input);
        EXPECT_EQ(out, c.expected);
    }
}

// The library keeps object keys sorted by byte value, which puts "B" before "a" whatever their
// order in the input.
TEST(JSONWriter, CompactAndIndented) {
    const json value = parseJSON(R"({"b": [1, 2.5, {"x": null}], "a": {"n": true, "e": {}, "l": []}, "B": "t"})");
    EXPECT_EQ(toJSON(value), R"({"B":"t","a":{"e":{},"l":[],"n":true},"b":[1,2.5,{"x":null}]})");
    // The document stays in a local so that it is alive while the callback writes from its root
    // into the sink; collectText returns the gathered text.
    const auto indented = [](const json& v) {
        const JSONDocument document = JSONDocument::fromValue(v);
        return collectText([&](TextSink& out) { writeJSON(out, document.root(), JSONLayout::Indented); });
    };
    EXPECT_EQ(indented(value),
              "{\n"
              "  \"B\": \"t\",\n"
              "  \"a\": {\n"
              "    \"e\": {},\n"
              "    \"l\": [],\n"
              "    \"n\": true\n"
              "  },\n"
              "  \"b\": [\n"
              "    1,\n"
              "    2.5,\n"
              "    {\n"
              "      \"x\": null\n"
              "    }\n"
              "  ]\n"
              "}");
    // Empty containers stay closed on one line even in the indented layout.
    EXPECT_EQ(indented(json::object()), "{}");
    EXPECT_EQ(indented(json::array()), "[]");
    EXPECT_EQ(indented(json("x<y")), R"("x\u003cy")");
    // Plain digits are kept for 1500000 and 0.000001; 1e21 and 1e-7 take an exponent.
    EXPECT_EQ(toJSON(parseJSON("[1500000, 1e21, 1e-7, 0.000001, -0.5]")), "[1500000,1e+21,1e-7,0.000001,-0.5]");
    // JSON has no notation for infinity, so the writer must throw instead of producing unreadable
    // output.
    EXPECT_THROW(toJSON(json(std::numeric_limits<double>::infinity())), Error);
}

// This form is for display and cannot be parsed back: strings lose their quotes at every depth, so
// a string "true" and the boolean look the same. Unlike the JSON writer, it switches to an
// exponent at 1000000.
TEST(InlineFormat, GoDefaultForm) {
    const struct {
        std::string json;
        std::string expected;
    } cases[] = {
        {R"("text with \"quotes\" <b>")", "text with \"quotes\" <b>"},
        {"null", "<nil>"},
        {"true", "true"},
        {"999999", "999999"},
        {"1000000", "1e+06"},
        {"1234567", "1.234567e+06"},
        {"0.0001", "0.0001"},
        {"0.00001", "1e-05"},
        {"{}", "map[]"},
        {"[]", "[]"},
        {R"({"theme": "dark"})", "map[theme:dark]"},
        {R"({"b": [1, "two", null], "a": {"z": 1.5, "Y": false}})", "map[a:map[Y:false z:1.5] b:[1 two <nil>]]"},
        {R"(["a", "b"])", "[a b]"},
    };
    for (const auto& c : cases) EXPECT_EQ(inlineText(parseJSON(c.json)), c.expected) << c.json;
}

// The library would by default store 7 and -3 as integers, so the type is checked as well as the
// value. 9007199254740993 is 2^53 + 1, halfway between two doubles, and becomes 2^53; 2^64 - 1
// becomes 2^64.
TEST(JSONParse, NumbersAreDoubles) {
    const json value =
        parseJSON(R"([7, -3, 9007199254740993, 18446744073709551615, 123456789012345678901234567890, 0.5])");
    for (const json& n : value) EXPECT_TRUE(n.is_number_float()) << n.dump();
    EXPECT_EQ(value[0].get<double>(), 7.0);
    EXPECT_EQ(value[1].get<double>(), -3.0);
    EXPECT_EQ(value[2].get<double>(), 9007199254740992.0);  // rounds to the nearest double
    EXPECT_EQ(value[3].get<double>(), 18446744073709551616.0);
    EXPECT_EQ(value[4].get<double>(), 1.2345678901234568e29);
    EXPECT_TRUE(parseJSON(R"({"a": {"b": [1]}})")["a"]["b"][0].is_number_float());
}

TEST(JSONParse, FirstValueIgnoresWhatFollows) {
    EXPECT_EQ(parseFirstJSON(R"({"access_token": "t"} trailing text)"), (json{{"access_token", "t"}}));
    EXPECT_EQ(parseFirstJSON("[1] [2]"), json::array({1.0}));
    // Equality in the library treats 1 and 1.0 as the same, so the comparison above cannot show
    // the type and it is asked for here.
    EXPECT_TRUE(parseFirstJSON("7 x").is_number_float());
    for (const char* bad : {"", "  ", "<html>", "{\"a\":"}) EXPECT_THROW(parseFirstJSON(bad), Error) << bad;
}

TEST(JSONParse, RejectsWhatIsNotOneValue) {
    EXPECT_EQ(parseJSON("  [1]\n"), json::array({1.0}));
    // Beyond broken syntax, the list covers a string that is not UTF-8 and 1e400, which is too
    // large for a double.
    for (const char* bad : {"", "   ", "[1] x", "{", "nul", "\"a\xff\"", "[1,]", "1e400"}) {
        EXPECT_THROW(parseJSON(bad), Error) << bad;
    }
    // One level past the limit must fail; exactly kMaxJSONDepth levels, tried further down, must
    // pass through both the parser and the writer.
    const std::string deep = std::string(kMaxJSONDepth + 1, '[') + std::string(kMaxJSONDepth + 1, ']');
    try {
        parseJSON(deep);
        FAIL() << "deep nesting accepted";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "exceeded max depth");
    }
    const std::string allowed = std::string(kMaxJSONDepth, '[') + std::string(kMaxJSONDepth, ']');
    EXPECT_NO_THROW(toJSON(parseJSON(allowed)));
    try {
        parseJSON("{\"a\" 1}");
        FAIL();
    } catch (const Error& e) {
        // Searching from position 0 makes rfind a prefix test, leaving the rest of the message
        // free. Columns count from 1, so the stray 1 in {"a" 1} is at column 6.
        EXPECT_EQ(std::string(e.message()).rfind("parse error at line 1, column 6", 0), 0u) << e.message();
    }
}

}  // namespace
}  // namespace veltrane::text
