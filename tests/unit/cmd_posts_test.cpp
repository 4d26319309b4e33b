// The posts commands run in-process through Execute, against a scripted server, with the token in
// a real pass store.
#include "service_in_process.hpp"

namespace veltrane::testing {
namespace {

using Answer = ScriptedAnswer;

// Runs go through veltrane.run against the server member, and the tests check both ends: what the
// command printed and what the server recorded.
class PostsInProcess : public ServiceInProcess {
protected:
    // The name is fixed, so one test works with one payload file at a time.
    std::string payloadFile(const std::string& content) { return homeFile("post.json", content); }
};

// A site is trimmed, so " blog " gives /blog/. Page 0 and size -5 are dropped from the query,
// leaving a bare "?". Query names come out sorted, a space becomes "+" and "&" becomes %26, while
// the id a/b goes into the path as it is.
TEST_F(PostsInProcess, RequestsAndAnswers) {
    // The views value is 2^53 + 1, which a double cannot hold, so the body sent carries
    // 9007199254740992. The keys also come out sorted and the spaces are gone.
    const std::string payload = payloadFile(R"({"title": "Hi", "views": 9007199254740993, "a": [1, 2]})");
    const struct {
        cli::Args args;
        Answer answer;
        std::string method, target, body, out;
    } cases[] = {
        {{"posts", "list", "--site", " blog "}, {200, R"([{"id": 1, "title": "Hello"}])"}, "GET",
         "/blog/posts/?page=1&size=20", "", "[1]\nid                       1\ntitle                    Hello\n\n"},
        {{"posts", "list", "--site=blog", "--page", "0", "--size", "-5"}, {200, "[]"}, "GET", "/blog/posts/?", "",
         "No records found.\n"},
        {{"--site", "blog", "posts", "list", "--search", "a b&c", "--page", "3", "--output", "json"}, {200, "{}"}, "GET",
         "/blog/posts/?page=3&search=a+b%26c&size=20", "", "{}\n"},
        {{"posts", "get", "a/b", "--site", "blog"}, {200, R"("ok")"}, "GET", "/blog/posts/a/b", "", "\"ok\"\n"},
        {{"posts", "create", "--site", "blog", "--file", payload}, {201, R"({"id": 5})"}, "POST", "/blog/posts/",
         R"({"a":[1,2],"title":"Hi","views":9007199254740992})", "id                       5\n"},
        {{"posts", "update", "5", "--site", "blog", "--file", payload, "--output", "yaml"}, {200, R"({"id": 5})"}, "PATCH",
         "/blog/posts/5", R"({"a":[1,2],"title":"Hi","views":9007199254740992})", "id: 5\n\n"},
        {{"posts", "delete", "5", "--site", "blog"}, {204, ""}, "DELETE", "/blog/posts/5", "", "status                   ok\n"},
    };
    for (const auto& c : cases) {
        server.script({c.answer});
        const InProcessResult r = veltrane.run(c.args);
        EXPECT_EQ(r.error, std::nullopt) << r.err;
        EXPECT_EQ(r.out, c.out);
        // The newest record belongs to this run; the count after the loop proves that no run sent
        // a second request.
        const RecordedRequest request = server.requests().back();
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.target, c.target);
        EXPECT_EQ(request.body, c.body);
        EXPECT_EQ(request.header("Authorization"), "Bearer tok");
    }
    EXPECT_EQ(server.requests().size(), std::size(cases));
}

// Rows carry later faults too, which pins the order of the checks: argument count, profile, site,
// presence of --file, then payload. The first row also names a missing profile, has no site and
// holds an array, yet only the count is reported.
TEST_F(PostsInProcess, FailuresSurfaceInOrderAndSendNothing) {
    const std::string list = payloadFile("[1, 2]");
    const struct {
        cli::Args args;
        std::string message;
    } cases[] = {
        {{"posts", "update", "--profile", "missing", "--file", list}, "accepts 1 arg(s), received 0"},
        {{"posts", "create", "--profile", "missing"}, "profile \"missing\" does not exist"},
        {{"posts", "create", "--file", list}, "site is required; provide --site"},
        {{"posts", "create", "--site", "  "}, "site is required; provide --site"},
        {{"posts", "create", "--site", "blog"}, "--file is required"},
        {{"posts", "update", "1", "--site", "blog", "--file", list},
         "unmarshal json payload: the payload is not a JSON object"},
    };
    for (const auto& c : cases) {
        const InProcessResult r = veltrane.run(c.args);
        EXPECT_EQ(r.error, c.message);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(server.requests().size(), 0u);
}

// Every run starts from the defaults of the global flags: nothing of one run reaches the next.
TEST_F(PostsInProcess, RunsShareNoFlagValues) {
    // The same answer serves both runs that reach the server, so a difference in output can only
    // come from the flags.
    server.fallback(Answer{200, R"({"id": 1})"});
    EXPECT_EQ(veltrane.run({"posts", "list", "--site", "blog", "--output", "json", "--page", "2"}).out,
              "{\n  \"id\": 1\n}\n");
    // Had "blog" survived from the run before, this would list posts instead of failing.
    EXPECT_EQ(veltrane.run({"posts", "list"}).error, "site is required; provide --site");
    const InProcessResult r = veltrane.run({"posts", "get", "1", "--site", "news"});
    EXPECT_EQ(r.out, "id                       1\n");
    // Two and not three, because the run without a site sends nothing. The assertion also guards
    // the index below.
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[1].target, "/news/posts/1");
}

}  // namespace
}  // namespace veltrane::testing
