// What the transport does of its own, as the standard transport of Go's HTTP client does it: it
// asks for gzip and decodes the answer, unless the request names an encoding of its own or is a
// HEAD, whose answer it reads as a head alone.
#include "gzip_text.hpp"
#include "service_test_fixture.hpp"

namespace veltrane::testing {
namespace {

using Answer = ScriptedAnswer;

const char* const kPosts = R"([{"id": 7, "title": "Hello <b>"}, {"id": 8, "tags": ["a", "b"], "body": "x\ny"}])";

TEST_F(ServiceCommands, GzippedAnswersReadAsTheirText) {
    for (const std::string view : {"table", "json", "yaml"}) {
        server.script({Answer{200, kPosts}, Answer{200, gzipped(kPosts), {{"Content-Encoding", "gzip"}}}});
        const ProcessResult plain = run({"sites", "list", "--output", view});
        const ProcessResult decoded = run({"sites", "list", "--output", view});
        EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
        EXPECT_EQ(decoded.out, plain.out) << view;
        EXPECT_NE(plain.out.find("Hello"), std::string::npos) << plain.out;
        EXPECT_EQ(server.requests().back().header("Accept-Encoding"), "gzip");
    }
}

TEST_F(ServiceCommands, AnEncodingOfTheUsersOwnComesBackAsSent) {
    const std::string body = gzipped(kPosts);
    server.fallback(Answer{200, body, {{"Content-Encoding", "gzip"}, {"Content-Type", "application/octet-stream"}}});
    expectOut({"api", "request", "--path", "/x", "--header", "Accept-Encoding=gzip"}, body);
    const RecordedRequest request = server.requests().back();
    int encodings = 0;
    for (const auto& [name, value] : request.headers) encodings += name == "Accept-Encoding";
    EXPECT_EQ(encodings, 1);
    EXPECT_EQ(request.header("Accept-Encoding"), "gzip");
    // A range asks for bytes as they are stored.
    expectOut({"api", "request", "--path", "/x", "--header", "Range=bytes=0-"}, body);
    EXPECT_EQ(server.requests().back().header("Accept-Encoding"), std::nullopt);
}

TEST_F(ServiceCommands, ACorruptGzipBodyFailsWithTheReason) {
    std::string body = gzipped(kPosts);
    body[body.size() / 2] = static_cast<char>(~body[body.size() / 2]);
    for (const std::string& broken : {body, std::string("not gzip at all")}) {
        server.fallback(Answer{200, broken, {{"Content-Encoding", "gzip"}}});
        const ProcessResult r = run({"sites", "list"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err.rfind("Error: read response body: the answer's gzip encoding is corrupt (", 0), 0u) << r.err;
    }
}

// A HEAD answer announces the length of a body it does not send: it ends with its head, whatever
// the request carried. A client that waits for that body fails only when --timeout has passed.
TEST_F(ServiceCommands, HeadAnswersEndWithTheirHead) {
    server.fallback(Answer{200, R"({"would": "be the body"})"});
    for (const std::vector<std::string>& body :
         {std::vector<std::string>{}, {"--json", "{}"}, {"--form", "a=b"}, {"--field", "a=b"}}) {
        std::vector<std::string> args = {"api", "request", "--method", "HEAD", "--path", "/x", "--timeout", "5s"};
        args.insert(args.end(), body.begin(), body.end());
        const ProcessResult r = run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "\n");
        const RecordedRequest request = server.requests().back();
        EXPECT_EQ(request.method, "HEAD");
        EXPECT_EQ(request.header("Accept-Encoding"), std::nullopt);
        EXPECT_EQ(request.body.empty(), body.empty());
    }
}

}  // namespace
}  // namespace veltrane::testing
