// The request pipeline as the commands use it, on the fake transport and an in-memory token
// store: which answers are tried again, when the token is read and sent, the headers every
// request carries, the refusals before anything is sent, and how much of a failing answer a
// message quotes.
#include "cmd_on_fakes.hpp"
#include "version/build_info.hpp"

namespace veltrane::testing {
namespace {

using namespace std::chrono_literals;

TEST_F(CommandsOnFakes, OnlyAnswersThatSayTheRequestWasNotTakenAreTriedAgain) {
    const std::string post = file("post.json", R"({"title": "Hi"})");
    const std::string photo = file("cat.png", "png");
    // Listing and deleting are tried again after a 500, 502, 503 or 504 where an attempt is left.
    // Creating and updating a post might already have taken effect after a 500, 502 or 504, so
    // they repeat on 503 and 429 alone. Three attempts are the limit: 429, 503, 503 ends with the
    // last 503 as the error. The media upload and the raw api request give up at their first 503.
    const struct {
        cli::Args args;
        std::vector<int> statuses;  // the answers, in order; the last one is the command's
        std::optional<std::string> error;
    } cases[] = {
        {{"sites", "list"}, {500, 502, 504}, "api request failed with status 504: no"},
        {{"posts", "delete", "5", "--site", "blog"}, {503, 500, 204}, std::nullopt},
        {{"posts", "create", "--site", "blog", "--file", post}, {500}, "api request failed with status 500: no"},
        {{"posts", "create", "--site", "blog", "--file", post}, {502}, "api request failed with status 502: no"},
        {{"posts", "update", "5", "--site", "blog", "--file", post}, {504}, "api request failed with status 504: no"},
        {{"posts", "create", "--site", "blog", "--file", post}, {503, 429, 201}, std::nullopt},
        {{"posts", "update", "5", "--site", "blog", "--file", post},
         {429, 503, 503},
         "api request failed with status 503: no"},
        {{"sites", "list"}, {404}, "api request failed with status 404: no"},
        {{"sites", "list"}, {499}, "api request failed with status 499: no"},
        {{"sites", "list"}, {400}, "api request failed with status 400: no"},
        {{"sites", "list"}, {301}, "api request failed with status 301: no"},  // no Location: nothing to follow
        {{"media", "upload", "--site", "blog", "--path", photo}, {503}, "api request failed with status 503: no"},
        {{"api", "request", "--path", "/x"}, {503}, "api request failed with status 503: no"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + std::to_string(c.statuses.front()));
        // The transport keeps its requests and pauses over all rows, so each row looks only at
        // what was added since these two counts.
        const std::size_t sentBefore = transport.requests().size();
        const std::size_t pausesBefore = transport.pauses().size();
        // The list holds exactly as many answers as the command should use. The body "no" is what
        // the expected messages quote after the status.
        for (int status : c.statuses) transport.answer({status, status < 300 ? "{}" : "no"});
        EXPECT_EQ(veltrane.run(c.args).error, c.error);
        EXPECT_EQ(transport.requests().size() - sentBefore, c.statuses.size());
        const std::vector<std::chrono::milliseconds> pauses(transport.pauses().begin() + pausesBefore,
                                                            transport.pauses().end());
        // One pause comes before each repeat, so there is one fewer than there are answers: 500,
        // 502, 504 gives 300 ms and 600 ms, and a single answer gives none. With two entries here,
        // a row may have at most three statuses.
        const std::vector<std::chrono::milliseconds> expected = {300ms, 600ms};
        EXPECT_EQ(pauses, std::vector(expected.begin(), expected.begin() + (c.statuses.size() - 1)));
        for (std::size_t i = sentBefore; i < transport.requests().size(); ++i) {
            EXPECT_EQ(transport.requests()[i].body, transport.requests()[sentBefore].body);  // the same bytes again
        }
    }
}

TEST_F(CommandsOnFakes, TheTokenIsReadOnceAndOnlyByCommandsThatSendIt) {
    // reads is the expected number of times the store is opened and, if it is usable, the token
    // loaded. With --auth=false a header given by the caller is sent as it stands, and without one
    // the request has no Authorization at all.
    const struct {
        cli::Args args;
        int reads;
        std::optional<std::string> authorization;
    } cases[] = {
        {{"api", "request", "--path", "/x"}, 1, "Bearer tok"},
        {{"api", "sites", "get-sites"}, 1, "Bearer tok"},
        {{"sites", "list"}, 1, "Bearer tok"},
        {{"api", "request", "--path", "/x", "--auth=false", "--header", "authorization=Bearer mine"}, 0, "Bearer mine"},
        {{"api", "health", "get-live", "--auth=false"}, 0, std::nullopt},
        {{"api", "endpoints"}, 0, std::nullopt},
    };
    // The second round makes the store fail, which shows that commands expecting 0 reads work on a
    // machine without a keyring.
    for (const bool usable : {true, false}) {
        store.unusable = !usable;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.args[1] + (usable ? " with a store" : " without a store"));
            store.opens = store.loads = 0;
            const std::size_t sentBefore = transport.requests().size();
            // A run that fails on the token sends nothing, so an answer prepared for it would be
            // left unused. The paths object is there for api endpoints, which reads an OpenAPI
            // document.
            if (usable || c.reads == 0) transport.answer({200, R"({"paths": {}})"});
            const InProcessResult r = veltrane.run(c.args);
            EXPECT_EQ(store.opens, c.reads);
            // The store was opened once and failed, so there is no load to count and no new
            // request to look at; the checks below do not apply.
            if (!usable && c.reads > 0) {
                EXPECT_EQ(r.error, "load token from keyring: No directory provided for file keyring");
                EXPECT_EQ(transport.requests().size(), sentBefore);
                continue;
            }
            EXPECT_EQ(r.error, std::nullopt);
            EXPECT_EQ(store.loads, c.reads);
            // The next line looks at the last request, which would belong to an earlier row if
            // this run had sent none.
            ASSERT_EQ(transport.requests().size(), sentBefore + 1);
            EXPECT_EQ(transport.requests().back().header("Authorization"), c.authorization);
        }
    }
}

TEST_F(CommandsOnFakes, EveryRequestNamesItsClient) {
    const std::string own = "veltrane/" + std::string(version::Version);
    const std::string photo = file("cat.png", "png");
    // A User-Agent passed with --header replaces the client's own, also when its name is written
    // in lower case.
    const struct {
        cli::Args args;
        std::string userAgent;
    } cases[] = {
        {{"sites", "list"}, own},
        {{"media", "upload", "--site", "blog", "--path", photo}, own},
        {{"auth", "login", "--username", "ada", "--password", "pw"}, own},
        {{"api", "endpoints"}, own},
        {{"api", "request", "--path", "/x"}, own},
        {{"api", "request", "--path", "/x", "--header", "User-Agent=probe/1"}, "probe/1"},
        {{"api", "sites", "get-sites", "--header", "user-agent=probe/2"}, "probe/2"},
    };
    for (const auto& c : cases) {
        // One answer serves all rows: login needs the access_token, api endpoints the paths, and
        // the others accept any JSON object.
        transport.answer({200, R"({"access_token": "t", "paths": {}})"});
        const InProcessResult r = veltrane.run(c.args);
        EXPECT_EQ(r.error, std::nullopt) << c.args[1];
        EXPECT_EQ(transport.requests().back().header("User-Agent"), c.userAgent) << c.args[1];
    }
}

TEST_F(CommandsOnFakes, HeaderValuesWithControlCharactersAreRefusedBeforeSending) {
    // The message names the header but leaves out its value.
    const std::string refused =
        std::string("request failed: Get \"") + kBase + "/x\": net/http: invalid header field value for \"X-A\"";
    // Control characters and 0x7f are refused, apart from the tab; bytes above 0x7f pass, as in
    // the UTF-8 é. The first literal is split because \x01b would be read as the single character
    // 0x1b, and the one with a zero byte needs its length spelled out.
    const struct {
        std::string value;
        bool sent;
    } cases[] = {
        {"a\x01"
         "b",
         false},
        {"\x1b[31mred", false},
        {"a\x7f", false},
        {"a\r\nX-Injected: 1", false},
        {std::string("a\0b", 3), false},
        {"a\tb c", true},
        {"caf\xc3\xa9", true},
    };
    for (const auto& c : cases) {
        // A refused value never reaches the transport, so no answer is prepared for it.
        if (c.sent) transport.answer({200, "{}"});
        const std::size_t sentBefore = transport.requests().size();
        const InProcessResult r = veltrane.run({"api", "request", "--path", "/x", "--header", "X-A=" + c.value});
        EXPECT_EQ(r.error, c.sent ? std::nullopt : std::optional(refused)) << c.value;
        EXPECT_EQ(transport.requests().size(), sentBefore + (c.sent ? 1 : 0));
        if (c.sent) {
            EXPECT_EQ(transport.requests().back().header("X-A"), c.value);
        }
    }
}

TEST_F(CommandsOnFakes, MessagesQuoteAtMost64KiBOfAFailingAnswer) {
    // The cut falls inside the two bytes of "é", so it moves back to the character's start.
    const std::string body = std::string(65535, 'a') + "\xc3\xa9" + std::string(1000, 'b');
    // The limit of 65536 bytes would keep the first byte of é. Moving back leaves 65535, and the
    // rest is the 2 bytes of é plus 1000 b, so 1002.
    const std::string quoted = std::string(65535, 'a') + " ... (1002 more bytes)";
    // For a login the limit applies to the detail as rendered, not to the raw JSON. The 11 bytes
    // of map[detail: push the cut back among the a's, where no character is split: 11 + 66537 + 1
    // is 66549 bytes, so 1013 are left over.
    const std::string login = "map[detail:" + body + "]";
    // White space around an answer is trimmed before the limit is applied, so it does not count
    // among the bytes left over. An answer of exactly 65536 bytes is quoted whole, without the
    // note.
    const struct {
        cli::Args args;
        FakeAnswer answer;
        std::string error;
    } cases[] = {
        {{"sites", "list"}, {401, " \n" + body + "\n"}, "api request failed with status 401: " + quoted},
        {{"api", "request", "--path", "/x"}, {401, body}, "api request failed with status 401: " + quoted},
        {{"api", "endpoints"}, {401, body}, "openapi request failed with status 401: " + quoted},
        {{"auth", "login", "--username", "ada", "--password", "pw"},
         {401, R"({"detail": ")" + body + "\"}"},
         "login failed with status 401: " + login.substr(0, 65536) + " ... (" + std::to_string(login.size() - 65536) +
             " more bytes)"},
        {{"sites", "list"}, {403, "  Forbidden\n"}, "api request failed with status 403: Forbidden"},
        {{"sites", "list"},
         {403, std::string(65536, 'x')},
         "api request failed with status 403: " + std::string(65536, 'x')},
    };
    for (const auto& c : cases) {
        transport.answer(c.answer);
        EXPECT_EQ(veltrane.run(c.args).error, c.error) << c.args[0] << " " << c.args[1];
    }
}

}  // namespace
}  // namespace veltrane::testing
