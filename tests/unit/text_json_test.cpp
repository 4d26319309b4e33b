// JSON reading and writing, and the inline form of decoded values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/error.hpp"
#include "document_of.hpp"
#include "json/inline_text.hpp"
#include "json/read.hpp"
#include "json/write.hpp"

namespace veltrane::json {
namespace {

using Literal = nlohmann::json;

std::string compact(const Document& document) { return toText(document.root()); }

std::string inlineText(const Document& document) {
    return text::collectText([&](text::TextSink& out) { writeInline(out, document.root()); });
}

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
    // Keys are written in byte order whatever the input order: B (0x42) comes before a (0x61),
    // then b.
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
    // 1500000 and 0.000001 keep plain digits, while 1e21 and 1e-7 take an exponent without a
    // padding zero.
    EXPECT_EQ(compact(read("[1500000, 1e21, 1e-7, 0.000001, -0.5]")), "[1500000,1e+21,1e-7,0.000001,-0.5]");
    // JSON text cannot spell infinity, so the document is built from a literal; writing it must
    // throw.
    EXPECT_THROW(compact(testing::documentOf(Literal(std::numeric_limits<double>::infinity()))), Error);
}

TEST(InlineFormat, GoDefaultForm) {
    // Strings go in without quotes or escapes, and numbers switch to an exponent at 1000000, where
    // the JSON writer still uses plain digits for 1500000.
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
    for (const auto& c : cases) EXPECT_EQ(inlineText(read(c.json)), c.expected) << c.json;
}

TEST(JSONRead, NumbersAreDoubles) {
    // 9007199254740993 is 2^53 + 1, halfway between two doubles, and goes to the even one, 2^53;
    // 18446744073709551615 is 2^64 - 1 and becomes 2^64.
    const Document value =
        read(R"([7, -3, 9007199254740993, 18446744073709551615, 123456789012345678901234567890, 0.5, -0, 1e5])");
    std::vector<double> numbers;
    for (const Value n : value.root().elements()) {
        ASSERT_EQ(n.kind(), Kind::Number);
        numbers.push_back(n.number());
    }
    EXPECT_EQ(numbers, (std::vector<double>{7.0, -3.0, 9007199254740992.0,  // rounds to the nearest double
                                            18446744073709551616.0, 1.2345678901234568e29, 0.5, -0.0, 1e5}));
    // -0.0 == 0.0 holds, so the comparison above cannot see a lost sign.
    EXPECT_TRUE(std::signbit(numbers[6]));
    EXPECT_EQ(compact(read(R"({"a": {"b": [1]}})")), R"({"a":{"b":[1]}})");
}

TEST(JSONRead, FirstValueIgnoresWhatFollows) {
    EXPECT_EQ(compact(read(R"({"access_token": "t"} trailing text)", Extent::First)), R"({"access_token":"t"})");
    EXPECT_EQ(compact(read("[1] [2]", Extent::First)), "[1]");
    EXPECT_EQ(read("7 x", Extent::First).root().number(), 7.0);
    // Extent::First forgives only what follows a complete value; a missing or cut one still
    // throws.
    for (const char* bad : {"", "  ", "<html>", "{\"a\":"}) EXPECT_THROW(read(bad, Extent::First), Error) << bad;
}

TEST(JSONRead, RejectsWhatIsNotOneValue) {
    EXPECT_EQ(compact(read("  [1]\n")), "[1]");
    for (const char* bad : {"", "   ", "[1] x", "{", "nul", "[1,]", "1e400"}) {
        EXPECT_THROW(read(bad), Error) << bad;
        EXPECT_THROW(check(bad), Error) << bad;
    }
    // The brackets balance, so depth is the only ground for refusal, one level past the limit.
    const std::string deep = std::string(kMaxDepth + 1, '[') + std::string(kMaxDepth + 1, ']');
    // The unary + turns each lambda into a function pointer; two lambdas have two types, which the
    // braced list could not deduce as one.
    for (const auto& reader : {+[](const std::string& t) { read(t); }, +[](const std::string& t) { check(t); }}) {
        try {
            reader(deep);
            FAIL() << "deep nesting accepted";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), "exceeded max depth");
        }
    }
    const std::string allowed = std::string(kMaxDepth, '[') + std::string(kMaxDepth, ']');
    // Writing the deepest accepted document shows that the writer copes with that depth as well.
    EXPECT_NO_THROW(compact(read(allowed)));
    EXPECT_NO_THROW(check(allowed));
    try {
        read("{\"a\" 1}");
        FAIL();
    } catch (const Error& e) {
        // rfind with position 0 tests for a prefix and leaves the rest of the message free. In
        // {"a" 1} the 1 that stands where a colon must be is the sixth character.
        EXPECT_EQ(std::string(e.message()).rfind("parse error at line 1, column 6", 0), 0u) << e.message();
    }
}

}  // namespace
}  // namespace veltrane::json
