// The key=value items of a free-form request: parsing them, filling path templates, building the URL.
#include "cmd/api/request_options.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "core/error.hpp"
#include "error_of.hpp"

namespace veltrane::api {
namespace {

using testing::errorOf;

// An item is split at its first '=', so "k=a=b" gives k the value "a=b". Both sides are trimmed,
// U+00A0 and U+3000 included. An item with no '=' or with a blank key is dropped without an error,
// and a repeated key keeps its last value.
TEST(RequestOptions, ParseKeyValuePairs) {
    const struct {
        std::vector<std::string> items;
        KeyValues expected;
    } cases[] = {
        {{}, {}},
        {{"a=1", "a=2"}, {{"a", "2"}}},
        {{"a"}, {}},
        {{"=x"}, {}},
        {{" = x"}, {}},
        {{" k = v "}, {{"k", "v"}}},
        {{"k="}, {{"k", ""}}},
        {{"k=a=b"}, {{"k", "a=b"}}},
        {{"tags=a,b"}, {{"tags", "a,b"}}},
        {{"\u00a0k\u3000=\u3000v\u00a0"}, {{"k", "v"}}},
        {{"b=2", "a", "a=1"}, {{"a", "1"}, {"b", "2"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(parseKeyValuePairs(c.items), c.expected) << ::testing::PrintToString(c.items);
}

// Placeholders are checked in path order, so with only b given, "/{a}/{b}" complains about {a}.
// Values go in as they are, without escaping: "b/c" adds a segment and "x?y=1" starts a query.
// "{}" has no name and stays, and an item that matches no placeholder is ignored.
TEST(RequestOptions, ApplyPathParams) {
    const struct {
        std::string path;
        std::vector<std::string> items;
        std::string expected;  // the filled path, or the error
    } cases[] = {
        {"/{site_identifier}/posts/{post_id}", {"site_identifier=blog", "post_id=7"}, "/blog/posts/7"},
        {"/{site_identifier}/posts/{post_id}", {"site_identifier=blog"}, "missing --path-param for {post_id}"},
        {"/{a}/{b}", {}, "missing --path-param for {a}"},
        {"/{a}/{b}", {"b=1"}, "missing --path-param for {a}"},
        {"/{a}", {"{a}=x"}, "missing --path-param for {a}"},
        {"/{a}/x", {"a=b/c"}, "/b/c/x"},
        {"/{a}", {"a=x?y=1"}, "/x?y=1"},
        {"/{a}", {"a=b c"}, "/b c"},
        {"/{a}/{a}", {"a=1"}, "/1/1"},
        {"/{}/x", {}, "/{}/x"},
        {"/p", {"zzz=1"}, "/p"},
    };
    for (const auto& c : cases) {
        std::string got;
        try {
            got = applyPathParams(c.path, c.items);
        } catch (const Error& e) {
            // The message lands in the same string as a filled path, so one comparison covers both
            // outcomes.
            got = e.message();
        }
        EXPECT_EQ(got, c.expected) << c.path << " " << ::testing::PrintToString(c.items);
    }
}

// Query items replace a key already in the path's query, and the keys come out sorted: "/x?b=2"
// with "a=1" ends in "?a=1&b=2". Several values of one key in the path keep their order. A space
// becomes "+" in the query but "%20" in the path, where an existing escape such as "%41" is left
// alone.
TEST(RequestOptions, BuildRequestURL) {
    // Both trailing slashes have to go before the path is joined on with a single one.
    const std::string base = "http://h:8/api//";
    const struct {
        std::string path;
        std::vector<std::string> query;
        std::string expected;
    } cases[] = {
        {"/posts", {}, "http://h:8/api/posts"},
        {"posts", {}, "http://h:8/api/posts"},
        {"", {}, "http://h:8/api/"},
        {"/x", {"tags=a,b"}, "http://h:8/api/x?tags=a%2Cb"},
        {"/x", {"a=1", "a=2"}, "http://h:8/api/x?a=2"},
        {"/x", {"a", "=x"}, "http://h:8/api/x"},
        {"/x", {" k = v "}, "http://h:8/api/x?k=v"},
        {"/x", {"k="}, "http://h:8/api/x?k="},
        {"/x", {"k=a=b"}, "http://h:8/api/x?k=a%3Db"},
        {"/x", {"q=a b"}, "http://h:8/api/x?q=a+b"},
        {"/x", {"b=1", "a=2"}, "http://h:8/api/x?a=2&b=1"},
        {"/x?b=2", {"a=1"}, "http://h:8/api/x?a=1&b=2"},
        {"/x?b=2", {"b=3"}, "http://h:8/api/x?b=3"},
        {"/x?b=2&b=1", {}, "http://h:8/api/x?b=2&b=1"},
        {"/x?b=2&b=1", {"a=0"}, "http://h:8/api/x?a=0&b=2&b=1"},
        {"/a b", {}, "http://h:8/api/a%20b"},
        {"/\u00e9", {}, "http://h:8/api/%C3%A9"},
        {"/%41", {}, "http://h:8/api/%41"},
        {"/{x}", {}, "http://h:8/api/%7Bx%7D"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(buildRequestURL(base, c.path, c.query), c.expected)
            << c.path << " " << ::testing::PrintToString(c.query);
    }
}

TEST(RequestOptions, BuildRequestURLRefusesABrokenEscape) {
    // "zz" is not a pair of hex digits. Only the prefix is checked below, which leaves the wording
    // of the detail free.
    const std::string message = errorOf([] { buildRequestURL("http://h:8", "/a%zz", {}); });
    EXPECT_TRUE(message.starts_with("build request url: ")) << message;
}

}  // namespace
}  // namespace veltrane::api
