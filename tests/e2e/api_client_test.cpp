// The API client as the resource commands use it, against a scripted server: URLs, headers,
// retries and their pauses, answer decoding and every failure.
#include "service_test_fixture.hpp"

namespace veltrane::testing {
namespace {

using Answer = ScriptedAnswer;
using namespace std::chrono_literals;

long millisBetween(const RecordedRequest& a, const RecordedRequest& b) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(b.arrival - a.arrival).count());
}

TEST_F(ServiceCommands, RequestLineAndHeaders) {
    writeConfig("dev", {{"dev", server.baseURL() + "//"}});
    server.script({Answer{200, R"([{"id": 1, "identifier": "blog"}])"}});
    expectOut({"sites", "list", "--site", "ignored", "extra"},
              "[1]\nid                       1\nidentifier               blog\n\n");
    const std::vector<RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const RecordedRequest& r = requests[0];
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.target, "/sites/");
    EXPECT_EQ(r.header("Accept"), "application/json");
    EXPECT_EQ(r.header("Authorization"), "Bearer tok");
    EXPECT_EQ(r.header("User-Agent").value_or("").rfind("veltrane/", 0), 0u);
    for (const char* absent : {"Content-Type", "Expect", "Content-Length"}) {
        EXPECT_EQ(r.header(absent), std::nullopt) << absent;
    }
    EXPECT_EQ(r.body, "");
}

TEST_F(ServiceCommands, QueriesAndPaths) {
    server.fallback(Answer{200, "{}"});
    const struct {
        std::vector<std::string> args;
        std::string target;
    } cases[] = {
        {{"posts", "list"}, "/blog/posts/?page=1&size=20"},
        {{"posts", "list", "--page", "0", "--size", "-5"}, "/blog/posts/?"},
        {{"posts", "list", "--search", "a b&c", "--page", "2"}, "/blog/posts/?page=2&search=a+b%26c&size=20"},
        {{"media", "list"}, "/blog/media/?page=1&size=20"},
        {{"media", "list", "--include-subfolders", "--file-type", "spreadsheet", "--folder-id", "f 1", "--search", "x",
          "--size", "0", "--page", "0"},
         "/blog/media/?file_type=spreadsheet&folder_id=f+1&include_subfolders=true&search=x"},
        {{"media", "list", "--include-subfolders=false"}, "/blog/media/?page=1&size=20"},
        {{"posts", "get", "7"}, "/blog/posts/7"},
        {{"media", "get", "m1"}, "/blog/media/m1"},
        {{"sites", "get", "a/b"}, "/sites/a/b"},
        {{"sites", "get", "a b"}, "/sites/a%20b"},
        {{"sites", "get", "x?y=1"}, "/sites/x?y=1"},
        {{"sites", "get", "x#fragment"}, "/sites/x"},
        {{"sites", "get", "\u00e9t\u00e9"}, "/sites/%C3%A9t%C3%A9"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--site", "  blog  "});
        ProcessResult r = run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        ASSERT_FALSE(server.requests().empty());
        EXPECT_EQ(server.requests().back().target, c.target) << c.args[0] << " " << c.args[1];
    }
}

TEST_F(ServiceCommands, RetriesOverloadAndServerFaults) {
    server.script({Answer{503, "busy"}, Answer{503, "busy"}, Answer{503, "  still busy\n"}});
    expectError({"sites", "list"}, "api request failed with status 503: still busy");
    std::vector<RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    // 300 ms, then 600 ms; the bounds leave room for a loaded machine but tell the two apart.
    EXPECT_GE(millisBetween(requests[0], requests[1]), 290);
    EXPECT_LT(millisBetween(requests[0], requests[1]), 590);
    EXPECT_GE(millisBetween(requests[1], requests[2]), 590);
    EXPECT_LT(millisBetween(requests[1], requests[2]), 1200);

    ScriptedServer second;
    writeConfig("dev", {{"dev", second.baseURL()}});
    second.script({Answer{429, "slow down"}, Answer{200, R"({"ok": true})"}});
    expectOut({"sites", "list"}, "ok                       true\n");
    ASSERT_EQ(second.requests().size(), 2u);
    EXPECT_GE(millisBetween(second.requests()[0], second.requests()[1]), 290);

    for (int status : {404, 499, 400, 301}) {
        ScriptedServer final;
        writeConfig("dev", {{"dev", final.baseURL()}});
        final.fallback(Answer{status, "no"});
        expectError({"sites", "list"}, "api request failed with status " + std::to_string(status) + ": no");
        EXPECT_EQ(final.requests().size(), 1u) << status;
    }
}

TEST_F(ServiceCommands, AnswerBodies) {
    const struct {
        Answer answer;
        std::string table;
    } cases[] = {
        {Answer{204, ""}, "status                   ok\n"},
        {Answer{200, "\n"}, "raw                      \n\n"},
        {Answer{200, "null"}, "null\n"},
        {Answer{200, " [1, 2] "}, "[1]\n1\n\n[2]\n2\n\n"},
        {Answer{200, "<html>hi</html>"}, "raw                      <html>hi</html>\n"},
        {Answer{201, R"({"big": 9007199254740993, "n": 42})"},
         "big                      9.007199254740992e+15\nn                        42\n"},
    };
    for (const auto& c : cases) {
        server.script({c.answer});
        expectOut({"sites", "list"}, c.table);
    }
    // A body that is not UTF-8 is shown as received in the table, replaced in JSON.
    server.script({Answer{200, "bin\xff\xfe"}});
    expectOut({"sites", "list"}, "raw                      bin\xff\xfe\n");
    server.script({Answer{200, "bin\xff\xfe"}});
    expectOut({"sites", "list", "--output", "json"}, "{\n  \"raw\": \"bin\\ufffd\\ufffd\"\n}\n");
    const std::string huge(20 << 20, 'x');
    server.script({Answer{200, "[\"" + huge + "\"]"}});
    ProcessResult big = run({"sites", "list", "--output", "json"});
    EXPECT_EQ(big.exitCode, 0);
    EXPECT_EQ(big.out, "[\n  \"" + huge + "\"\n]\n");

    server.script({Answer{403, "  Forbidden\n"}});
    expectError({"sites", "list"}, "api request failed with status 403: Forbidden");
    server.script({Answer{204, ""}});
    expectOut({"posts", "delete", "9", "--site", "blog", "--output", "json"}, "{\n  \"status\": \"ok\"\n}\n");
}

TEST_F(ServiceCommands, TransportFailures) {
    const std::string deadURL = "http://127.0.0.1:" + std::to_string(closedLoopbackPort());
    writeConfig("dev", {{"dev", deadURL}});
    ProcessResult refused = run({"sites", "list"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err.rfind("Error: request failed: Get \"" + deadURL + "/sites/\": ", 0), 0u) << refused.err;

    writeConfig("dev", {{"dev", server.baseURL()}});
    server.script({Answer{200, "{}", {}, 3000ms}});
    ProcessResult slow = run({"sites", "list", "--timeout", "1s"});
    // Ended by the time limit, not by the answer, however slow the machine.
    EXPECT_EQ(slow.err.rfind("Error: request failed: Get \"", 0), 0u) << slow.err;
    EXPECT_NE(slow.err.find("timed out"), std::string::npos) << slow.err;
    EXPECT_EQ(server.requests().size(), 1u);  // a time-out is not retried

    Answer never;
    never.misbehave = Answer::Misbehave::NeverAnswer;
    server.script({never});
    EXPECT_EQ(run({"sites", "list", "--timeout", "500ms"}).exitCode, 1);

    Answer truncated{200, R"({"partial": true, "more": "yes"})"};
    truncated.misbehave = Answer::Misbehave::TruncatedBody;
    server.script({truncated});
    ProcessResult cut = run({"sites", "list"});
    EXPECT_EQ(cut.err.rfind("Error: read response body: ", 0), 0u) << cut.err;

    Answer slowBody{200, R"({"slow": "but whole"})"};
    slowBody.misbehave = Answer::Misbehave::SlowBody;
    server.script({slowBody});
    expectOut({"sites", "list"}, "slow                     but whole\n");
    server.script({slowBody});
    ProcessResult tooSlow = run({"sites", "list", "--timeout", "700ms"});
    EXPECT_EQ(tooSlow.err.rfind("Error: read response body: ", 0), 0u) << tooSlow.err;

    Answer hangUp;
    hangUp.misbehave = Answer::Misbehave::CloseWithoutAnswer;
    server.script({hangUp});
    ProcessResult empty = run({"sites", "list"});
    EXPECT_EQ(empty.err.rfind("Error: request failed: ", 0), 0u) << empty.err;

    server.script({});
    server.fallback(Answer{302, "", {{"Location", "/sites/"}}});
    ProcessResult loop = run({"sites", "list"});
    EXPECT_EQ(loop.err.rfind("Error: request failed: ", 0), 0u) << loop.err;
    EXPECT_EQ(requestCount(), 6u + 11u);  // the loop: the first try and ten redirects
}

TEST_F(ServiceCommands, UnusableBaseURLsSendNothing) {
    for (const std::string url : {"localhost:8000", "http://bad host", "http://[::1"}) {
        writeConfig("dev", {{"dev", url}});
        ProcessResult r = run({"sites", "list"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err.rfind("Error: create request: parse \"", 0), 0u) << url << ": " << r.err;
    }
    writeConfig("dev", {{"dev", "ftp://" + server.baseURL().substr(7)}});
    EXPECT_EQ(run({"sites", "list"}).err.rfind("Error: request failed: ", 0), 0u);
    EXPECT_EQ(requestCount(), 0u);
}

TEST_F(ServiceCommands, JSONBodies) {
    const std::string payload = session.home() + "/post.json";
    writeFile(payload, "{\n  \"title\": \"Hi <b>\",\n  \"views\": 9007199254740993,\n  \"a\": [1, 2.50]\n}\n");
    server.fallback(Answer{201, R"({"id": 5})"});
    expectOut({"posts", "create", "--site", "blog", "--file", payload}, "id                       5\n");
    expectOut({"posts", "update", "5", "--site", "blog", "--file", payload}, "id                       5\n");
    const std::vector<RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const RecordedRequest& r : requests) {
        EXPECT_EQ(r.body, R"({"a":[1,2.5],"title":"Hi \u003cb\u003e","views":9007199254740992})");
        EXPECT_EQ(r.header("Content-Type"), "application/json");
        EXPECT_EQ(r.header("Expect"), std::nullopt);
    }
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/blog/posts/");
    EXPECT_EQ(requests[1].method, "PATCH");
    EXPECT_EQ(requests[1].target, "/blog/posts/5");
}

}  // namespace
}  // namespace veltrane::testing
