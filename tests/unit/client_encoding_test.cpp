// Query strings, form bodies and multipart bodies as the client writes them.
#include <gtest/gtest.h>

#include <regex>

#include "client/multipart.hpp"
#include "client/query.hpp"
#include "core/path.hpp"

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

TEST(Multipart, LayoutAndEscaping) {
    MultipartBody body;
    const std::string contentType = body.contentType();
    const std::string boundary = contentType.substr(contentType.find('=') + 1);
    EXPECT_TRUE(std::regex_match(boundary, std::regex("[0-9a-f]{60}"))) << boundary;
    EXPECT_EQ(contentType, "multipart/form-data; boundary=" + boundary);

    body.addFile("file", "a \"q\" \\b.png", std::string("\x00\x01PNG", 5));
    body.addField("alt_text", "line\r\ntwo");
    body.addField("name", "");
    EXPECT_EQ(body.finish(), "--" + boundary +
                                 "\r\n"
                                 "Content-Disposition: form-data; name=\"file\"; filename=\"a \\\"q\\\" \\\\b.png\"\r\n"
                                 "Content-Type: application/octet-stream\r\n"
                                 "\r\n" +
                                 std::string("\x00\x01PNG", 5) + "\r\n--" + boundary +
                                 "\r\n"
                                 "Content-Disposition: form-data; name=\"alt_text\"\r\n"
                                 "\r\n"
                                 "line\r\ntwo\r\n--" +
                                 boundary +
                                 "\r\n"
                                 "Content-Disposition: form-data; name=\"name\"\r\n"
                                 "\r\n"
                                 "\r\n--" +
                                 boundary + "--\r\n");
    EXPECT_NE(MultipartBody().contentType(), contentType);  // a new boundary every time
}

TEST(Path, BaseName) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"photos/cats/cat.png", "cat.png"}, {"cat.png", "cat.png"}, {"dir/", "dir"}, {"a//b//", "b"},
        {"", "."},                          {"/", "/"},             {"///", "/"},    {"/x", "x"},
    };
    for (const auto& c : cases) EXPECT_EQ(baseName(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace veltrane::client
