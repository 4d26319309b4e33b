// The posts commands run in-process through Execute, on the fake transport and an in-memory token
// store, and the flags and arguments of each leaf on its own.
#include "cmd_on_fakes.hpp"
#include "leaf_commands.hpp"

namespace veltrane::testing {
namespace {

using namespace cmd;

using PostsOnFakes = CommandsOnFakes;

TEST_F(PostsOnFakes, RequestsAndAnswers) {
    const std::string payload =
        file("post.json", "{\n  \"title\": \"Hi <b>\",\n  \"views\": 9007199254740993,\n  \"a\": [1, 2.50]\n}\n");
    const std::string json = R"({"a":[1,2.5],"title":"Hi \u003cb\u003e","views":9007199254740992})";
    const struct {
        cli::Args args;
        FakeAnswer answer;
        std::string method, target;
        std::optional<std::string> body;
        std::string out;
    } cases[] = {
        {{"posts", "list", "--site", " blog "},
         {200, R"([{"id": 1, "title": "Hello"}])"},
         "GET",
         "/blog/posts/?page=1&size=20",
         std::nullopt,
         "[1]\nid                       1\ntitle                    Hello\n\n"},
        {{"posts", "list", "--site=blog", "--page", "0", "--size", "-5"},
         {200, "[]"},
         "GET",
         "/blog/posts/?",
         std::nullopt,
         "No records found.\n"},
        {{"--site", "blog", "posts", "list", "--search", "a b&c", "--page", "3", "--output", "json"},
         {200, "{}"},
         "GET",
         "/blog/posts/?page=3&search=a+b%26c&size=20",
         std::nullopt,
         "{}\n"},
        {{"posts", "get", "a/b", "--site", "blog"},
         {200, R"("ok")"},
         "GET",
         "/blog/posts/a/b",
         std::nullopt,
         "\"ok\"\n"},
        {{"posts", "create", "--site", "blog", "--file", payload},
         {201, R"({"id": 5})"},
         "POST",
         "/blog/posts/",
         json,
         "id                       5\n"},
        {{"posts", "update", "5", "--site", "blog", "--file", payload},
         {200, R"({"id": 5})"},
         "PATCH",
         "/blog/posts/5",
         json,
         "id                       5\n"},
        {{"posts", "update", "5", "--site", "blog", "--file", payload, "--output", "yaml"},
         {200, R"({"id": 5})"},
         "PATCH",
         "/blog/posts/5",
         json,
         "id: 5\n\n"},
        {{"posts", "delete", "5", "--site", "blog"},
         {204, ""},
         "DELETE",
         "/blog/posts/5",
         std::nullopt,
         "status                   ok\n"},
    };
    for (const auto& c : cases) {
        transport.answer(c.answer);
        const InProcessResult r = veltrane.run(c.args);
        EXPECT_EQ(r.error, std::nullopt) << r.err;
        EXPECT_EQ(r.out, c.out);
        const SentRequest& request = transport.requests().back();
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.url, kBase + c.target);
        EXPECT_EQ(request.body, c.body);
        EXPECT_EQ(request.header("Authorization"), "Bearer tok");
        EXPECT_EQ(request.header("Content-Type"),
                  c.body ? std::optional<std::string>("application/json") : std::nullopt);
    }
    EXPECT_EQ(transport.requests().size(), std::size(cases));
}

// Every run starts from the defaults of the global flags: nothing of one run reaches the next.
TEST_F(PostsOnFakes, RunsShareNoFlagValues) {
    transport.answer({200, R"({"id": 1})"});
    transport.answer({200, R"({"id": 1})"});
    EXPECT_EQ(veltrane.run({"posts", "list", "--site", "blog", "--output", "json", "--page", "2"}).out,
              "{\n  \"id\": 1\n}\n");
    EXPECT_EQ(veltrane.run({"posts", "list"}).error, "site is required; provide --site");
    const InProcessResult r = veltrane.run({"posts", "get", "1", "--site", "news"});
    EXPECT_EQ(r.out, "id                       1\n");
    ASSERT_EQ(transport.requests().size(), 2u);
    EXPECT_EQ(transport.requests()[1].url, std::string(kBase) + "/news/posts/1");
}

TEST(CommandFlags, Posts) {
    using Received = Outcome<PostsListOptions, PostsPayloadOptions, SiteItemOptions>;
    auto addLeaves = [](cli::Command& root, app::Env& env) {
        root.addCommand(newPostsListCmd(env, keep<Received>));
        root.addCommand(newPostsGetCmd(env, keep<Received>));
        root.addCommand(newPostsCreateCmd(env, keep<Received>));
        root.addCommand(newPostsUpdateCmd(env, keep<Received>));
        root.addCommand(newPostsDeleteCmd(env, keep<Received>));
    };
    const struct {
        cli::Args args;
        Received expected;
    } cases[] = {
        {{"list"}, PostsListOptions{{}, {1, 20, ""}}},
        {{"list", "--page", "3", "--size=50", "--search", "a b&c", "extra"},
         PostsListOptions{withArgs({"extra"}), {3, 50, "a b&c"}}},
        {{"list", "--page=-2", "--size", "0", "--page", "4"}, PostsListOptions{{}, {4, 0, ""}}},
        {{"list", "--page", "two"},
         Refused{R"(invalid argument "two" for "--page" flag: strconv.ParseInt: parsing "two": invalid syntax)"}},
        {{"list", "--size"}, Refused{"flag needs an argument: --size"}},
        {{"list", "-h"}, ShowedHelp{"veltrane list [flags]"}},
        {{"get", "a/b"}, SiteItemOptions{withArgs({"a/b"}), "posts", ItemRequest::Get}},
        {{"get"}, Refused{"accepts 1 arg(s), received 0"}},
        {{"get", "-h=yes"},
         Refused{R"(invalid argument "yes" for "-h, --help" flag: strconv.ParseBool: parsing "yes": invalid syntax)"}},
        {{"create"}, PostsPayloadOptions{{}, ""}},
        {{"create", "--file=a.json", "--file", "post.json"}, PostsPayloadOptions{{}, "post.json"}},
        {{"create", "--file"}, Refused{"flag needs an argument: --file"}},
        {{"create", "-f", "post.json"}, Refused{"unknown shorthand flag: 'f' in -f"}},
        {{"update", "--file", "post.json", "5"}, PostsPayloadOptions{withArgs({"5"}), "post.json"}},
        {{"update", "5", "6", "--file", "post.json"}, Refused{"accepts 1 arg(s), received 2"}},
        {{"update", "--help"}, ShowedHelp{"veltrane update [post-id] [flags]"}},
        {{"delete", "--", "-5"}, SiteItemOptions{withArgs({"-5"}), "posts", ItemRequest::Delete}},
        {{"delete", "5", "--page", "1"}, Refused{"unknown flag: --page"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runLeaves<Received>(addLeaves, c.args), c.expected) << ::testing::PrintToString(c.args);
    }
}

}  // namespace
}  // namespace veltrane::testing
