// Service text quoted in messages: whole when short, else cut at a character's start.
#include <gtest/gtest.h>

#include "text/excerpt.hpp"

namespace veltrane::text {
namespace {

TEST(Excerpt, CutsLongTextAtTheStartOfACharacter) {
    const struct {
        std::string in;
        std::size_t limit;
        std::string out;
    } cases[] = {
        {"abcd", 4, "abcd"},
        {"abcde", 4, "abcd ... (1 more bytes)"},
        {"ab\xc3\xa9z", 3, "ab ... (3 more bytes)"},        // inside a two-byte character
        {"a\xe2\x82\xac", 3, "a ... (3 more bytes)"},       // inside a three-byte one
        {"\xf0\x9f\x98\x80xyz", 3, " ... (7 more bytes)"},  // inside a four-byte one, at the start
        {"\xf0\x9f\x98\x80xyz", 4, "\xf0\x9f\x98\x80 ... (3 more bytes)"},
        {"ab\x80\x80\x80\x80z", 4, "a ... (6 more bytes)"},  // not UTF-8: at most three steps back
    };
    for (const auto& c : cases) EXPECT_EQ(excerpt(c.in, c.limit), c.out) << c.in;
}

}  // namespace
}  // namespace veltrane::text
