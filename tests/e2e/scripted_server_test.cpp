// The in-process HTTP server the client's end-to-end tests run against, as curl and raw sockets
// see it: scripted answers, exact recording, misbehaviours, and a prompt shutdown.
#include "scripted_server.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "process.hpp"
#include "raw_client.hpp"

namespace veltrane::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Misbehave = ScriptedAnswer::Misbehave;
using Headers = std::vector<std::pair<std::string, std::string>>;

// No configuration file, no proxy from the environment, and a time limit so that no test hangs
// (a later --max-time overrides it).
ProcessResult curl(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"-q",         "--silent", "--show-error", "--noproxy",    "*",
                                    "--max-time", "20",       "--user-agent", "veltrane-test"};
    all.insert(all.end(), args.begin(), args.end());
    return runProgram("/usr/bin/curl", all);
}

bool waitForRequests(const ScriptedServer& server, std::size_t count) {
    const auto deadline = Clock::now() + 5s;
    while (server.requests().size() < count) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

TEST(ScriptedServer, AnswersInScriptedOrderThenWithTheFallback) {
    ScriptedServer server;
    server.script({{.status = 201, .body = "first", .headers = {{"Content-Type", "text/plain"}}},
                   {.status = 503, .body = "second"}});
    const std::string url = server.baseURL();
    // One curl for three requests: it reuses the kept-alive connection (num_connects 0).
    const ProcessResult result =
        curl({"--write-out", " %{http_code} %{num_connects} %{content_type}\n", url + "/a", url + "/b", url + "/c"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "first 201 1 text/plain\nsecond 503 0 \nno scripted answer 404 0 \n");

    server.fallback({.status = 418, .body = "teapot"});
    const ProcessResult teapot = curl({"--write-out", " %{http_code}", url + "/d"});
    EXPECT_EQ(teapot.out, "teapot 418");

    const std::vector<RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].path, "/a");
    EXPECT_EQ(requests[0].target, "/a");
    EXPECT_FALSE(requests[0].query.has_value());
    EXPECT_EQ(requests[3].path, "/d");
}

TEST(ScriptedServer, TwoServersKeepTheirOwnScripts) {
    ScriptedServer one;
    ScriptedServer two;
    ASSERT_NE(one.port(), two.port());
    EXPECT_EQ(one.baseURL(), "http://127.0.0.1:" + std::to_string(one.port()));
    one.script({{.body = "one"}});
    two.script({{.body = "two"}});
    const ProcessResult result = curl({two.baseURL() + "/x", one.baseURL() + "/y"});
    EXPECT_EQ(result.out, "twoone");
    ASSERT_EQ(one.requests().size(), 1u);
    ASSERT_EQ(two.requests().size(), 1u);
    EXPECT_EQ(one.requests()[0].path, "/y");
    EXPECT_EQ(two.requests()[0].path, "/x");
}

TEST(ScriptedServer, RecordsMethodTargetQueryAndHeadersAsSent) {
    ScriptedServer server;
    const std::string url = server.baseURL();
    const ProcessResult result = curl({"--request", "PATCH", "--header", "X-First: one", "--header", "x-second:  two ",
                                       "--header", "X-First: three", url + "/posts/?", url + "/search?q=a%20b&tag=x"});
    EXPECT_EQ(result.exitCode, 0) << result.err;

    const std::vector<RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    const RecordedRequest& empty = requests[0];
    EXPECT_EQ(empty.method, "PATCH");
    EXPECT_EQ(empty.target, "/posts/?");
    EXPECT_EQ(empty.path, "/posts/");
    EXPECT_EQ(empty.query, std::optional<std::string>(""));
    const Headers expected = {{"Host", "127.0.0.1:" + std::to_string(server.port())},
                              {"User-Agent", "veltrane-test"},
                              {"Accept", "*/*"},
                              {"X-First", "one"},
                              {"x-second", "two"},
                              {"X-First", "three"}};
    EXPECT_EQ(empty.headers, expected);
    EXPECT_EQ(empty.header("x-first"), std::optional<std::string>("one"));
    EXPECT_EQ(empty.header("X-SECOND"), std::optional<std::string>("two"));
    EXPECT_FALSE(empty.header("Content-Length").has_value());
    EXPECT_TRUE(empty.body.empty());

    EXPECT_EQ(requests[1].target, "/search?q=a%20b&tag=x");
    EXPECT_EQ(requests[1].path, "/search");
    EXPECT_EQ(requests[1].query, std::optional<std::string>("q=a%20b&tag=x"));
}

TEST(ScriptedServer, RecordsJsonChunkedAndMultipartBodies) {
    ScriptedServer server;
    const std::string url = server.baseURL();
    TempDir dir;

    const std::string jsonBody = R"({"title":"Hello","tags":["a","b"]})";
    EXPECT_EQ(curl({"--json", jsonBody, url + "/posts"}).exitCode, 0);

    // Large enough for curl to send it in several chunks.
    std::string upload;
    for (int i = 0; upload.size() < 200000; ++i) upload += std::to_string(i) + ",";
    writeFile(dir.path() + "/upload.bin", upload);
    const ProcessResult chunked = curl(
        {"--header", "Transfer-Encoding: chunked", "--data-binary", "@" + dir.path() + "/upload.bin", url + "/media"});
    EXPECT_EQ(chunked.exitCode, 0) << chunked.err;

    writeFile(dir.path() + "/note.txt", "line one\nline two\n");
    EXPECT_EQ(
        curl({"--form", "title=Cover", "--form", "file=@" + dir.path() + "/note.txt;type=text/plain", url + "/upload"})
            .exitCode,
        0);

    const std::vector<RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);

    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, jsonBody);
    EXPECT_EQ(requests[0].header("Content-Type"), std::optional<std::string>("application/json"));
    EXPECT_EQ(requests[0].header("Content-Length"), std::optional<std::string>(std::to_string(jsonBody.size())));

    EXPECT_EQ(requests[1].header("Transfer-Encoding"), std::optional<std::string>("chunked"));
    EXPECT_FALSE(requests[1].header("Content-Length").has_value());
    EXPECT_EQ(requests[1].body.size(), upload.size());
    EXPECT_TRUE(requests[1].body == upload);

    const std::string contentType = requests[2].header("Content-Type").value_or("");
    const std::string prefix = "multipart/form-data; boundary=";
    ASSERT_EQ(contentType.substr(0, prefix.size()), prefix);
    const std::string boundary = contentType.substr(prefix.size());
    ASSERT_FALSE(boundary.empty());
    const std::string expected = "--" + boundary + "\r\n" +
                                 "Content-Disposition: form-data; name=\"title\"\r\n\r\n"
                                 "Cover\r\n"
                                 "--" +
                                 boundary + "\r\n" +
                                 "Content-Disposition: form-data; name=\"file\"; filename=\"note.txt\"\r\n"
                                 "Content-Type: text/plain\r\n\r\n"
                                 "line one\nline two\n\r\n"
                                 "--" +
                                 boundary + "--\r\n";
    EXPECT_EQ(requests[2].body, expected);
}

TEST(ScriptedServer, ArrivalTimesShowTheClientsPauses) {
    ScriptedServer server;
    // The 503 has no body: curl would print it before retrying.
    server.script({{.status = 503}, {.body = "ok"}});
    const auto before = Clock::now();
    const ProcessResult result = curl({"--retry", "1", "--retry-delay", "1", server.baseURL() + "/retry"});
    const auto after = Clock::now();
    EXPECT_EQ(result.out, "ok");

    const std::vector<RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_LE(before, requests[0].arrival);
    EXPECT_LE(requests[1].arrival, after);
    const auto pause = requests[1].arrival - requests[0].arrival;
    EXPECT_GE(pause, 900ms);
    EXPECT_LT(pause, 5s);
}

TEST(ScriptedServer, ExactAnswerBytesForPipelinedRequests) {
    ScriptedServer server;
    server.script({{.body = "first"}, {.status = 201, .body = "second", .headers = {{"X-A", "b"}}}, {.status = 204}});
    RawClient client(server.port());
    client.write(
        "GET /one HTTP/1.1\r\nHost: h\r\n\r\n"
        "HEAD /two HTTP/1.1\r\nHost: h\r\n\r\n"
        "DELETE /three HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(client.readToEnd(),
              std::optional<std::string>("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfirst"
                                         "HTTP/1.1 201 Created\r\nX-A: b\r\nContent-Length: 6\r\n\r\n"
                                         "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n"));
    const std::vector<RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].method, "HEAD");
    EXPECT_EQ(requests[2].method, "DELETE");
    EXPECT_EQ(requests[2].path, "/three");
}

TEST(ScriptedServer, SendsContinueBeforeTheBodyWhenAsked) {
    ScriptedServer server;
    server.script({{.body = "ok"}});
    RawClient client(server.port());
    client.write(
        "PUT /upload HTTP/1.1\r\nHost: h\r\nContent-Length: 4\r\nExpect: 100-continue\r\nConnection: close\r\n\r\n");
    const std::string interim = "HTTP/1.1 100 Continue\r\n\r\n";
    EXPECT_EQ(client.read(interim.size()), interim);
    client.write("data");
    EXPECT_EQ(client.readToEnd(),
              std::optional<std::string>("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok"));
    const std::vector<RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("Expect"), std::optional<std::string>("100-continue"));
    EXPECT_EQ(requests[0].body, "data");
}

TEST(ScriptedServer, RejectsOversizedAndMalformedRequests) {
    ScriptedServer server(8);
    server.script({{.body = "accepted"}});
    const auto answer = [&](const std::string& request) {
        RawClient client(server.port());
        client.write(request);
        return client.readToEnd().value_or("(no close)");
    };
    // Exactly at the limit, with a chunk extension and a trailer.
    EXPECT_EQ(answer("POST /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                     "5;name=value\r\nhello\r\n3\r\nabc\r\n0\r\nX-Trailer: t\r\n\r\n"),
              "HTTP/1.1 200 OK\r\nContent-Length: 8\r\nConnection: close\r\n\r\naccepted");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].body, "helloabc");

    const std::string tooLarge = "HTTP/1.1 413 Content Too Large\r\n";
    EXPECT_EQ(answer("POST /b HTTP/1.1\r\nContent-Length: 9\r\n\r\n").substr(0, tooLarge.size()), tooLarge);
    EXPECT_EQ(answer("POST /b HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n").substr(0, tooLarge.size()),
              tooLarge);
    EXPECT_EQ(answer("POST /b HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n4\r\nmore\r\n0\r\n\r\n")
                  .substr(0, tooLarge.size()),
              tooLarge);

    const std::string bad = "HTTP/1.1 400 Bad Request\r\n";
    for (const std::string request :
         {"GET /x\r\n\r\n", "GET / HTTP/1.1\r\nHost: h\r\n folded\r\n\r\n",
          "GET / HTTP/1.1\r\nContent-Length: abc\r\n\r\n", "GET / HTTP/1.1\r\nNo colon\r\n\r\n",
          "POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n",
          "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"}) {
        EXPECT_EQ(answer(request).substr(0, bad.size()), bad) << request;
    }
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(ScriptedServer, MisbehavioursAsCurlSeesThem) {
    ScriptedServer server;
    const std::string url = server.baseURL();
    server.script({{.misbehave = Misbehave::CloseWithoutAnswer},
                   {.body = "partial", .misbehave = Misbehave::TruncatedBody},
                   {.misbehave = Misbehave::NeverAnswer},
                   {.body = "late", .delay = 3000ms}});

    const ProcessResult empty = curl({url + "/close"});
    EXPECT_EQ(empty.exitCode, 52) << empty.err;  // empty reply from server

    const ProcessResult truncated = curl({url + "/truncated"});
    EXPECT_EQ(truncated.exitCode, 18) << truncated.err;  // partial file
    EXPECT_EQ(truncated.out, "partial");

    const ProcessResult never = curl({"--max-time", "1", url + "/never"});
    EXPECT_EQ(never.exitCode, 28) << never.err;  // operation timed out

    const ProcessResult late = curl({"--max-time", "0.5", url + "/late"});
    EXPECT_EQ(late.exitCode, 28) << late.err;
    EXPECT_EQ(late.out, "");

    // The server goes on serving after each of them.
    EXPECT_EQ(curl({"--write-out", " %{http_code}", url + "/after"}).out, "no scripted answer 404");
    const std::vector<RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0].path, "/close");
    EXPECT_EQ(requests[2].path, "/never");
    EXPECT_EQ(requests[3].path, "/late");
}

TEST(ScriptedServer, SlowBodiesToConcurrentClients) {
    ScriptedServer server;
    const std::string body = "0123456789abcdefghij";
    server.fallback({.body = body, .misbehave = Misbehave::SlowBody});
    const std::string url = server.baseURL();

    const auto start = Clock::now();
    std::vector<std::future<ProcessResult>> complete;
    for (int i = 0; i < 3; ++i)
        complete.push_back(std::async(std::launch::async, [&] { return curl({url + "/slow"}); }));
    auto cut = std::async(std::launch::async, [&] { return curl({"--max-time", "1", url + "/cut"}); });
    for (auto& f : complete) {
        const ProcessResult result = f.get();
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, body);
    }
    const auto elapsed = Clock::now() - start;
    // Each answer takes about 2 s; one after another they would take 6.
    EXPECT_GE(elapsed, 1s);
    EXPECT_LT(elapsed, 5s);

    // A client whose time runs out gets the first pieces only.
    const ProcessResult partial = cut.get();
    EXPECT_EQ(partial.exitCode, 28) << partial.err;
    EXPECT_FALSE(partial.out.empty());
    EXPECT_LT(partial.out.size(), body.size());
    EXPECT_EQ(body.substr(0, partial.out.size()), partial.out);
    EXPECT_EQ(server.requests().size(), 4u);
}

TEST(ScriptedServer, RedirectLoopEndsInTooManyRedirects) {
    ScriptedServer server;
    server.fallback({.status = 302, .headers = {{"Location", "/loop"}}});
    const ProcessResult result = curl({"--location", "--max-redirs", "3", server.baseURL() + "/loop"});
    EXPECT_EQ(result.exitCode, 47) << result.err;  // too many redirects
    const std::vector<RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    for (const RecordedRequest& request : requests) EXPECT_EQ(request.target, "/loop");
}

TEST(ScriptedServer, DestructorClosesOpenConnectionsPromptly) {
    auto server = std::make_unique<ScriptedServer>();
    server->fallback({.misbehave = Misbehave::NeverAnswer});
    // Connections are accepted in order: once the last one's request is in, all three are served.
    RawClient idle(server->port());
    RawClient halfway(server->port());
    halfway.write("POST /upload HTTP/1.1\r\nHost: h\r\nContent-Length: 10\r\n\r\nabc");
    RawClient waiting(server->port());
    waiting.write("GET /never HTTP/1.1\r\nHost: h\r\n\r\n");
    ASSERT_TRUE(waitForRequests(*server, 1));

    const auto start = Clock::now();
    server.reset();
    EXPECT_LT(Clock::now() - start, 2s);
    EXPECT_EQ(waiting.readToEnd(), std::optional<std::string>(""));
    EXPECT_EQ(idle.readToEnd(), std::optional<std::string>(""));
    EXPECT_EQ(halfway.readToEnd(), std::optional<std::string>(""));
}

}  // namespace
}  // namespace veltrane::testing
