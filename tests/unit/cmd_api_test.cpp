// The generic requests (api request and the commands made from the manifest) and the endpoint
// listing, run in-process against a scripted server that records every request.
#include <filesystem>

#include "client/http.hpp"
#include "service_in_process.hpp"

namespace veltrane::testing {
namespace {

using Answer = ScriptedAnswer;

// Runs whole command lines against the scripted server that the base fixture provides, so these
// tests check the bytes that leave the program as well as what it prints. A test sets the server's
// answer, calls veltrane.run and then reads the result and the recorded requests.
class APIInProcess : public ServiceInProcess {
protected:
    // The base is set up first, because the config text below needs the server's address and the
    // path of the config file. The base URL of dev ends in two slashes on purpose: a request for
    // /x must still arrive as /x, so the tests also cover the joining of base and path.
    void SetUp() override {
        ServiceInProcess::SetUp();
        // "anon" reaches the same server but has no token.
        writeFile(veltrane.configPath, "current_profile: dev\nprofiles:\n    anon:\n        base_url: " + server.baseURL() +
                                           "\n    dev:\n        base_url: " + server.baseURL() + "//\n");
    }

    // Needs at least one recorded request, since back() on an empty list is undefined. It also
    // returns an older request when the latest command sent nothing, so callers first assert that
    // the command succeeded.
    RecordedRequest lastRequest() const { return server.requests().back(); }
};

TEST_F(APIInProcess, RequestsGoOutAsTyped) {
    // The length is given because the content has a NUL inside: built from the bare literal, the
    // string would end after "PNG" and the upload would no longer prove that binary bytes survive.
    const std::string photo = homeFile("cat.png", std::string("PNG\0\xff", 5));
    // The rows pin how input is normalised. " post " is trimmed and upper-cased, a blank method
    // becomes GET, and posts gains its leading slash. Query pairs are merged with those in the
    // path and sorted by key, so tags=a,b and q=a b give q=a+b&tags=a%2Cb. A JSON body goes out as
    // typed, both spaces included, hence Content-Length 9. A form wins over --json, even over the
    // malformed "{".
    const struct {
        cli::Args args;
        std::string method, target, body;
        // An expected nullopt means the header must be absent, while an empty string means it is
        // sent without a value, as for X-Empty.
        std::vector<std::pair<std::string, std::optional<std::string>>> headers;
    } cases[] = {
        {{"api", "request", "--path", "/sites/"}, "GET", "/sites/", "",
         {{"Accept", "application/json"}, {"Authorization", "Bearer tok"}, {"Content-Type", std::nullopt}}},
        {{"api", "request", "--method", " post ", "--path", "posts", "--query", "tags=a,b", "--query", "q=a b", "--json",
          "{\"a\":  1}"},
         "POST", "/posts?q=a+b&tags=a%2Cb", "{\"a\":  1}",
         {{"Content-Type", "application/json"}, {"Content-Length", "9"}}},
        {{"api", "request", "--method", "  ", "--path", "/x?b=2", "--query", "a=1"}, "GET", "/x?a=1&b=2", "", {}},
        {{"api", "request", "--path", "/x", "--method", "delete", "--json", "[1]"}, "DELETE", "/x", "[1]",
         {{"Content-Type", "application/json"}}},
        {{"api", "request", "--path", "/x", "--header", "x-trace-id=1", "--header", "Accept=text/plain", "--header",
          "Authorization=Basic evil", "--header", "X-Empty="},
         "GET", "/x", "",
         {{"X-Trace-Id", "1"}, {"Accept", "text/plain"}, {"Authorization", "Bearer tok"}, {"X-Empty", ""}}},
        {{"api", "request", "--path", "/x", "--auth=false", "--header", "Authorization=Basic abc"}, "GET", "/x", "",
         {{"Authorization", "Basic abc"}}},
        {{"api", "request", "--path", "/x", "--method", "PUT", "--form", "b=x y", "--form", "a=1", "--json", "{"}, "PUT", "/x",
         "a=1&b=x+y", {{"Content-Type", "application/x-www-form-urlencoded"}}},
        {{"api", "request", "--path", "/x", "--method", "POST", "--form", "novalue"}, "POST", "/x", "",
         {{"Content-Type", "application/x-www-form-urlencoded"}}},
        {{"api", "request", "--path", "/x", "--method", "POST"}, "POST", "/x", "",
         {{"Content-Type", std::nullopt}, {"Content-Length", "0"}}},
        // The request's own framing wins over --header.
        {{"api", "request", "--path", "/x", "--header", "Content-Length=99", "--header", "Transfer-Encoding=chunked",
          "--header", "Host=evil.example"},
         "GET", "/x", "", {{"Content-Length", std::nullopt}, {"Transfer-Encoding", std::nullopt}, {"Host", "127.0.0.1:" + std::to_string(server.port())}}},
        {{"api", "posts", "get-by-site-identifier-posts-by-post-id", "--path-param", "site_identifier=blog", "--path-param",
          "post_id=a b", "extra", "words"},
         "GET", "/blog/posts/a%20b", "", {{"Authorization", "Bearer tok"}}},
        {{"api", "sites", "get-sites", "--method", "POST"}, "POST", "/sites/", "", {}},
        {{"--profile", "anon", "api", "health", "get-live", "--auth=false"}, "GET", "/health/live", "",
         {{"Authorization", std::nullopt}}},
    };
    // One fallback answer serves the whole table, so the rows need no script of their own.
    server.fallback(Answer{200, "{}"});
    for (const auto& c : cases) {
        const InProcessResult r = veltrane.run(c.args);
        // Stops the test at once, because after a failed command lastRequest would give the
        // request of the row before, or have none to give.
        ASSERT_EQ(r.error, std::nullopt) << c.args[1] << " " << c.target << ": " << r.err;
        const RecordedRequest request = lastRequest();
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.target, c.target);
        EXPECT_EQ(request.body, c.body);
        for (const auto& [name, value] : c.headers) EXPECT_EQ(request.header(name), value) << c.target << " " << name;
    }
    // One request for each row. The check has to stay ahead of the upload below, which adds
    // another to the record.
    EXPECT_EQ(server.requests().size(), std::size(cases));

    // The upload is checked apart from the table because its body contains a boundary that is
    // known only once the request has arrived.
    const InProcessResult r = veltrane.run({"api", "request", "--path", "/up", "--field", "a=1", "--file", "photo=" + photo});
    ASSERT_EQ(r.error, std::nullopt) << r.err;
    const std::string contentType = lastRequest().header("Content-Type").value_or("");
    ASSERT_EQ(contentType.rfind("multipart/form-data; boundary=", 0), 0u) << contentType;
    // The prefix asserted above has its only equals sign right before the boundary, so the first
    // one found marks where it starts.
    const std::string boundary = contentType.substr(contentType.find('=') + 1);
    // Parts are separated by CRLF, and the last delimiter ends in two more dashes. The file part
    // carries only the base name cat.png, not the directory it was read from, and a plain field
    // has no Content-Type.
    EXPECT_EQ(lastRequest().body, "--" + boundary + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--" + boundary +
                                      "\r\nContent-Disposition: form-data; name=\"photo\"; filename=\"cat.png\"\r\n"
                                      "Content-Type: application/octet-stream\r\n\r\n" +
                                      std::string("PNG\0\xff", 5) + "\r\n--" + boundary + "--\r\n");
}

TEST_F(APIInProcess, AnswersArePrintedByKind) {
    // A JSON object becomes aligned key and value lines, or YAML when asked for. A bare 42 and
    // text that is not JSON are printed as received plus a newline, the latter even under --output
    // json, and an empty 204 gives just the newline. With --verbose the status goes to the error
    // stream, so the output can still be piped.
    const struct {
        cli::Args args;
        Answer answer;
        std::string out, err;
    } cases[] = {
        {{"api", "request", "--path", "/x"}, {200, R"({"id": 7, "tags": ["a"]})"}, "id                       7\ntags                     [a]\n", ""},
        {{"api", "request", "--path", "/x", "--output", "yaml", "--verbose"}, {201, R"({"id": 7})"}, "id: 7\n\n", "status: 201\n"},
        {{"api", "request", "--path", "/x", "--output", "json"}, {200, "hello <b>"}, "hello <b>\n", ""},
        {{"api", "request", "--path", "/x", "--method", "DELETE"}, {204, ""}, "\n", ""},
        {{"api", "request", "--path", "/x"}, {200, "42"}, "42\n", ""},
    };
    for (const auto& c : cases) {
        server.script({c.answer});
        const InProcessResult r = veltrane.run(c.args);
        EXPECT_EQ(r.error, std::nullopt) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }

    // The body ends in a newline that the error message must not have, and the status line comes
    // before the error.
    server.script({Answer{404, "{\"detail\": \"Not Found\"}\n"}});
    const InProcessResult r = veltrane.run({"api", "request", "--path", "/x", "--verbose"});
    EXPECT_EQ(r.error, "api request failed with status 404: {\"detail\": \"Not Found\"}");
    EXPECT_EQ(r.err.rfind("status: 404\nError: api request failed with status 404", 0), 0u) << r.err;
    EXPECT_EQ(server.requests().size(), std::size(cases) + 1);  // never retried
}

TEST_F(APIInProcess, TheDeadlineEndsASilentService) {
    // The server takes the request and stays silent, so only the 300ms limit can end the command.
    server.script({Answer{.misbehave = Answer::Misbehave::NeverAnswer}});
    const InProcessResult r = veltrane.run({"api", "request", "--path", "/x", "--timeout", "300ms"});
    ASSERT_TRUE(r.error.has_value());
    // Only the start of the message is compared: rfind with position 0 matches nowhere but at the
    // beginning. The URL shows a single slash after the host although the profile's base URL ends
    // in two.
    EXPECT_EQ(r.error->rfind("request failed: Get \"" + server.baseURL() + "/x\": ", 0), 0u) << *r.error;
    EXPECT_EQ(server.requests().size(), 1u);  // one attempt
}

TEST_F(APIInProcess, AnswersPastTheCeilingEndTheCommand) {
    // Exactly 1 MiB, 1048576 bytes. Being static, it can be used in the lambda below without a
    // capture.
    static constexpr std::size_t kCeiling = std::size_t{1} << 20;
    veltrane.env.openTransport = []() -> std::unique_ptr<client::Transport> {
        return std::make_unique<client::HttpSession>(kCeiling);
    };
    // One byte over the limit, the smallest answer that must be refused.
    server.fallback(Answer{200, std::string(kCeiling + 1, 'x')});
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
        // Nothing of the oversized answer may be printed, not even the part that would have
        // fitted.
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(server.requests().size(), std::size(cases));  // not retried

    server.fallback(Answer{200, std::string(kCeiling, 'x')});  // the ceiling itself still fits
    EXPECT_EQ(veltrane.run({"api", "request", "--path", "/x"}).out, std::string(kCeiling, 'x') + "\n");
}

TEST_F(APIInProcess, FailuresBeforeAnyTraffic) {
    // A path where no file exists, for the rows that must fail on opening an upload or before
    // trying to.
    const std::string missing = session.home() + "/missing.bin";
    // The rows also fix the order of the checks. Giving both --json and --json-file is reported
    // before the missing upload is noticed, and a malformed payload before the missing token of
    // anon. An empty --method is an error here, unlike a blank one, which means GET. The value of
    // --site does not fill {site_identifier}.
    const struct {
        cli::Args args;
        std::string message;  // the start of the error
    } cases[] = {
        {{"api", "request"}, "--path is required"},
        {{"api", "request", "--path", "/x", "--method", ""}, "--method is required"},
        {{"api", "request", "--path", "/x", "--json", "1", "--json-file", "f", "--file", "photo=" + missing},
         "use either --json or --json-file, not both"},
        {{"--profile", "anon", "api", "request", "--path", "/x", "--json", "{"}, "invalid --json payload: "},
        {{"--profile", "anon", "api", "request", "--path", "/x"},
         "no token found for profile \"anon\"; run `veltrane auth login --profile anon`"},
        {{"--profile", "anon", "api", "health", "get-live"},
         "no token found for profile \"anon\"; run `veltrane auth login --profile anon`"},
        {{"api", "request", "--path", "/a%zz"}, "build request url: parse "},
        {{"api", "request", "--path", "/x", "--method", "P OST"}, "create request: net/http: invalid method \"P OST\""},
        {{"api", "request", "--path", "/x", "--header", "X A=1"}, "request failed: Get "},
        {{"api", "request", "--path", "/x", "--header", "X-A=1\r\nX-Injected: 2"}, "request failed: Get "},
        {{"api", "request", "--path", "/x", "--file", "photo=" + missing},
         "open upload file \"" + missing + "\": open " + missing + ": no such file or directory"},
        {{"api", "posts", "get-by-site-identifier-posts-by-post-id", "--site", "blog", "--path-param", "post_id=7"},
         "missing --path-param for {site_identifier}"},
    };
    for (const auto& c : cases) {
        const InProcessResult r = veltrane.run(c.args);
        ASSERT_TRUE(r.error.has_value()) << c.message;
        EXPECT_EQ(r.error->rfind(c.message, 0), 0u) << *r.error;
    }
    // Both header rows start with the same text in the table, so the reason is looked up here. A
    // line break in a value must be refused, or X-Injected would go out as a header of its own.
    EXPECT_NE(veltrane.run({"api", "request", "--path", "/x", "--header", "X A=1"}).error->find("invalid header field name \"X A\""),
              std::string::npos);
    EXPECT_NE(veltrane.run({"api", "request", "--path", "/x", "--header", "X-A=1\r\nX-Injected: 2"})
                  .error->find("invalid header field value for \"X-A\""),
              std::string::npos);
    // Counts the two repeated commands above as well: none of these failures may reach the server.
    EXPECT_EQ(server.requests().size(), 0u);
}

TEST_F(APIInProcess, GroupsWithoutAnOperationShowTheirHelp) {
    // An unknown word after a group is no error: the group prints its help to the output and the
    // command succeeds.
    const InProcessResult r = veltrane.run({"api", "posts", "bogus"});
    EXPECT_EQ(r.error, std::nullopt);
    EXPECT_EQ(r.out.rfind("OpenAPI group command (9 operations)\n\nUsage:\n  veltrane api posts [command]\n\nAvailable Commands:\n"
                          "  delete-by-site-identifier-posts-by-post-id         Delete Post\n",
                          0),
              0u)
        << r.out;
}

TEST_F(APIInProcess, EndpointsListEveryMemberOfEachPath) {
    // The member "parameters" is no HTTP method but is listed like one, while /x is skipped
    // because its value is not an object.
    const std::string document =
        R"({"paths": {"/b": {"get": {}, "post": {}}, "/a": {"delete": {}, "parameters": []}, "/x": 5}, "info": {}})";
    // Lines are sorted by method and then by path, which puts PARAMETERS /a between GET /b and
    // POST /b. The filter ignores case and looks at both parts: post finds the method, /A finds
    // the path. A filter that matches nothing still prints the total.
    const struct {
        cli::Args args;
        std::string out;
    } cases[] = {
        {{"api", "endpoints"}, "DELETE /a\nGET    /b\nPARAMETERS /a\nPOST   /b\n\nTotal endpoints: 4\n"},
        {{"api", "endpoints", "--filter", "post"}, "POST   /b\n\nTotal endpoints: 1\n"},
        {{"api", "endpoints", "--filter", "/A", "--timeout", "1ms"}, "DELETE /a\nPARAMETERS /a\n\nTotal endpoints: 2\n"},
        {{"api", "endpoints", "--filter", "nothing"}, "\nTotal endpoints: 0\n"},
    };
    for (const auto& c : cases) {
        server.script({Answer{200, document}});
        const InProcessResult r = veltrane.run(c.args);
        EXPECT_EQ(r.error, std::nullopt) << r.err;
        EXPECT_EQ(r.out, c.out);
        const RecordedRequest request = server.requests().back();
        EXPECT_EQ(request.target, "/openapi.json");
        // The listing is fetched without the token, although the dev profile has one.
        EXPECT_EQ(request.header("Authorization"), std::nullopt);
        EXPECT_EQ(request.header("Accept"), std::nullopt);
    }

    // A 401 quotes the body with its surrounding blanks removed. A null document parses but has no
    // paths, whereas an array, or anything after the closing brace, already counts as a parse
    // error.
    const struct {
        Answer answer;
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
        server.script({f.answer});
        const InProcessResult r = veltrane.run({"api", "endpoints"});
        ASSERT_TRUE(r.error.has_value());
        EXPECT_EQ(r.error->rfind(f.message, 0), 0u) << *r.error;
    }
}

}  // namespace
}  // namespace veltrane::testing
