#include "text/quote.hpp"

#include <gtest/gtest.h>

namespace veltrane::text {
namespace {

struct QuoteCase {
    std::string input;
    std::string expected;
};

TEST(Quote, MatchesGoQuoting) {
    // A NUL would end a plain C string, so that input states its length of 4.
    const QuoteCase cases[] = {
        {"", R"("")"},
        {"abc", R"("abc")"},
        {"say \"hi\" \\ bye", R"("say \"hi\" \\ bye")"},
        {"it's", R"("it's")"},
        {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
        {std::string("\0\x01\x1f\x7f", 4), R"("\x00\x01\x1f\x7f")"},
        {"h\u00e9llo \u4e16\u754c \U0001F600", "\"h\u00e9llo \u4e16\u754c \U0001F600\""},
        {"\xff", R"("\xff")"},                              // not UTF-8
        {"a\xc3", R"("a\xc3")"},                            // truncated sequence
        {"\xed\xa0\x80", R"("\xed\xa0\x80")"},              // encoded surrogate
        {"\xc0\xaf", R"("\xc0\xaf")"},                      // overlong
        {"\u0085\u00a0\u00ad", R"("\u0085\u00a0\u00ad")"},  // C1 control, no-break space, soft hyphen
        {"\u200b\u2028\u3000\ufeff", R"("\u200b\u2028\u3000\ufeff")"},
        {"\ue000", R"("\ue000")"},  // private use
        {"\u0378", R"("\u0378")"},  // unassigned
        {"\U000E0001\U0010FFFF", R"("\U000e0001\U0010ffff")"},
        {"\U0001FAE8", "\"\U0001FAE8\""},  // assigned in Unicode 15
        {"\ufffd", "\"\ufffd\""},          // a real replacement character is printable
    };
    for (const QuoteCase& c : cases) EXPECT_EQ(quote(c.input), c.expected) << c.expected;
}

TEST(Quote, RunesUseSingleQuotes) {
    EXPECT_EQ(quoteRune('x'), "'x'");
    EXPECT_EQ(quoteRune('\''), R"('\'')");
    EXPECT_EQ(quoteRune('"'), R"('"')");
    EXPECT_EQ(quoteRune('\n'), R"('\n')");
    // 0xC3 is a code point here and is printed as itself; as a lone byte in a string it is invalid
    // and shows as \xc3.
    EXPECT_EQ(quoteRune(0xC3), "'\u00c3'");
    EXPECT_EQ(quoteRune(0x85), R"('\u0085')");
    // A surrogate is no valid character, so the result holds U+FFFD instead of an escape.
    EXPECT_EQ(quoteRune(0xD800), "'\ufffd'");
}

TEST(Quote, BackquotedWhenThatReadsBack) {
    // Raw strings cannot escape, so a backquote, line break, DEL, bad UTF-8 or U+FEFF forces
    // double quotes; a tab does not.
    const QuoteCase cases[] = {
        {"bogus", "`bogus`"},      {"a b\tc", "`a b\tc`"}, {"\u00e9", "`\u00e9`"}, {"", "``"},
        {"a`b", "\"a`b\""},        {"a\nb", R"("a\nb")"},  {"\x7f", R"("\x7f")"},  {"\xff", R"("\xff")"},
        {"\ufeff", R"("\ufeff")"},
    };
    for (const QuoteCase& c : cases) EXPECT_EQ(quoteBackquoted(c.input), c.expected) << c.expected;
    EXPECT_EQ(quoteBackquotedList({}), "[]");
    EXPECT_EQ(quoteBackquotedList({"a", "b c", "d`"}), "[`a` `b c` \"d`\"]");
}

}  // namespace
}  // namespace veltrane::text
