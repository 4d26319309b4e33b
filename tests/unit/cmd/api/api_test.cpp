// The generic requests (api request and the commands made from the manifest) and the endpoint
// listing, run in-process: on the fake transport, and, for what only the wire shows, through
// libcurl against a scripted server. Tokens live in an in-memory store. Then api groups, which
// needs no configuration, and the flags and arguments of each leaf on its own.
#include <filesystem>

#include "client/http.hpp"
#include "cmd_on_fakes.hpp"
#include "leaf_commands.hpp"
#include "scripted_server.hpp"

namespace veltrane::testing {
namespace {

using namespace cmd;

using APIOnFakes = CommandsOnFakes;

// The real transport against a scripted server; profile "dev" is signed in with "tok".
class APIOverLibcurl : public ::testing::Test {
protected:
    ScriptedServer server;
    MemoryStore store;
    InProcess veltrane;

    void SetUp() override {
        veltrane.env.openTokenStore = store.opener();
        std::filesystem::create_directories(std::filesystem::path(veltrane.configPath).parent_path());
        writeFile(veltrane.configPath,
                  "current_profile: dev\nprofiles:\n    dev:\n        base_url: " + server.baseURL() + "\n");
        keyring::SaveToken(store.opener(), "dev", "tok");
    }
};

TEST_F(APIOnFakes, RequestsGoOutAsTyped) {
    const std::string photo = file("cat.png", std::string("PNG\0\xff", 5));
    using Expected = std::vector<std::pair<std::string, std::optional<std::string>>>;
    const struct {
        cli::Args args;
        std::string method, target;
        std::optional<std::string> body;
        Expected headers;
    } cases[] = {
        {{"api", "request", "--path", "/sites/"},
         "GET",
         "/sites/",
         std::nullopt,
         {{"Accept", "application/json"}, {"Authorization", "Bearer tok"}, {"Content-Type", std::nullopt}}},
        {{"api", "request", "--method", " post ", "--path", "posts", "--query", "tags=a,b", "--query", "q=a b",
          "--json", "{\"a\":  1}"},
         "POST",
         "/posts?q=a+b&tags=a%2Cb",
         "{\"a\":  1}",
         {{"Content-Type", "application/json"}}},
        {{"api", "request", "--method", "  ", "--path", "/x?b=2", "--query", "a=1"},
         "GET",
         "/x?a=1&b=2",
         std::nullopt,
         {}},
        {{"api", "request", "--path", "/x", "--method", "delete", "--json", "[1]"},
         "DELETE",
         "/x",
         "[1]",
         {{"Content-Type", "application/json"}}},
        {{"api", "request", "--path", "/x", "--header", "x-trace-id=1", "--header", "Accept=text/plain", "--header",
          "Authorization=Basic evil", "--header", "X-Empty="},
         "GET",
         "/x",
         std::nullopt,
         {{"X-Trace-Id", "1"}, {"Accept", "text/plain"}, {"Authorization", "Bearer tok"}, {"X-Empty", ""}}},
        {{"api", "request", "--path", "/x", "--auth=false", "--header", "Authorization=Basic abc"},
         "GET",
         "/x",
         std::nullopt,
         {{"Authorization", "Basic abc"}}},
        {{"api", "request", "--path", "/x", "--method", "PUT", "--form", "b=x y", "--form", "a=1", "--json", "{"},
         "PUT",
         "/x",
         "a=1&b=x+y",
         {{"Content-Type", "application/x-www-form-urlencoded"}}},
        {{"api", "request", "--path", "/x", "--method", "POST", "--form", "novalue"},
         "POST",
         "/x",
         "",
         {{"Content-Type", "application/x-www-form-urlencoded"}}},
        {{"api", "request", "--path", "/x", "--method", "POST"},
         "POST",
         "/x",
         std::nullopt,
         {{"Content-Type", std::nullopt}}},
        // The request's own framing is never taken from --header.
        {{"api", "request", "--path", "/x", "--header", "Content-Length=99", "--header", "Transfer-Encoding=chunked",
          "--header", "Host=evil.example"},
         "GET",
         "/x",
         std::nullopt,
         {{"Content-Length", std::nullopt}, {"Transfer-Encoding", std::nullopt}, {"Host", std::nullopt}}},
        {{"api", "posts", "get-by-site-identifier-posts-by-post-id", "--path-param", "site_identifier=blog",
          "--path-param", "post_id=a b", "extra", "words"},
         "GET",
         "/blog/posts/a%20b",
         std::nullopt,
         {{"Authorization", "Bearer tok"}}},
        {{"api", "sites", "get-sites", "--method", "POST"}, "POST", "/sites/", std::nullopt, {}},
        {{"--profile", "anon", "api", "health", "get-live", "--auth=false"},
         "GET",
         "/health/live",
         std::nullopt,
         {{"Authorization", std::nullopt}}},
    };
    for (const auto& c : cases) {
        transport.answer({200, "{}"});
        const InProcessResult r = veltrane.run(c.args);
        ASSERT_EQ(r.error, std::nullopt) << c.args[1] << " " << c.target << ": " << r.err;
        const SentRequest& request = transport.requests().back();
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.url, kBase + c.target);
        EXPECT_EQ(request.body, c.body);
        for (const auto& [name, value] : c.headers) EXPECT_EQ(request.header(name), value) << c.target << " " << name;
    }

    transport.answer({200, "{}"});
    const InProcessResult r =
        veltrane.run({"api", "request", "--path", "/up", "--field", "a=1", "--file", "photo=" + photo});
    ASSERT_EQ(r.error, std::nullopt) << r.err;
    const SentRequest& request = transport.requests().back();
    const std::string contentType = request.header("Content-Type").value_or("");
    ASSERT_EQ(contentType.rfind("multipart/form-data; boundary=", 0), 0u) << contentType;
    const std::string boundary = contentType.substr(contentType.find('=') + 1);
    EXPECT_EQ(request.body, "--" + boundary + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--" +
                                boundary +
                                "\r\nContent-Disposition: form-data; name=\"photo\"; filename=\"cat.png\"\r\n"
                                "Content-Type: application/octet-stream\r\n\r\n" +
                                std::string("PNG\0\xff", 5) + "\r\n--" + boundary + "--\r\n");
}

// What only the wire shows: the request's framing is libcurl's, whatever --header says.
TEST_F(APIOverLibcurl, TheRequestFramesItself) {
    const struct {
        cli::Args args;
        std::vector<std::pair<std::string, std::optional<std::string>>> headers;
    } cases[] = {
        {{"api", "request", "--path", "/x", "--method", "POST", "--json", "{\"a\":  1}"}, {{"Content-Length", "9"}}},
        {{"api", "request", "--path", "/x", "--method", "POST"},
         {{"Content-Length", "0"}, {"Content-Type", std::nullopt}}},
        {{"api", "request", "--path", "/x", "--header", "Content-Length=99", "--header", "Transfer-Encoding=chunked",
          "--header", "Host=evil.example"},
         {{"Content-Length", std::nullopt},
          {"Transfer-Encoding", std::nullopt},
          {"Host", "127.0.0.1:" + std::to_string(server.port())}}},
    };
    server.fallback(ScriptedAnswer{200, "{}"});
    for (const auto& c : cases) {
        ASSERT_EQ(veltrane.run(c.args).error, std::nullopt);
        const RecordedRequest request = server.requests().back();
        for (const auto& [name, value] : c.headers) EXPECT_EQ(request.header(name), value) << name;
    }
}

TEST_F(APIOnFakes, AnswersArePrintedByKind) {
    const struct {
        cli::Args args;
        FakeAnswer answer;
        std::string out, err;
    } cases[] = {
        {{"api", "request", "--path", "/x"},
         {200, R"({"id": 7, "tags": ["a"]})"},
         "id                       7\ntags                     [a]\n",
         ""},
        {{"api", "request", "--path", "/x", "--output", "yaml", "--verbose"},
         {201, R"({"id": 7})"},
         "id: 7\n\n",
         "status: 201\n"},
        {{"api", "request", "--path", "/x", "--output", "json"}, {200, "hello <b>"}, "hello <b>\n", ""},
        {{"api", "request", "--path", "/x", "--method", "DELETE"}, {204, ""}, "\n", ""},
        {{"api", "request", "--path", "/x"}, {200, "42"}, "42\n", ""},
    };
    for (const auto& c : cases) {
        transport.answer(c.answer);
        const InProcessResult r = veltrane.run(c.args);
        EXPECT_EQ(r.error, std::nullopt) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }

    transport.answer({404, "{\"detail\": \"Not Found\"}\n"});
    const InProcessResult r = veltrane.run({"api", "request", "--path", "/x", "--verbose"});
    EXPECT_EQ(r.error, "api request failed with status 404: {\"detail\": \"Not Found\"}");
    EXPECT_EQ(r.err.rfind("status: 404\nError: api request failed with status 404", 0), 0u) << r.err;
    EXPECT_EQ(transport.requests().size(), std::size(cases) + 1);  // never retried
}

TEST_F(APIOverLibcurl, TheDeadlineEndsASilentService) {
    server.script({ScriptedAnswer{.misbehave = ScriptedAnswer::Misbehave::NeverAnswer}});
    const InProcessResult r = veltrane.run({"api", "request", "--path", "/x", "--timeout", "300ms"});
    ASSERT_TRUE(r.error.has_value());
    EXPECT_EQ(r.error->rfind("request failed: Get \"" + server.baseURL() + "/x\": ", 0), 0u) << *r.error;
    EXPECT_EQ(server.requests().size(), 1u);  // one attempt
}

TEST_F(APIOverLibcurl, AnswersPastTheCeilingEndTheCommand) {
    static constexpr std::size_t kCeiling = std::size_t{1} << 20;
    veltrane.env.openTransport = []() -> std::unique_ptr<client::Transport> {
        return std::make_unique<client::HttpSession>(kCeiling);
    };
    server.fallback(ScriptedAnswer{200, std::string(kCeiling + 1, 'x')});
    const struct {
        cli::Args args;
        std::string message;
    } cases[] = {
        {{"api", "request", "--path", "/x"}, "read response body: the answer is larger than 1 MiB"},
        {{"sites", "list"}, "read response body: the answer is larger than 1 MiB"},
        {{"api", "endpoints"}, "read openapi response: the answer is larger than 1 MiB"},
    };
    for (const auto& c : cases) {
        const InProcessResult r = veltrane.run(c.args);
        EXPECT_EQ(r.error, c.message);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(server.requests().size(), std::size(cases));  // not retried

    server.fallback(ScriptedAnswer{200, std::string(kCeiling, 'x')});  // the ceiling itself still fits
    EXPECT_EQ(veltrane.run({"api", "request", "--path", "/x"}).out, std::string(kCeiling, 'x') + "\n");
}

TEST_F(APIOnFakes, FailuresBeforeAnyTraffic) {
    const std::string missing = settingsDir() + "/missing.bin";
    const std::string base = kBase;
    const struct {
        cli::Args args;
        std::string message;
    } cases[] = {
        {{"api", "request"}, "--path is required"},
        {{"api", "request", "--path", "/x", "--method", ""}, "--method is required"},
        {{"api", "request", "--path", "/x", "--json", "1", "--json-file", "f", "--file", "photo=" + missing},
         "use either --json or --json-file, not both"},
        {{"--profile", "anon", "api", "request", "--path", "/x", "--json", "{"},
         "invalid --json payload: parse error at line 1, column 2: syntax error while parsing object key - unexpected "
         "end "
         "of input; expected string literal"},
        {{"--profile", "anon", "api", "request", "--path", "/x"},
         "no token found for profile \"anon\"; run `veltrane auth login --profile anon`"},
        {{"--profile", "anon", "api", "health", "get-live"},
         "no token found for profile \"anon\"; run `veltrane auth login --profile anon`"},
        {{"api", "request", "--path", "/a%zz"},
         "build request url: parse \"" + base + "/a%zz\": invalid URL escape \"%zz\""},
        {{"api", "request", "--path", "/x", "--method", "P OST"}, "create request: net/http: invalid method \"P OST\""},
        {{"api", "request", "--path", "/x", "--header", "X A=1"},
         "request failed: Get \"" + base + "/x\": net/http: invalid header field name \"X A\""},
        {{"api", "request", "--path", "/x", "--header", "X-A=1\r\nX-Injected: 2"},
         "request failed: Get \"" + base + "/x\": net/http: invalid header field value for \"X-A\""},
        {{"api", "request", "--path", "/x", "--file", "photo=" + missing},
         "open upload file \"" + missing + "\": open " + missing + ": no such file or directory"},
        {{"api", "posts", "get-by-site-identifier-posts-by-post-id", "--site", "blog", "--path-param", "post_id=7"},
         "missing --path-param for {site_identifier}"},
    };
    for (const auto& c : cases) EXPECT_EQ(veltrane.run(c.args).error, c.message);
    EXPECT_EQ(transport.requests().size(), 0u);
}

TEST_F(APIOnFakes, GroupsWithoutAnOperationShowTheirHelp) {
    const InProcessResult r = veltrane.run({"api", "posts", "--verbose"});
    EXPECT_EQ(r.error, std::nullopt);
    EXPECT_EQ(
        r.out.rfind(
            "OpenAPI group command (9 operations)\n\nUsage:\n  veltrane api posts [command]\n\nAvailable Commands:\n"
            "  delete-by-site-identifier-posts-by-post-id         Delete Post\n",
            0),
        0u)
        << r.out;
}

TEST_F(APIOnFakes, EndpointsListTheOperationsOfEachPath) {
    // Beside its operations a path item holds parameters, a summary, servers and extensions; a
    // member is an operation only under one of the eight lower-case method names.
    const std::string document =
        R"({"paths": {"/b": {"get": {}, "post": {}, "summary": "B", "x-internal": true, "GET": {}},)"
        R"( "/a": {"delete": {}, "parameters": [], "servers": []}, "/x": 5, "/none": {"description": "d"},)"
        R"( "/all": {"trace": {}, "patch": {}, "head": {}, "options": {}, "put": {}}}, "info": {}})";
    const struct {
        cli::Args args;
        std::string out;
    } cases[] = {
        {{"api", "endpoints"},
         "DELETE /a\nGET    /b\nHEAD   /all\nOPTIONS /all\nPATCH  /all\nPOST   /b\nPUT    /all\nTRACE  /all\n"
         "\nTotal endpoints: 8\n"},
        {{"api", "endpoints", "--filter", "post"}, "POST   /b\n\nTotal endpoints: 1\n"},
        {{"api", "endpoints", "--filter", "/A", "--timeout", "1ms"},
         "DELETE /a\nHEAD   /all\nOPTIONS /all\nPATCH  /all\nPUT    /all\nTRACE  /all\n\nTotal endpoints: 6\n"},
        {{"api", "endpoints", "--filter", "parameters"}, "\nTotal endpoints: 0\n"},
    };
    for (const auto& c : cases) {
        transport.answer({200, document});
        const InProcessResult r = veltrane.run(c.args);
        EXPECT_EQ(r.error, std::nullopt) << r.err;
        EXPECT_EQ(r.out, c.out);
        const SentRequest& request = transport.requests().back();
        EXPECT_EQ(request.url, std::string(kBase) + "/openapi.json");
        // 30 seconds from the start, whatever --timeout says.
        EXPECT_GT(request.timeout, std::chrono::seconds(29));
        EXPECT_LE(request.timeout, std::chrono::seconds(30));
        EXPECT_EQ(request.header("Authorization"), std::nullopt);
        EXPECT_EQ(request.header("Accept"), std::nullopt);
    }

    const struct {
        FakeAnswer answer;
        std::string message;
    } failures[] = {
        {{401, " nope \n"}, "openapi request failed with status 401: nope"},
        {{200, "null"}, "openapi spec has no valid paths node"},
        {{200, R"({"paths": []})"}, "openapi spec has no valid paths node"},
        {{200, R"({"info": {}})"}, "openapi spec has no valid paths node"},
        {{200, "[]"}, "parse openapi json: "},
        {{200, "{} x"}, "parse openapi json: "},
    };
    for (const auto& f : failures) {
        transport.answer(f.answer);
        const InProcessResult r = veltrane.run({"api", "endpoints"});
        ASSERT_TRUE(r.error.has_value());
        EXPECT_EQ(r.error->rfind(f.message, 0), 0u) << *r.error;
    }
}

// Only the last member named paths is decoded; what stands around it is checked and skipped,
// however it is written.
TEST_F(APIOnFakes, EndpointsReadOnlyThePathsMember) {
    const std::string get = R"({"/a": {"get": {}}})";
    const struct {
        std::string document;
        std::string out;
    } cases[] = {
        {R"({"info": {"x": "}{\"paths\": []", "y": [1, {"z": "]"}]}, "paths": )" + get + "}",
         "GET    /a\n\nTotal endpoints: 1\n"},
        {R"({"paths": {"/old": {"get": {}}}, "paths": )" + get + "}", "GET    /a\n\nTotal endpoints: 1\n"},
        {R"({"paths": )" + get + R"(, "paths": null})", ""},
        {R"({"pat\u0068s": )" + get + "}", "GET    /a\n\nTotal endpoints: 1\n"},
        {"\xEF\xBB\xBF \n{ \"paths\" :\t" + get + " , \"x\" : -1.5e3 } ", "GET    /a\n\nTotal endpoints: 1\n"},
        {"{\"\xff\": true, \"paths\": " + get + "}", "GET    /a\n\nTotal endpoints: 1\n"},
        {R"({"paths": {"/\u00e9\\": {"post": {"summary": "\"}"}}}})", "POST   /\u00e9\\\n\nTotal endpoints: 1\n"},
    };
    for (const auto& c : cases) {
        transport.answer({200, c.document});
        const InProcessResult r = veltrane.run({"api", "endpoints"});
        if (c.out.empty()) {
            EXPECT_EQ(r.error, "openapi spec has no valid paths node") << c.document;
        } else {
            EXPECT_EQ(r.error, std::nullopt) << c.document;
            EXPECT_EQ(r.out, c.out) << c.document;
        }
    }
}

TEST_F(APIOnFakes, EndpointPathsShowTheirControlsOnATerminal) {
    const std::string document = R"({"paths": {"/a\u001b]0;pwned\u0007\rb\u0085": {"get": {}}}})";
    const struct {
        bool terminal;
        std::string out;
    } cases[] = {
        {false, "GET    /a\x1b]0;pwned\x07\rb\u0085\n\nTotal endpoints: 1\n"},
        {true, "GET    /a^[]0;pwned^G^Mb\\u0085\n\nTotal endpoints: 1\n"},
    };
    for (const auto& c : cases) {
        transport.answer({200, document});
        veltrane.env.streams.setTerminals(c.terminal, false);
        const InProcessResult r = veltrane.run({"api", "endpoints"});
        EXPECT_EQ(r.error, std::nullopt) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

TEST(InProcess, APIGroupsCountsTheEmbeddedManifestWithoutAConfiguration) {
    InProcess veltrane;
    const InProcessResult r = veltrane.run({"api", "groups", "extra"});
    EXPECT_EQ(r.error, std::nullopt) << r.err;
    EXPECT_EQ(
        r.out.rfind("admin-content-types            1 operations\nadmin-fraud-detection          4 operations\n", 0),
        0u);
    const std::string tail =
        "website-generation             1 operations\n\nTotal groups: 33\nGenerated operations: 234\n";
    ASSERT_GE(r.out.size(), tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
    EXPECT_FALSE(std::filesystem::exists(veltrane.configPath));
}

// An operation of the manifest's shape, with a method that no command starts from otherwise.
constexpr manifest::BuiltInOperation kDeletePost{.group = "blog",
                                                 .command = "delete-post",
                                                 .method = "DELETE",
                                                 .path = "/{site}/posts/{id}",
                                                 .operationID = "deletePost",
                                                 .summary = "Delete one post"};

// api request and endpoints, groups, and a command made from the manifest.
TEST(CommandFlags, API) {
    using Received = Outcome<APIRequestOptions, APIEndpointsOptions, OperationOptions, CommandOptions>;
    auto addLeaves = [](cli::Command& root, app::Env& env) {
        root.addCommand(newAPIRequestCmd(env, keep<Received>));
        root.addCommand(newAPIEndpointsCmd(env, keep<Received>));
        root.addCommand(newAPIGroupsCmd(env, keep<Received>));
        root.addCommand(newOperationCmd(env, kDeletePost, keep<Received>));
    };
    // api request's record before any flag, and with every flag given.
    api::requestOptions request;
    request.Method = "GET";
    request.RequireAuth = true;
    api::requestOptions everyRequestFlag;
    everyRequestFlag.Method = "post";
    everyRequestFlag.Path = "/posts";
    everyRequestFlag.QueryPairs = {"a=1,2", "b=3"};
    everyRequestFlag.HeaderPairs = {"X-A=1"};
    everyRequestFlag.FormPairs = {"f=1"};
    everyRequestFlag.FieldPairs = {"k=v"};
    everyRequestFlag.FilePairs = {"doc=a.txt"};
    everyRequestFlag.JSONBody = "{}";
    everyRequestFlag.JSONFile = "p.json";
    // The operation's, likewise; its path is the row's template, which no flag changes.
    api::requestOptions operation = request;
    operation.Method = "DELETE";
    operation.Path = "/{site}/posts/{id}";
    api::requestOptions everyOperationFlag = everyRequestFlag;
    everyOperationFlag.Method = "get";
    everyOperationFlag.Path = operation.Path;
    everyOperationFlag.PathParams = {"site=blog", "id=5"};
    const struct {
        cli::Args args;
        Received expected;
    } cases[] = {
        {{"request"}, APIRequestOptions{{}, request}},
        {{"request", "--method=post", "--path=/posts", "--query=a=1,2", "--query=b=3", "--header=X-A=1", "--form=f=1",
          "--field=k=v", "--file=doc=a.txt", "--json={}", "--json-file=p.json", "--auth=false", "extra"},
         APIRequestOptions{withArgs({"extra"}), everyRequestFlag}},
        {{"request", "--auth=maybe"},
         Refused{R"(invalid argument "maybe" for "--auth" flag: strconv.ParseBool: parsing "maybe": invalid syntax)"}},
        {{"request", "--method"}, Refused{"flag needs an argument: --method"}},
        {{"request", "--path-param", "id=1"}, Refused{"unknown flag: --path-param"}},
        {{"endpoints"}, APIEndpointsOptions{{}, ""}},
        {{"endpoints", "--filter", "posts", "--filter=GET"}, APIEndpointsOptions{{}, "GET"}},
        {{"groups", "extra"}, withArgs({"extra"})},
        {{"delete-post"}, OperationOptions{{}, operation}},
        {{"delete-post", "--path-param", "site=blog", "--path-param=id=5", "--method", "get", "--query", "a=1,2",
          "--query=b=3", "--header=X-A=1", "--form=f=1", "--field=k=v", "--file=doc=a.txt", "--json={}",
          "--json-file=p.json", "--auth=0"},
         OperationOptions{{}, everyOperationFlag}},
        {{"delete-post", "--path", "/x"}, Refused{"unknown flag: --path"}},
        {{"delete-post", "-h"}, ShowedHelp{"veltrane delete-post [flags]"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runLeaves<Received>(addLeaves, c.args), c.expected) << ::testing::PrintToString(c.args);
    }
}

}  // namespace
}  // namespace veltrane::testing
