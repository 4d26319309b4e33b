// The inline form of decoded values, as Go's default format prints them.
#include "json/inline_text.hpp"

#include <gtest/gtest.h>

#include "json/read.hpp"
#include "text/text_sink.hpp"

namespace veltrane::json {
namespace {

// Decodes JSON text, prints its root through writeInline into a string and compares that with the
// text expected.
std::string inlineText(const Document& document) {
    return text::collectText([&](text::TextSink& out) { writeInline(out, document.root()); });
}

// The exponent form starts where the decimal exponent reaches 6 or falls below -4: 999999 and
// 0.0001 stay plain, 1000000 and 0.00001 do not. Map keys come in byte order, so "Y" stands before
// "z".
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
    for (const auto& c : cases) EXPECT_EQ(inlineText(read(c.json)), c.expected) << c.json;
}

}  // namespace
}  // namespace veltrane::json
