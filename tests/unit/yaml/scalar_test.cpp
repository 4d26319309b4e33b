// The style chosen for texts beyond printable ASCII, which are judged rune by rune instead of by
// the quick look at ASCII lines, and for long texts whose deciding byte lies deep inside them.
#include "yaml/scalar.hpp"

#include <gtest/gtest.h>

#include <string>

namespace veltrane::yaml {
namespace {

std::string scalarOf(std::string_view text, Role role) {
    return text::collectText([&](text::TextSink& out) { writeText(out, text, role, 4, 0); });
}

TEST(YAMLScalar, TextsBeyondASCIIGetTheStyleTheirASCIIPeersGet) {
    const struct {
        std::string text;
        std::string written;
        Role role = Role::Value;
    } cases[] = {
        // Indicators count only where they would mean something to a reader.
        {"\u00e9: b", "'\u00e9: b'"},
        {"\u00e9:", "'\u00e9:'"},
        {"\u00e9:b", "\u00e9:b"},
        {"x :\u00e9", "x :\u00e9"},
        {"\u00e9 #b", "'\u00e9 #b'"},
        {"\u00e9#b", "\u00e9#b"},
        {"#\u00e9", "'#\u00e9'"},
        {"- \u00e9", "'- \u00e9'"},
        {"-\u00e9", "-\u00e9"},
        {": \u00e9", "': \u00e9'"},
        {"\u00e9 -", "\u00e9 -"},
        {"---\u00e9", "'---\u00e9'"},
        {"it's \u00e9: x", "'it''s \u00e9: x'"},
        // Blanks at the ends; a no-break space is none.
        {" \u00e9", "' \u00e9'"},
        {"\u00e9 ", "'\u00e9 '"},
        {"\u00a0 x", "\u00a0 x"},
        {"\u00e9\tx", "\"\u00e9\\tx\""},
        // Line breaks, and blanks beside them.
        {"\u00e9\n b", "|-\n    \u00e9\n     b\n"},
        {"\u00e9\n b", "\"\u00e9\\n b\"", Role::Key},
        {"\u00e9 \nb", "\"\u00e9 \\nb\""},
        {"\u00e9\nb ", "\"\u00e9\\nb \""},
        {"\u00e9\r", "\"\u00e9\\r\""},
        // The edges of the printable set.
        {"\ud7ff\ue000\ufffd", "\ud7ff\ue000\ufffd"},
        {"\t\ud7ff\ue000\ufffd\uffff\u009f", "\"\\t\ud7ff\ue000\ufffd\\uFFFF\\x9F\""},
        {"\ufeff\u00e9", "\"\\uFEFF\u00e9\""},
    };
    for (const auto& c : cases) EXPECT_EQ(scalarOf(c.text, c.role), c.written) << c.text;
}

// The deciding byte in the middle of a long run, where texts are looked at many bytes at a time.
TEST(YAMLScalar, LongTextsAreJudgedByEveryByte) {
    const std::string a(37, 'a');
    const std::string huge(100'000, 'h');
    const struct {
        std::string text;
        std::string written;
    } cases[] = {
        {a + ": " + a, "'" + a + ": " + a + "'"},
        {a + " #" + a, "'" + a + " #" + a + "'"},
        {a + "#:" + a, a + "#:" + a},
        {a + "\x7f" + a, "\"" + a + "\\x7F" + a + "\""},
        {a + "\u00e9\u2028" + a, "\"" + a + "\u00e9\\L" + a + "\""},
        {a + "\t\"" + a + "\\" + a, "\"" + a + "\\t\\\"" + a + "\\\\" + a + "\""},
        {a + "\n" + a + " \n" + a, "\"" + a + "\\n" + a + " \\n" + a + "\""},
        {a + ":", "'" + a + ":'"},
        {huge + " #", "'" + huge + " #'"},
    };
    for (const auto& c : cases) EXPECT_EQ(scalarOf(c.text, Role::Value), c.written) << c.text.substr(0, 60);
}

}  // namespace
}  // namespace veltrane::yaml
