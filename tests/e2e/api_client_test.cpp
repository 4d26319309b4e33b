// The resource commands of the built program against a scripted server: what libcurl puts on the
// wire, and the failures only a real socket gives. What each command sends and prints, its
// retries and the failures before anything is sent are tested in-process on fakes.
#include "service_test_fixture.hpp"

namespace veltrane::testing {
namespace {

using Answer = ScriptedAnswer;
using namespace std::chrono_literals;

TEST_F(ServiceCommands, WhatReachesTheServer) {
    writeConfig("dev", {{"dev", server.baseURL() + "//"}});
    const std::string payload = session.home() + "/post.json";
    writeFile(payload, "{\n  \"title\": \"Hi <b>\",\n  \"views\": 9007199254740993,\n  \"a\": [1, 2.50]\n}\n");
    const std::string jsonBody = R"({"a":[1,2.5],"title":"Hi \u003cb\u003e","views":9007199254740992})";
    const struct {
        std::vector<std::string> args;
        std::string method, target, body;
    } cases[] = {
        {{"sites", "list"}, "GET", "/sites/", ""},
        {{"posts", "list", "--site", "blog", "--search", "a b&c", "--page", "2"},
         "GET",
         "/blog/posts/?page=2&search=a+b%26c&size=20",
         ""},
        {{"sites", "get", "\u00e9t\u00e9"}, "GET", "/sites/%C3%A9t%C3%A9", ""},
        {{"sites", "get", "x#fragment"}, "GET", "/sites/x", ""},
        {{"posts", "create", "--site", "blog", "--file", payload}, "POST", "/blog/posts/", jsonBody},
        {{"posts", "update", "5", "--site", "blog", "--file", payload}, "PATCH", "/blog/posts/5", jsonBody},
    };
    server.fallback(Answer{200, "{}"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const std::size_t before = requestCount();
        const ProcessResult run = this->run(c.args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        ASSERT_EQ(requestCount(), before + 1);
        const RecordedRequest r = server.requests().back();
        EXPECT_EQ(r.method, c.method);
        EXPECT_EQ(r.target, c.target);
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(r.header("Accept"), "application/json");
        EXPECT_EQ(r.header("Authorization"), "Bearer tok");
        EXPECT_EQ(r.header("User-Agent").value_or("").rfind("veltrane/", 0), 0u);
        // None of curl's own: no form type, no Expect, a length only with a body.
        EXPECT_EQ(r.header("Content-Type"),
                  c.body.empty() ? std::nullopt : std::optional<std::string>("application/json"));
        EXPECT_EQ(r.header("Expect"), std::nullopt);
        EXPECT_EQ(r.header("Content-Length"),
                  c.body.empty() ? std::nullopt : std::optional(std::to_string(c.body.size())));
    }
}

// Each failure is the real thing: a closed port, a server that stops answering or sending, and a
// scheme libcurl is told not to speak.
TEST_F(ServiceCommands, TransportFailures) {
    // The run failed with a message that starts so; the rest is libcurl's.
    const auto expectFailure = [this](const std::vector<std::string>& args, const std::string& start) {
        const ProcessResult r = run(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err.rfind("Error: " + start, 0), 0u) << r.err;
    };
    const std::string deadURL = "http://127.0.0.1:" + std::to_string(closedLoopbackPort());
    writeConfig("dev", {{"dev", deadURL}});
    expectFailure({"sites", "list"}, "request failed: Get \"" + deadURL + "/sites/\": ");

    writeConfig("dev", {{"dev", server.baseURL()}});
    server.script({Answer{200, "{}", {}, 3000ms}});
    ProcessResult slow = run({"sites", "list", "--timeout", "1s"});
    // Ended by the time limit, not by the answer, however slow the machine.
    EXPECT_EQ(slow.exitCode, 1);
    EXPECT_EQ(slow.err.rfind("Error: request failed: Get \"", 0), 0u) << slow.err;
    EXPECT_NE(slow.err.find("timed out"), std::string::npos) << slow.err;
    EXPECT_EQ(requestCount(), 1u);  // a time-out is not retried

    Answer truncated{200, R"({"partial": true, "more": "yes"})"};
    truncated.misbehave = Answer::Misbehave::TruncatedBody;
    server.script({truncated});
    expectFailure({"sites", "list"}, "read response body: ");

    Answer slowBody{200, R"({"slow": "but whole"})"};
    slowBody.misbehave = Answer::Misbehave::SlowBody;
    server.script({slowBody});
    expectOut({"sites", "list"}, "slow                     but whole\n");
    server.script({slowBody});
    expectFailure({"sites", "list", "--timeout", "700ms"}, "read response body: ");

    Answer hangUp;
    hangUp.misbehave = Answer::Misbehave::CloseWithoutAnswer;
    server.script({hangUp});
    expectFailure({"sites", "list"}, "request failed: ");
    EXPECT_EQ(requestCount(), 5u);  // one attempt each

    writeConfig("dev", {{"dev", "ftp://" + server.baseURL().substr(7)}});
    expectFailure({"sites", "list"}, "request failed: ");
    EXPECT_EQ(requestCount(), 5u);
}

}  // namespace
}  // namespace veltrane::testing
