// The body of a free-form request: JSON as typed or read from a file, a form, or multipart parts.
#include "cmd/api/payload.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <regex>

#include "core/error.hpp"
#include "error_of.hpp"
#include "process.hpp"

namespace veltrane::api {
namespace {

using testing::TempDir;
using testing::writeFile;

using testing::errorOf;

// What the body sends, read as the transport reads it; checks that it is as long as announced.
std::optional<std::string> bytesOf(const Payload& payload) {
    if (!payload.body) return std::nullopt;
    std::string bytes = payload.body->readAll();
    EXPECT_EQ(bytes.size(), payload.body->size());
    return bytes;
}

std::string boundaryOf(const Payload& payload) {
    const std::string prefix = "multipart/form-data; boundary=";
    EXPECT_TRUE(payload.contentType.starts_with(prefix)) << payload.contentType;
    const std::string boundary = payload.contentType.substr(std::min(prefix.size(), payload.contentType.size()));
    EXPECT_TRUE(std::regex_match(boundary, std::regex("[0-9a-f]{60}"))) << boundary;
    return boundary;
}

class PayloadFiles : public ::testing::Test {
protected:
    TempDir dir;

    std::string write(const std::string& name, const std::string& content) {
        const std::string path = dir.path() + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        writeFile(path, content);
        return path;
    }
};

TEST_F(PayloadFiles, ResolveJSON) {
    const std::string array = write("array.json", "[1, 2]\n");
    const std::string broken = write("broken.json", "{\"a\":");
    const std::string missing = dir.path() + "/missing.json";
    const struct {
        std::string inlineJSON, file;
        std::string expected;  // the bytes, or the start of the error
        bool fails;
    } cases[] = {
        {"42", "", "42", false},
        {"\"x\"", "", "\"x\"", false},
        {" { \"a\" : 1 } ", "", " { \"a\" : 1 } ", false},
        {"", array, "[1, 2]\n", false},
        {"{}", array, "use either --json or --json-file, not both", true},
        {"{", "", "invalid --json payload: ", true},
        {"{} x", "", "invalid --json payload: ", true},
        // Taken as the decoder of answers takes them, and sent as typed.
        {R"(["\ud800", "\udc00\ud800"])", "", R"(["\ud800", "\udc00\ud800"])", false},
        {"{\"caf\xe9\": \"\xff\"}", "", "{\"caf\xe9\": \"\xff\"}", false},
        // The message names the fault, not what is taken before it.
        {"[\"caf\xe9\", \"\\ud800\", 1,]", "",
         "invalid --json payload: parse error at line 1, column 22: syntax error while parsing value - unexpected ']'",
         true},
        {"", missing, "read json file: open " + missing + ": no such file or directory", true},
        {"", dir.path(), "read json file: read " + dir.path() + ": is a directory", true},
        {"", broken, "invalid json file payload: ", true},
    };
    for (const auto& c : cases) {
        std::string got;
        try {
            const auto body = resolveJSONPayload(c.inlineJSON, c.file);
            ASSERT_TRUE(body.has_value()) << c.inlineJSON << c.file;
            EXPECT_FALSE(c.fails) << c.inlineJSON << c.file << " gave " << *body;
            got = *body;
        } catch (const Error& e) {
            EXPECT_TRUE(c.fails) << e.message();
            got = e.message().substr(0, c.expected.size());
        }
        EXPECT_EQ(got, c.expected) << c.inlineJSON << c.file;
    }
    EXPECT_EQ(resolveJSONPayload("", ""), std::nullopt);
}

TEST_F(PayloadFiles, ResolveJSONFromAnIdlePipe) {
    // Nobody writes to it: it must read as empty rather than wait for a writer.
    const std::string fifo = dir.path() + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(errorOf([&] { resolveJSONPayload("", fifo); }).starts_with("invalid json file payload: "));
}

TEST_F(PayloadFiles, ChoiceOfBody) {
    const std::string file = write("f.txt", "x");
    const auto opts = [](auto fill) {
        requestOptions o;
        fill(o);
        return o;
    };
    const struct {
        const char* name;
        requestOptions options;
        bool multipart;
        std::optional<std::string> body;
        std::string contentType;
    } cases[] = {
        {"field", opts([](auto& o) { o.FieldPairs = {"a=1"}; }), true, {}, ""},
        {"file", opts([&](auto& o) { o.FilePairs = {"f=" + file}; }), true, {}, ""},
        {"json and field",
         opts([](auto& o) {
             o.JSONBody = "{";
             o.FieldPairs = {"a=1"};
         }),
         true,
         {},
         ""},
        {"form", opts([](auto& o) {
             o.FormPairs = {"b=x y", "a=1"};
         }),
         false, "a=1&b=x+y", "application/x-www-form-urlencoded"},
        {"form without =", opts([](auto& o) { o.FormPairs = {"a"}; }), false, "", "application/x-www-form-urlencoded"},
        {"json and form", opts([](auto& o) {
             o.JSONBody = "{";
             o.FormPairs = {"a=1"};
         }),
         false, "a=1", "application/x-www-form-urlencoded"},
        {"json", opts([](auto& o) { o.JSONBody = " [1, {\"a\":2}] "; }), false, " [1, {\"a\":2}] ", "application/json"},
        {"nothing", requestOptions{}, false, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const Payload got = buildPayload(c.options);
        if (c.multipart) {
            const std::string boundary = boundaryOf(got);
            ASSERT_TRUE(got.body.has_value()) << c.name;
            EXPECT_TRUE(bytesOf(got)->ends_with("\r\n--" + boundary + "--\r\n")) << c.name;
            continue;
        }
        EXPECT_EQ(bytesOf(got), c.body) << c.name;
        EXPECT_EQ(got.contentType, c.contentType) << c.name;
    }
}

TEST_F(PayloadFiles, MultipartLayout) {
    const std::string cat = write("pics/cat.png", std::string("PNG\x00\xff", 5));
    const Payload got = buildMultipartPayload({"photo=" + cat}, {"b=2", "a=1", "a=3"});
    const std::string b = boundaryOf(got);
    EXPECT_EQ(bytesOf(got), "--" + b + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n3\r\n" + "--" + b +
                                "\r\nContent-Disposition: form-data; name=\"b\"\r\n\r\n2\r\n" + "--" + b +
                                "\r\nContent-Disposition: form-data; name=\"photo\"; filename=\"cat.png\"\r\n" +
                                "Content-Type: application/octet-stream\r\n\r\n" + std::string("PNG\x00\xff", 5) +
                                "\r\n--" + b + "--\r\n");
}

TEST_F(PayloadFiles, MultipartEdges) {
    const Payload empty = buildMultipartPayload({}, {"a"});
    EXPECT_EQ(bytesOf(empty), "\r\n--" + boundaryOf(empty) + "--\r\n");

    const Payload escaped = buildMultipartPayload({}, {"a\"b\\c\r\nd=v"});
    const std::string e = boundaryOf(escaped);
    EXPECT_EQ(
        bytesOf(escaped),
        "--" + e + "\r\nContent-Disposition: form-data; name=\"a\\\"b\\\\c%0D%0Ad\"\r\n\r\nv\r\n--" + e + "--\r\n");

    const std::string one = write("one.txt", "1");
    const std::string two = write("sub/two.txt", "22");
    const Payload twice = buildMultipartPayload({"f=" + one, "f=" + two}, {});
    const std::string t = boundaryOf(twice);
    EXPECT_EQ(bytesOf(twice), "--" + t + "\r\nContent-Disposition: form-data; name=\"f\"; filename=\"one.txt\"\r\n" +
                                  "Content-Type: application/octet-stream\r\n\r\n1\r\n" + "--" + t +
                                  "\r\nContent-Disposition: form-data; name=\"f\"; filename=\"two.txt\"\r\n" +
                                  "Content-Type: application/octet-stream\r\n\r\n22\r\n--" + t + "--\r\n");

    EXPECT_NE(boundaryOf(buildMultipartPayload({}, {"a=1"})), boundaryOf(buildMultipartPayload({}, {"a=1"})));
}

TEST_F(PayloadFiles, MultipartFailures) {
    const std::string missing = dir.path() + "/missing.png";
    const struct {
        std::string item;
        std::string expected;
        bool whole;  // else the message only starts with it
    } cases[] = {
        {"photo", "invalid --file \"photo\", expected field=path", true},
        {"=x", "invalid --file \"=x\", expected field=path", true},
        {"photo=", "invalid --file \"photo=\", expected field=path", true},
        {"photo=" + missing, "open upload file \"" + missing + "\": open " + missing + ": no such file or directory",
         true},
        {"photo=" + dir.path(), "copy file \"" + dir.path() + "\": read " + dir.path() + ": is a directory", false},
    };
    for (const auto& c : cases) {
        const std::string message = errorOf([&] { buildMultipartPayload({c.item}, {"a=1"}); });
        EXPECT_EQ(c.whole ? message : message.substr(0, c.expected.size()), c.expected) << c.item;
    }
}

}  // namespace
}  // namespace veltrane::api
