// JSON as the program writes it: strings escaped as Go escapes them, compact and indented.
#include "json/write.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "core/error.hpp"
#include "document_of.hpp"
#include "json/read.hpp"
#include "json_text.hpp"

namespace veltrane::json {
namespace {

using Literal = nlohmann::json;
using testing::compact;

// Checks the writer at two levels: appendString on single strings, then whole documents in compact
// and indented layout. Documents come from read, except for one holding a number that JSON text
// cannot express.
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
        appendString(out, c.input);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(JSONWriter, CompactAndIndented) {
    // The keys are given as b, a, B and come out as B, a, b, in byte order.
    const Document value = read(R"({"b": [1, 2.5, {"x": null}], "a": {"n": true, "e": {}, "l": []}, "B": "t"})");
    EXPECT_EQ(compact(value), R"({"B":"t","a":{"e":{},"l":[],"n":true},"b":[1,2.5,{"x":null}]})");
    const auto indented = [](const Document& document) {
        return text::collectText([&](text::TextSink& out) { write(out, document.root(), Layout::Indented); });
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
    EXPECT_EQ(indented(read("{}")), "{}");
    EXPECT_EQ(indented(read("[]")), "[]");
    EXPECT_EQ(indented(read(R"("x<y")")), R"("x\u003cy")");
    // Plain digits hold down to 0.000001; 1e-7 and 1e21 take an exponent, with no zero padding.
    EXPECT_EQ(compact(read("[1500000, 1e21, 1e-7, 0.000001, -0.5]")), "[1500000,1e+21,1e-7,0.000001,-0.5]");
    // read refuses numbers that overflow, so infinity has to come in through a literal.
    EXPECT_THROW(compact(testing::documentOf(Literal(std::numeric_limits<double>::infinity()))), Error);
}

}  // namespace
}  // namespace veltrane::json
