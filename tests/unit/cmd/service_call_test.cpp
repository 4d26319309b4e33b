// The frame the service commands share, run in-process through sites, posts, media and auth on the
// fake transport and an in-memory token store: what is sent, what is printed, what a retried call
// reports, how a failed exchange is worded, and the order in which failures surface before
// anything is sent.
#include <utility>
#include <vector>

#include "service_on_fakes.hpp"
#include "version/build_info.hpp"

namespace veltrane::testing {
namespace {

using namespace std::chrono_literals;

using ResourcesOnFakes = ServiceOnFakes;

TEST_F(ResourcesOnFakes, WithoutATokenNothingIsSent) {
    EXPECT_EQ(veltrane.run({"auth", "logout"}).out, "Logged out profile \"dev\"\n");
    const std::string photo = file("cat.png", "png");
    for (const cli::Args& args : {cli::Args{"auth", "whoami"},
                                  {"sites", "list"},
                                  {"posts", "delete", "1", "--site", "b"},
                                  {"media", "upload", "--site", "b", "--path", photo}}) {
        const InProcessResult r = veltrane.run(args);
        EXPECT_EQ(r.error, "no token found; run `veltrane auth login`") << args[0] << " " << args[1];
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(transport.requests().size(), 0u);
}

TEST_F(ResourcesOnFakes, AStoredTokenWithControlCharactersIsNeverSent) {
    const std::string photo = file("cat.png", "png");
    const std::string stored = "the stored token holds a control character; run `veltrane auth login`";
    const std::string storedForDev =
        "the token stored for profile \"dev\" holds a control character; run `veltrane auth login --profile dev`";
    const struct {
        cli::Args args;
        std::string message;
    } commands[] = {
        {{"auth", "whoami"}, stored},
        {{"sites", "list"}, stored},
        {{"media", "upload", "--site", "b", "--path", photo}, stored},
        {{"api", "request", "--path", "/sites/"}, storedForDev},
        {{"api", "sites", "get-sites"}, storedForDev},
    };
    const std::string doctor =
        "config_path: " + veltrane.configPath + "\ncurrent_profile: dev\nbase_url: " + kBase + "/\nhas_token: yes\n";
    for (const std::string& token : {std::string("tok\r\nX-Injected: yes"), std::string("tok\n"), std::string("\rtok"),
                                     std::string("t\x1b[2Jok")}) {
        keyring::SaveToken(store.opener(), "dev", token);
        for (const auto& c : commands) {
            const InProcessResult r = veltrane.run(c.args);
            EXPECT_EQ(r.error, c.message) << c.args[0] << " " << c.args[1];
            EXPECT_EQ(r.out, "");
        }
        const InProcessResult r = veltrane.run({"doctor"});
        EXPECT_EQ(r.error, std::nullopt);
        EXPECT_EQ(r.out, doctor);
    }
    EXPECT_EQ(transport.requests().size(), 0u);
}

TEST_F(ResourcesOnFakes, FailuresSurfaceInOrderAndSendNothing) {
    profiles("dev", {{"dev", std::string(kBase) + "/"}, {"anon", kBase}, {"empty", ""}});
    const std::string list = file("list.json", "[1, 2]");
    const std::string none = settingsDir() + "/none.json";
    const struct {
        cli::Args args;
        std::string message;
    } cases[] = {
        {{"posts", "get"}, "accepts 1 arg(s), received 0"},
        {{"posts", "update", "--profile", "missing", "--file", list}, "accepts 1 arg(s), received 0"},
        {{"media", "delete", "a", "b", "--profile", "missing"}, "accepts 1 arg(s), received 2"},
        {{"sites", "get", "--profile", "missing"}, "accepts 1 arg(s), received 0"},
        {{"posts", "list", "--profile", "missing"}, "profile \"missing\" does not exist"},
        {{"posts", "create", "--profile", "missing"}, "profile \"missing\" does not exist"},
        {{"posts", "list", "--profile", "empty"}, "profile \"empty\" has no base_url set"},
        {{"--profile", "anon", "posts", "delete", "1", "--site", "blog"}, "no token found; run `veltrane auth login`"},
        {{"posts", "create", "--file", list}, "site is required; provide --site"},
        {{"posts", "create", "--site", "  "}, "site is required; provide --site"},
        {{"posts", "list", "--site", "  "}, "site is required; provide --site"},
        {{"posts", "create", "--site", "blog"}, "--file is required"},
        {{"posts", "update", "1", "--site", "blog", "--file", list},
         "unmarshal json payload: the payload is not a JSON object"},
        {{"posts", "create", "--site", "b", "--file", none},
         "read file \"" + none + "\": open " + none + ": no such file or directory"},
        {{"media", "upload", "--path", list}, "site is required; provide --site"},
        {{"media", "upload", "--site", "b"}, "--path is required"},
    };
    for (const auto& c : cases) {
        const InProcessResult r = veltrane.run(c.args);
        EXPECT_EQ(r.error, c.message);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(transport.requests().size(), 0u);
}

TEST_F(ResourcesOnFakes, AnUnknownViewFailsBeforeAnythingElse) {
    const std::string post = file("post.json", R"({"title": "T"})");
    const std::string photo = file("cat.png", "png");
    std::filesystem::remove(veltrane.configPath);
    store.unusable = true;  // a store lookup would fail differently
    const struct {
        cli::Args args;
        std::string format;
    } cases[] = {
        {{"posts", "create", "--site", "b", "--file", post, "--output", "xml"}, "xml"},
        {{"media", "upload", "--site", "b", "--path", photo, "--output", " json"}, " json"},
        {{"--output", "Tabel", "media", "delete", "9", "--site", "b"}, "Tabel"},
        {{"sites", "list", "--output", "", "--profile", "missing"}, ""},
        {{"auth", "whoami", "--output", "xml"}, "xml"},
        {{"api", "request", "--output", "xml"}, "xml"},
        {{"api", "sites", "get-sites", "--output", "xml"}, "xml"},
    };
    for (const auto& c : cases) {
        const InProcessResult r = veltrane.run(c.args);
        EXPECT_EQ(r.error, "unsupported output format \"" + c.format + "\"") << c.args[0] << " " << c.args[1];
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(std::filesystem::exists(veltrane.configPath));
    EXPECT_EQ(store.opens, 0);
    EXPECT_EQ(transport.opened(), 0);

    // Commands that print fixed texts take any --output.
    EXPECT_EQ(veltrane.run({"config", "list", "--output", "xml"}).out, "* dev -> http://localhost:8000\n");
}

TEST_F(ResourcesOnFakes, ProfilesWithoutABaseURLNeverReachTheTokenStore) {
    profiles("empty", {{"empty", ""}});
    store.unusable = true;  // a store lookup would fail differently
    EXPECT_EQ(veltrane.run({"auth", "logout"}).error, "profile \"empty\" has no base_url set");
    EXPECT_EQ(veltrane.run({"sites", "list", "--profile", "nope"}).error, "profile \"nope\" does not exist");
    EXPECT_EQ(store.opens, 0);
    EXPECT_EQ(transport.opened(), 0);
}

TEST_F(ResourcesOnFakes, UnusableBaseURLsSendNothing) {
    for (const std::string url : {"localhost:8000", "http://bad host", "http://[::1"}) {
        profiles("dev", {{"dev", url}});
        const InProcessResult r = veltrane.run({"sites", "list"});
        ASSERT_TRUE(r.error.has_value()) << url;
        // What follows is libcurl's reason.
        EXPECT_EQ(r.error->rfind("create request: parse \"" + url + "/sites/\": ", 0), 0u) << *r.error;
    }
    EXPECT_EQ(transport.requests().size(), 0u);
}

TEST_F(ResourcesOnFakes, RequestsGoOutAsTyped) {
    profiles("dev", {{"dev", std::string(kBase) + "//"}});
    const std::string own = "veltrane/" + std::string(version::Version);

    transport.answer({200, R"([{"id": 1, "identifier": "blog"}])"});
    const InProcessResult r = veltrane.run({"sites", "list", "--site", "ignored", "extra"});
    EXPECT_EQ(r.error, std::nullopt) << r.err;
    EXPECT_EQ(r.out, "[1]\nid                       1\nidentifier               blog\n\n");

    const struct {
        cli::Args args;
        std::string target;
    } cases[] = {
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
        transport.answer({200, "{}"});
        cli::Args args = c.args;
        args.insert(args.end(), {"--site", "  blog  "});
        EXPECT_EQ(veltrane.run(args).error, std::nullopt) << c.target;
    }
    const std::vector<SentRequest>& sent = transport.requests();
    ASSERT_EQ(sent.size(), std::size(cases) + 1);
    EXPECT_EQ(sent[0].url, std::string(kBase) + "/sites/");
    for (std::size_t i = 0; i < sent.size(); ++i) {
        if (i > 0) {
            EXPECT_EQ(sent[i].url, kBase + cases[i - 1].target);
        }
        EXPECT_EQ(sent[i].method, "GET");
        EXPECT_EQ(sent[i].body, std::nullopt);
        EXPECT_EQ(sent[i].header("Accept"), "application/json");
        EXPECT_EQ(sent[i].header("Authorization"), "Bearer tok");
        EXPECT_EQ(sent[i].header("User-Agent"), own);
        EXPECT_EQ(sent[i].header("Content-Type"), std::nullopt);
    }
}

TEST_F(ResourcesOnFakes, AnswersArePrintedByKind) {
    const struct {
        FakeAnswer answer;
        cli::Args args;
        std::string out;
    } cases[] = {
        {{204, ""}, {"sites", "list"}, "status                   ok\n"},
        {{200, "\n"}, {"sites", "list"}, "raw                      \n\n"},
        {{200, "null"}, {"sites", "list"}, "null\n"},
        {{200, " [1, 2] "}, {"sites", "list"}, "[1]\n1\n\n[2]\n2\n\n"},
        {{200, "<html>hi</html>"}, {"sites", "list"}, "raw                      <html>hi</html>\n"},
        {{201, R"({"big": 9007199254740993, "n": 42})"},
         {"sites", "list"},
         "big                      9.007199254740992e+15\nn                        42\n"},
        // A body that is not UTF-8 is shown as received in the table, replaced in JSON.
        {{200, "bin\xff\xfe"}, {"sites", "list"}, "raw                      bin\xff\xfe\n"},
        {{200, "bin\xff\xfe"}, {"sites", "list", "--output", "json"}, "{\n  \"raw\": \"bin\\ufffd\\ufffd\"\n}\n"},
        {{204, ""}, {"posts", "delete", "9", "--site", "blog", "--output", "json"}, "{\n  \"status\": \"ok\"\n}\n"},
    };
    for (const auto& c : cases) {
        transport.answer(c.answer);
        const InProcessResult r = veltrane.run(c.args);
        EXPECT_EQ(r.error, std::nullopt) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }

    // Large answers are printed whole.
    const std::string huge(20 << 20, 'x');
    transport.answer({200, "[\"" + huge + "\"]"});
    const InProcessResult r = veltrane.run({"sites", "list", "--output", "json"});
    EXPECT_EQ(r.error, std::nullopt);
    EXPECT_TRUE(r.out == "[\n  \"" + huge + "\"\n]\n") << r.out.size() << " bytes";
}

TEST_F(ResourcesOnFakes, ARetriedCallReportsItsLastAnswer) {
    const struct {
        std::vector<FakeAnswer> answers;
        std::optional<std::string> error;
        std::string out;
    } cases[] = {
        {{{503, "busy"}, {503, "busy"}, {503, "  still busy\n"}}, "api request failed with status 503: still busy", ""},
        {{{429, "slow down"}, {200, R"({"ok": true})"}}, std::nullopt, "ok                       true\n"},
    };
    for (const auto& c : cases) {
        const std::size_t sentBefore = transport.requests().size();
        for (const FakeAnswer& answer : c.answers) transport.answer(answer);
        const InProcessResult r = veltrane.run({"sites", "list"});
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(transport.requests().size() - sentBefore, c.answers.size());
    }
    EXPECT_EQ(transport.pauses(), (std::vector<std::chrono::milliseconds>{300ms, 600ms, 300ms}));
}

// How an exchange that brought no whole answer is reported; it is not tried again.
TEST_F(ResourcesOnFakes, FailedExchangesInTheCommandsWords) {
    using Stage = client::HttpFailure::Stage;
    const std::string base = kBase;
    const std::string post = file("post.json", R"({"title": "Hi"})");
    const struct {
        cli::Args args;
        Stage stage;
        std::string reason, message;
    } cases[] = {
        {{"sites", "list"},
         Stage::NoAnswer,
         "Connection refused",
         "request failed: Get \"" + base + "/sites/\": Connection refused"},
        {{"posts", "get", "1", "--site", "blog"},
         Stage::NoAnswer,
         "Operation timed out",
         "request failed: Get \"" + base + "/blog/posts/1\": Operation timed out"},
        {{"posts", "create", "--site", "blog", "--file", post},
         Stage::NoAnswer,
         "Empty reply from server",
         "request failed: Post \"" + base + "/blog/posts/\": Empty reply from server"},
        {{"sites", "list"}, Stage::Body, "transfer closed", "read response body: transfer closed"},
        {{"auth", "login", "--username", "ada", "--password", "pw"},
         Stage::NoAnswer,
         "Connection refused",
         "login request failed: Post \"" + base + "/auth/login\": Connection refused"},
        {{"auth", "login", "--username", "ada", "--password", "pw"},
         Stage::Body,
         "transfer closed",
         "decode login response: transfer closed"},
    };
    for (const auto& c : cases) {
        FakeAnswer answer;
        answer.failure = client::HttpFailure{c.stage, c.reason};
        transport.answer(answer);
        const InProcessResult r = veltrane.run(c.args);
        EXPECT_EQ(r.error, c.message);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(transport.requests().size(), std::size(cases));
    EXPECT_EQ(transport.pauses().size(), 0u);
}

}  // namespace
}  // namespace veltrane::testing
