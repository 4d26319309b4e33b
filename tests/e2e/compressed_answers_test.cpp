// What the transport does of its own, as the standard transport of Go's HTTP client does it: it
// asks for gzip and inflates the answer, unless the request names an encoding of its own or is a
// HEAD, whose answer it reads as a head alone; any other encoding comes as it was sent; the body
// of a redirect it follows is never read.
#include "gzip_text.hpp"
#include "service_test_fixture.hpp"

namespace veltrane::testing {
namespace {

using Answer = ScriptedAnswer;

const char* const kPosts = R"([{"id": 7, "title": "Hello <b>"}, {"id": 8, "tags": ["a", "b"], "body": "x\ny"}])";

TEST_F(ServiceCommands, GzippedAnswersReadAsTheirText) {
    const std::string text(kPosts);
    const std::string inMembers = gzipped(text.substr(0, 9)) + gzipped("") + gzipped(text.substr(9));
    for (const std::string view : {"table", "json", "yaml"}) {
        server.script({Answer{200, kPosts}, Answer{200, inMembers, {{"Content-Encoding", "gzip"}}}});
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

TEST_F(ServiceCommands, AnotherEncodingComesBackAsSent) {
    for (const std::string encoding : {"compress", "br", "deflate", "zstd", "gzip, identity", "x-gzip"}) {
        server.fallback(Answer{200, gzipped(kPosts), {{"Content-Encoding", encoding}}});
        expectOut({"api", "request", "--path", "/x"}, gzipped(kPosts));
        EXPECT_EQ(server.requests().back().header("Accept-Encoding"), "gzip") << encoding;
    }
}

// Cut short, corrupt, or followed by what is no gzip: the command fails and prints nothing, in a
// typed command as in a generic request.
TEST_F(ServiceCommands, AGzipBodyThatIsNotWholeFails) {
    const std::string whole = gzipped(kPosts);
    std::string flipped = whole;
    flipped[flipped.size() / 2] = static_cast<char>(~flipped[flipped.size() / 2]);
    const std::string corrupt = "read response body: the answer's gzip encoding is corrupt (";
    const struct {
        Answer answer;
        std::string message;
    } cases[] = {
        {Answer{200, whole.substr(0, whole.size() / 2)}, corrupt + "unexpected EOF)"},
        {Answer{200, whole.substr(0, 10)}, corrupt + "unexpected EOF)"},
        {Answer{200, whole.substr(0, whole.size() - 1)}, corrupt + "unexpected EOF)"},
        {Answer{.body = whole.substr(0, whole.size() / 2), .misbehave = Answer::Misbehave::TruncatedBody},
         corrupt + "unexpected EOF)"},
        {Answer{200, whole + "trailing"}, corrupt + "incorrect header check)"},
        {Answer{200, "not gzip at all"}, corrupt + "incorrect header check)"},
        {Answer{200, flipped}, corrupt},
    };
    for (const auto& c : cases) {
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"sites", "list"}, {"api", "request", "--path", "/x"}}) {
            Answer answer = c.answer;
            answer.headers.emplace_back("Content-Encoding", "gzip");
            server.fallback(answer);
            const ProcessResult r = run(command);
            EXPECT_EQ(r.exitCode, 1) << command[0] << ": " << c.message;
            EXPECT_EQ(r.out, "") << command[0] << ": " << c.message;
            EXPECT_EQ(r.err.rfind("Error: " + c.message, 0), 0u) << r.err;
        }
    }
}

// The body of a redirect is not read: one that is no gzip does not stop the request.
TEST_F(ServiceCommands, ARedirectsBodyIsDropped) {
    for (const int status : {301, 302, 303, 307, 308}) {
        server.script({Answer{status, "not gzip", {{"Location", "/moved"}, {"Content-Encoding", "gzip"}}},
                       Answer{200, gzipped(kPosts), {{"Content-Encoding", "gzip"}}}});
        const ProcessResult r = run({"sites", "list", "--output", "json"});
        EXPECT_EQ(r.exitCode, 0) << status << ": " << r.err;
        EXPECT_NE(r.out.find(R"("tags": [)"), std::string::npos) << r.out;
        EXPECT_EQ(server.requests().back().path, "/moved");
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
    // With a body or without, a HEAD follows a redirect: 301 keeps the method and drops the body.
    for (const std::vector<std::string>& body : {std::vector<std::string>{}, {"--json", "{}"}}) {
        server.script({Answer{301, "", {{"Location", "/moved"}}}, Answer{200, "{}"}});
        std::vector<std::string> args = {"api", "request", "--method", "HEAD", "--path", "/x", "--timeout", "5s"};
        args.insert(args.end(), body.begin(), body.end());
        const std::size_t before = requestCount();
        const ProcessResult r = run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "\n");
        ASSERT_EQ(requestCount(), before + 2);
        const RecordedRequest moved = server.requests().back();
        EXPECT_EQ(moved.method, "HEAD");
        EXPECT_EQ(moved.path, "/moved");
        EXPECT_EQ(moved.body, "");
    }
}

}  // namespace
}  // namespace veltrane::testing
