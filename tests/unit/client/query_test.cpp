// Query strings and form bodies as the client writes them.
#include "client/query.hpp"

#include <gtest/gtest.h>

namespace veltrane::client {
namespace {

TEST(Query, EscapesLikeAForm) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"plain-text_1.0~", "plain-text_1.0~"},
        {"a b&c", "a+b%26c"},
        {"x=y+z/?#%", "x%3Dy%2Bz%2F%3F%23%25"},
        {"\u00e9", "%C3%A9"},
        {std::string("\0\n\xff", 3), "%00%0A%FF"},
    };
    for (const auto& c : cases) EXPECT_EQ(queryEscape(c.in), c.out) << c.in;
}

TEST(Query, NamesSortedValuesInOrder) {
    EXPECT_EQ(encodeQuery({}), "");
    EXPECT_EQ(encodeQuery({{"size", {"20"}}, {"page", {"2"}}}), "page=2&size=20");
    EXPECT_EQ(encodeQuery({{"search", {"a b&c"}}}), "search=a+b%26c");
    EXPECT_EQ(encodeQuery({{"b", {"2", "1"}}, {"a b", {""}}, {"B", {"x"}}}), "B=x&a+b=&b=2&b=1");
    EXPECT_EQ(encodeQuery({{"username", {"u"}}, {"password", {"p w"}}, {"grant_type", {"password"}}}),
              "grant_type=password&password=p+w&username=u");
}

}  // namespace
}  // namespace veltrane::client
