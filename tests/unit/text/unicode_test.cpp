#include "text/unicode.hpp"

#include <gtest/gtest.h>

namespace veltrane::text {
namespace {

TEST(Unicode, TrimSpaceRemovesUnicodeWhiteSpaceOnly) {
    struct TrimCase {
        std::string input, both, right;
    };
    const TrimCase cases[] = {
        {"", "", ""},
        {"   ", "", ""},
        {"  a b  ", "a b", "  a b"},
        {"\t\n\v\f\r x \r\n", "x", "\t\n\v\f\r x"},
        {"\u00a0\u0085x\u3000\u2028\u2029\u205f", "x", "\u00a0\u0085x"},
        {"\u2000\u200ax\u202f\u1680", "x", "\u2000\u200ax"},
        {"\u200bx\u200b", "\u200bx\u200b", "\u200bx\u200b"},  // zero width space is not white space
        {"\ufeffx", "\ufeffx", "\ufeffx"},
        {" x\xff ", "x\xff", " x\xff"},         // invalid bytes are kept
        {"\xe3\x80 ", "\xe3\x80", "\xe3\x80"},  // a cut U+3000 is not space
    };
    for (const TrimCase& c : cases) {
        EXPECT_EQ(trimSpace(c.input), c.both) << c.input;
        EXPECT_EQ(trimRightSpace(c.input), c.right) << c.input;
    }
}

TEST(Unicode, LowerCaseFollowsTheSimpleMappings) {
    EXPECT_EQ(toLower("SiTeS-42"), "sites-42");
    EXPECT_EQ(toLower("\u00c9T\u00c9 \u0391\u0392\u0393 \u0416"), "\u00e9t\u00e9 \u03b1\u03b2\u03b3 \u0436");
    EXPECT_EQ(toLower("\u0130"), "i");       // capital I with dot above
    EXPECT_EQ(toLower("\u212a"), "k");       // Kelvin sign
    EXPECT_EQ(toLower("\u023a"), "\u2c65");  // grows from two to three bytes
    EXPECT_EQ(toLower("a\xff"), "a\ufffd");  // invalid bytes become U+FFFD
}

TEST(Unicode, PrintableMatchesTheGraphicCategories) {
    for (char32_t r : {U' ', U'a', U'~', U'\u00e9', U'\u0301', U'\u4e16', U'\U0001F600', U'\U0001FAE8', U'\ufffd'}) {
        EXPECT_TRUE(isPrint(r)) << static_cast<unsigned>(r);
    }
    for (char32_t r : {U'\t', U'\x7f', U'\u0085', U'\u00a0', U'\u00ad', U'\u2028', U'\u3000', U'\ue000', U'\u0378',
                       U'\U000E0001', U'\U0010FFFF'}) {
        EXPECT_FALSE(isPrint(r)) << static_cast<unsigned>(r);
    }
}

TEST(Unicode, LettersAndDigitsFollowTheCategories) {
    // Lu, Ll, Lo, Lt, Lm, a CJK range and one beyond the Basic Multilingual Plane.
    for (char32_t r : {U'A', U'z', U'\u00e9', U'\u00aa', U'\u01c5', U'\u02b0', U'\u4e16', U'\U00020000'}) {
        EXPECT_TRUE(isLetter(r)) << static_cast<unsigned>(r);
        EXPECT_FALSE(isDigit(r)) << static_cast<unsigned>(r);
    }
    // Nd: ASCII, Arabic-Indic, full-width and mathematical bold digits.
    for (char32_t r : {U'0', U'9', U'\u0663', U'\uff10', U'\U0001D7CE'}) {
        EXPECT_TRUE(isDigit(r)) << static_cast<unsigned>(r);
        EXPECT_FALSE(isLetter(r)) << static_cast<unsigned>(r);
    }
    // Marks, other numbers (superscript two, Roman numeral four), punctuation and U+FFFD.
    for (char32_t r : {U'_', U' ', U'\u0301', U'\u00b2', U'\u2163', U'\u3000', U'\ufffd', U'\U0010FFFF'}) {
        EXPECT_FALSE(isLetter(r)) << static_cast<unsigned>(r);
        EXPECT_FALSE(isDigit(r)) << static_cast<unsigned>(r);
    }
}

}  // namespace
}  // namespace veltrane::text
