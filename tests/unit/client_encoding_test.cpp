// Query strings, form bodies and multipart bodies as the client writes them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>

#include "client/multipart.hpp"
#include "client/query.hpp"
#include "client/request_body.hpp"
#include "client/url.hpp"
#include "core/error.hpp"
#include "core/path.hpp"
#include "core/read_file.hpp"
#include "process.hpp"
#include "text/quote.hpp"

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

    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    ASSERT_EQ(write(pipeEnds[1], "\x00\x01PNG", 5), 5);
    close(pipeEnds[1]);
    body.addFile("file", "a \"q\" \\b.png", UniqueFd(pipeEnds[0]), "pipe");
    body.addField("alt_text", "line\r\ntwo");
    body.addField("name", "");
    EXPECT_EQ(body.finish().readAll(),
              "--" + boundary +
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

// A regular file is read while the body is sent, and must keep the size it had when added.
TEST(RequestBody, FilesAreReadWhileSent) {
    testing::TempDir dir;
    const std::string path = dir.path() + "/data.bin";
    testing::writeFile(path, "0123456789");
    const auto bodyWithFile = [&] {
        RequestBody body("<");
        body.appendFile(openForReading(path), path);
        body.append(">");
        return body;
    };

    RequestBody body = bodyWithFile();
    EXPECT_EQ(body.size(), 12u);
    EXPECT_EQ(body.bytes(), nullptr);
    char small[5];
    std::string read;
    for (std::size_t n; (n = body.read(small, sizeof small)) > 0;) read.append(small, n);
    EXPECT_EQ(read, "<0123456789>");
    EXPECT_EQ(body.readAll(), "<0123456789>");  // from the start again

    for (const std::string& changed : {std::string("01234"), std::string("0123456789abc")}) {
        RequestBody before = bodyWithFile();
        testing::writeFile(path, changed);
        std::string message;
        try {
            before.readAll();
        } catch (const Error& e) {
            message = e.message();
        }
        EXPECT_EQ(message, path + " changed size while it was being sent") << changed;
        testing::writeFile(path, "0123456789");
    }
}

TEST(Path, BaseName) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"photos/cats/cat.png", "cat.png"},
        {"cat.png", "cat.png"},
        {"dir/", "dir"},
        {"a//b//", "b"},
        {"", "."},
        {"/", "/"},
        {"///", "/"},
        {"/x", "x"},
    };
    for (const auto& c : cases) EXPECT_EQ(baseName(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace veltrane::client

namespace veltrane::client {
namespace {

TEST(PrepareURL, EncodesWhatAPathCannotHold) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"http://h", "http://h"},
        {"http://h:8000/sites/", "http://h:8000/sites/"},
        {"http://h/sites/a b", "http://h/sites/a%20b"},
        {"http://h/sites/\u00e9t\u00e9", "http://h/sites/%C3%A9t%C3%A9"},
        {"http://h/sites/a%41b", "http://h/sites/a%41b"},  // a valid encoding is kept as typed
        {"http://h/sites/a!b*(c)", "http://h/sites/a!b*(c)"},
        {"http://h/sites/a b!", "http://h/sites/a%20b%21"},
        {"http://h/a/../b", "http://h/a/../b"},
        {"http://h/posts/?", "http://h/posts/?"},
        {"http://h/x?q=a b&r=\u00e9", "http://h/x?q=a%20b&r=%C3%A9"},
        {"http://h/x#fragment", "http://h/x"},
        {"http://h/x?q=1#f", "http://h/x?q=1"},
    };
    for (const auto& c : cases) EXPECT_EQ(prepareURL(c.in), c.out) << c.in;
}

TEST(PrepareURL, RefusesWhatCannotBeRequested) {
    const struct {
        std::string in, reason;
    } cases[] = {
        {"http://h/a%zz", "invalid URL escape \"%zz\""},
        {"http://h/a%4", "invalid URL escape \"%4\""},
        {"http://h/a\nb", "net/url: invalid control character in URL"},
        {"localhost:8000/x", ""},
        {"http://bad host/x", ""},
        {"http://[::1/x", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        try {
            prepareURL(c.in);
            FAIL() << c.in;
        } catch (const Error& e) {
            const std::string prefix = "parse " + text::quote(c.in) + ": " + c.reason;
            EXPECT_EQ(e.message().rfind(prefix, 0), 0u) << e.message();
        }
    }
}

TEST(RedactedURL, MasksOnlyThePasswordOfTheUserInformation) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"http://user:secret@h/sites/", "http://user:xxxxx@h/sites/"},
        {"https://user:secret@h:8443?q=1#f", "https://user:xxxxx@h:8443?q=1#f"},
        {"http://user:@h", "http://user:xxxxx@h"},
        {"http://user:se:c@r@et@h/", "http://user:xxxxx@h/"},  // the last "@" ends the user information
        {"http:///user:secret@h", "http:///user:xxxxx@h"},
        {"http://user:secret@bad host/x", "http://user:xxxxx@bad host/x"},
        {"http://user@h/sites/", "http://user@h/sites/"},
        {"http://h:8000/a:b@c", "http://h:8000/a:b@c"},
        {"http://h?user:secret@x", "http://h?user:secret@x"},
        {"http://h#user:secret@x", "http://h#user:secret@x"},
        {"localhost:8000", "localhost:8000"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(redactedURL(c.in), c.out) << c.in;
}

TEST(RedactedURL, MasksThePasswordInRequestFailures) {
    EXPECT_EQ(requestFailureText("POST", "http://ada:pw@h/auth/login", "refused"),
              "Post \"http://ada:xxxxx@h/auth/login\": refused");
    EXPECT_EQ(requestFailureText("GET", "http://ada@h/", "refused"), "Get \"http://ada@h/\": refused");
    try {
        prepareURL("http://ada:pw@h/a%zz");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "parse \"http://ada:xxxxx@h/a%zz\": invalid URL escape \"%zz\"");
    }
}

}  // namespace
}  // namespace veltrane::client
