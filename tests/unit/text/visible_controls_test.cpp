#include "text/visible_controls.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace veltrane::text {
namespace {

TEST(VisibleControls, EachClassOfCharacter) {
    const struct {
        std::string input;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"plain text, 100% ^ \\ ~", "plain text, 100% ^ \\ ~"},
        {"line\nand\ttab", "line\nand\ttab"},  // kept: they only lay text out
        // C0 controls in caret notation, the ends of the range included.
        {std::string("\0", 1), "^@"},
        {"\x01\x07\x08\x0b\x0c\x1f", "^A^G^H^K^L^_"},
        {"\x1b]0;pwned\x07", "^[]0;pwned^G"},
        {"\x1b[31mred\x1b[0m", "^[[31mred^[[0m"},
        {"done\rforged line", "done^Mforged line"},
        {"\x7f", "^?"},
        // C1 controls, written as UTF-8.
        {"\u0080", "\\u0080"},
        {"next\u0085line", "next\\u0085line"},
        {"\u009b31m\u009d0;t\u009c", "\\u009b31m\\u009d0;t\\u009c"},
        {"\u009f", "\\u009f"},
        // Everything else that is valid UTF-8 passes as it is.
        {"\u00a0\u00e9t\u00e9 \u4e16\u754c \U0001F600 \u200b\u2028\ufffd\U0010FFFF",
         "\u00a0\u00e9t\u00e9 \u4e16\u754c \U0001F600 \u200b\u2028\ufffd\U0010FFFF"},
        // Bytes that are not UTF-8, one escape each: a lone 0x9b is a CSI to an 8-bit terminal.
        {"\x9b", "\\x9b"},
        {"\x80\xff", "\\x80\\xff"},
        {"a\xc3", "a\\xc3"},                     // truncated
        {"\xe2\x82\x1b[2J", "\\xe2\\x82^[[2J"},  // truncated, then a control
        {"\xc0\x80", "\\xc0\\x80"},              // overlong NUL
        {"\xc2\x1b", "\\xc2^["},                 // a lead byte does not swallow a control
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},     // encoded surrogate
    };
    for (const auto& c : cases) EXPECT_EQ(visibleControls(c.input), c.expected) << c.input;
}

// However the text is cut into pieces, even inside a character, it shows as the whole would.
TEST(VisibleControls, TextInPiecesShowsAsTheWhole) {
    const std::string text = "a\u00e9\u0085\x1b[1m\u20ac\U0001F600\xc3 \xe2\x82\x1b\xf0\x9f\x98";
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        for (const bool terminal : {false, true}) {
            std::ostringstream out;
            ShownStream shown(out, terminal);
            shown.write(std::string_view(text).substr(0, cut));
            shown.write(std::string_view(text).substr(cut));
            shown.finish();
            EXPECT_EQ(out.str(), terminal ? visibleControls(text) : text) << cut;
        }
    }
}

// A piece far longer than what the stream holds at a time, with characters across where it
// divides the piece.
TEST(VisibleControls, ALongPieceShowsAsTheWhole) {
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "\u20ac\x1b\xc3";
    std::ostringstream out;
    ShownStream shown(out, true);
    shown.write(text);
    shown.finish();
    EXPECT_EQ(out.str(), visibleControls(text));
}

}  // namespace
}  // namespace veltrane::text
