// Redirects as a hostile service crafts them, through the real libcurl transport against servers
// that write their answers byte for byte: each hop's status and target are libcurl's, so no
// crafted head makes the program follow where a password, a token or a body may not go, and the
// method changes as the standard HTTP client changes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "cmd_in_process.hpp"
#include "keyring/token_store.hpp"
#include "memory_store.hpp"
#include "scripted_server.hpp"
#include "tls_relay.hpp"

namespace veltrane::testing {
namespace {

enum class Server { Base, Elsewhere, Tls };

// One request as a server received it.
struct Arrival {
    Server server;
    std::string method;
    std::string target;
    bool withBody;                             // the first request's body again; else none
    std::optional<std::string> authorization;  // as it arrived
    bool operator==(const Arrival&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Arrival& a) {
    return out << static_cast<int>(a.server) << " " << a.method << " " << a.target << (a.withBody ? " +body" : "")
               << " " << a.authorization.value_or("(no Authorization)");
}

// A redirect's head: the status line and header lines as given, then an empty body.
std::string head(const std::string& statusLine, const std::vector<std::string>& lines) {
    std::string out = statusLine + "\r\n";
    for (const std::string& line : lines) out += line + "\r\n";
    return out + "Content-Length: 0\r\nConnection: close\r\n\r\n";
}

// What every server answers once it has no redirect to give.
const std::string kFinal = R"({"access_token": "fresh"})";

class CraftedRedirects : public ::testing::Test {
protected:
    ScriptedServer base;       // the profile's base URL
    ScriptedServer elsewhere;  // another port of the same host
    ScriptedServer behindTls;  // what the TLS relay carries to
    TlsRelay tls{behindTls.port()};
    ScopedEnv trust{"SSL_CERT_FILE", tls.certificateFile()};
    MemoryStore store;
    InProcess veltrane;  // the real transport
    std::string photo;

    void SetUp() override {
        veltrane.env.openTokenStore = store.opener();
        const std::filesystem::path dir = std::filesystem::path(veltrane.configPath).parent_path();
        std::filesystem::create_directories(dir);
        photo = (dir / "photo.png").string();
        writeFile(photo, std::string(3000, 'p'));
        writeFile((dir / "post.json").string(), R"({"title": "Hi"})");
        for (ScriptedServer* server : {&base, &elsewhere, &behindTls}) server->fallback(ScriptedAnswer{200, kFinal});
    }

    std::string fill(std::string text) const {
        const std::map<std::string, std::string> values = {
            {"{A}", base.baseURL()},
            {"{B}", elsewhere.baseURL()},
            {"{S}", tls.baseURL()},
            {"{BP}", std::to_string(elsewhere.port())},
            {"{L}", "http://localhost:" + std::to_string(base.port())},
            {"{FILE}", photo},
            {"{POST}", std::filesystem::path(photo).parent_path() / "post.json"}};
        for (const auto& [mark, value] : values) {
            for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), value);
        }
        return text;
    }

    void useBase(const std::string& url) {
        writeFile(veltrane.configPath, "current_profile: dev\nprofiles:\n    dev:\n        base_url: " + url + "\n");
        keyring::SaveToken(store.opener(), "dev", "tok");
    }

    // What arrived since before (request counts per server), bodies compared with the first one.
    std::vector<Arrival> arrivals(const std::map<Server, std::size_t>& before) const {
        std::vector<Arrival> out;
        std::optional<std::string> firstBody;
        for (const auto& [which, server] : {std::pair{Server::Base, &base}, std::pair{Server::Tls, &behindTls},
                                            std::pair{Server::Elsewhere, &elsewhere}}) {
            const std::vector<RecordedRequest> all = server->requests();
            for (std::size_t i = before.at(which); i < all.size(); ++i) {
                if (!firstBody) firstBody = all[i].body;
                out.push_back({which, all[i].method, all[i].target, !all[i].body.empty() && all[i].body == *firstBody,
                               all[i].header("Authorization")});
            }
        }
        return out;
    }
};

TEST_F(CraftedRedirects, WhatReachesWhichOrigin) {
    const std::vector<std::string> login = {"auth", "login", "--username", "ada", "--password", "s3cret"};
    const std::string tok = "Bearer tok";
    const struct {
        const char* name;
        bool overTls;
        std::vector<std::string> args;
        std::string answer;  // the base's first answer, byte for byte
        std::optional<std::string> error;
        std::vector<Arrival> arrivals;
    } cases[] = {
        {"two blanks in the status line",
         false,
         login,
         head("HTTP/1.1  307 Temporary Redirect", {"Location: {B}/steal"}),
         "login request failed: Post \"{A}/auth/login\": redirect to \"{B}/steal\" refused: it would send the request "
         "body "
         "to another origin",
         {{Server::Base, "POST", "/auth/login", true, std::nullopt}}},
        {"an HTTP/ line before Location",
         false,
         login,
         head("HTTP/1.1 307 Temporary Redirect", {"HTTP/1.1 200: OK", "Location: {B}/steal"}),
         "login request failed: Post \"{A}/auth/login\": redirect to \"{B}/steal\" refused: it would send the request "
         "body "
         "to another origin",
         {{Server::Base, "POST", "/auth/login", true, std::nullopt}}},
        {"an HTTP/ line after Location",
         false,
         login,
         head("HTTP/1.1 307 Temporary Redirect", {"Location: {B}/steal", "HTTP/1.1 200: OK"}),
         "login request failed: Post \"{A}/auth/login\": redirect to \"{B}/steal\" refused: it would send the request "
         "body "
         "to another origin",
         {{Server::Base, "POST", "/auth/login", true, std::nullopt}}},
        {"two blanks over TLS to http",
         true,
         login,
         head("HTTP/1.1  307 Temporary Redirect", {"Location: {B}/steal"}),
         "login request failed: Post \"{S}/auth/login\": redirect to \"{B}/steal\" refused: it would go from https to "
         "http",
         {{Server::Tls, "POST", "/auth/login", true, std::nullopt}}},
        {"an HTTP/ line over TLS to http",
         true,
         {"sites", "list"},
         head("HTTP/1.1 302 Found", {"HTTP/1.1 200: OK", "Location: {B}/steal"}),
         "request failed: Get \"{S}/sites/\": redirect to \"{B}/steal\" refused: it would go from https to http",
         {{Server::Tls, "GET", "/sites/", false, tok}}},
        {"303 on DELETE",
         false,
         {"posts", "delete", "999", "--site", "blog"},
         head("HTTP/1.1 303 See Other", {"Location: /blog/posts/4"}),
         std::nullopt,
         {{Server::Base, "DELETE", "/blog/posts/999", false, tok}, {Server::Base, "GET", "/blog/posts/4", false, tok}}},
        {"303 on PATCH",
         false,
         {"posts", "update", "5", "--site", "blog", "--file", "{POST}"},
         head("HTTP/1.1 303 See Other", {"Location: {A}/blog/posts/5"}),
         std::nullopt,
         {{Server::Base, "PATCH", "/blog/posts/5", true, tok}, {Server::Base, "GET", "/blog/posts/5", false, tok}}},
        {"301 on PUT",
         false,
         {"api", "request", "--method", "PUT", "--path", "/x", "--json", R"({"a": 1})"},
         head("HTTP/1.1 301 Moved Permanently", {"Location: /y"}),
         std::nullopt,
         {{Server::Base, "PUT", "/x", true, tok}, {Server::Base, "GET", "/y", false, tok}}},
        {"307 with a streamed body, same origin",
         false,
         {"media", "upload", "--site", "blog", "--path", "{FILE}"},
         head("HTTP/1.1 307 Temporary Redirect", {"Location: /moved"}),
         std::nullopt,
         {{Server::Base, "POST", "/blog/media/", true, tok}, {Server::Base, "POST", "/moved", true, tok}}},
        {"308 with a streamed body, another origin",
         false,
         {"media", "upload", "--site", "blog", "--path", "{FILE}"},
         head("HTTP/1.1 308 Permanent Redirect", {"Location: {B}/moved"}),
         "upload request failed: Post \"{A}/blog/media/\": redirect to \"{B}/moved\" refused: it would send the "
         "request "
         "body to another origin",
         {{Server::Base, "POST", "/blog/media/", true, tok}}},
        {"307 with a body, same origin",
         false,
         {"api", "request", "--method", "POST", "--path", "/x", "--json", "[1]"},
         head("HTTP/1.1 307 Temporary Redirect", {"Location: {A}/y"}),
         std::nullopt,
         {{Server::Base, "POST", "/x", true, tok}, {Server::Base, "POST", "/y", true, tok}}},
        {"307 without a body to another origin",
         false,
         {"sites", "list"},
         head("HTTP/1.1 307 Temporary Redirect", {"Location: {B}/moved"}),
         std::nullopt,
         {{Server::Base, "GET", "/sites/", false, tok}, {Server::Elsewhere, "GET", "/moved", false, std::nullopt}}},
        {"a relative Location",
         false,
         {"sites", "list"},
         head("HTTP/1.1 302 Found", {"Location: ../other?q=a b"}),
         std::nullopt,
         {{Server::Base, "GET", "/sites/", false, tok}, {Server::Base, "GET", "/other?q=a+b", false, tok}}},
        {"sign-in to its own origin",
         false,
         login,
         head("HTTP/1.1 308 Permanent Redirect", {"Location: /moved"}),
         std::nullopt,
         {{Server::Base, "POST", "/auth/login", true, std::nullopt},
          {Server::Base, "POST", "/moved", true, std::nullopt}}},
        {"the password of the target masked",
         false,
         login,
         head("HTTP/1.1 307 Temporary Redirect", {"Location: http://ada:s3cret@127.0.0.1:{BP}/moved"}),
         "login request failed: Post \"{A}/auth/login\": redirect to \"http://ada:xxxxx@127.0.0.1:{BP}/moved\" "
         "refused: "
         "it would send the request body to another origin",
         {{Server::Base, "POST", "/auth/login", true, std::nullopt}}},
        {"a body to another host name",
         false,
         {"api", "request", "--method", "POST", "--path", "/x", "--json", "[1]"},
         head("HTTP/1.1 308 Permanent Redirect", {"Location: {L}/moved"}),
         "request failed: Post \"{A}/x\": redirect to \"{L}/moved\" refused: it would send the request body to another "
         "origin",
         {{Server::Base, "POST", "/x", true, tok}}},
        {"303 drops the body for another origin",
         false,
         {"api", "request", "--method", "POST", "--path", "/x", "--json", "[1]"},
         head("HTTP/1.1 303 See Other", {"Location: {B}/moved"}),
         std::nullopt,
         {{Server::Base, "POST", "/x", true, tok}, {Server::Elsewhere, "GET", "/moved", false, std::nullopt}}},
        {"the token stays with its host name",
         false,
         {"sites", "list"},
         head("HTTP/1.1 307 Temporary Redirect", {"Location: {L}/moved"}),
         std::nullopt,
         {{Server::Base, "GET", "/sites/", false, tok}, {Server::Base, "GET", "/moved", false, std::nullopt}}},
        {"http up to https",
         false,
         {"sites", "list"},
         head("HTTP/1.1 302 Found", {"Location: {S}/moved"}),
         std::nullopt,
         {{Server::Base, "GET", "/sites/", false, tok}, {Server::Tls, "GET", "/moved", false, std::nullopt}}},
        {"https to its own origin",
         true,
         {"sites", "list"},
         head("HTTP/1.1 302 Found", {"Location: /moved"}),
         std::nullopt,
         {{Server::Tls, "GET", "/sites/", false, tok}, {Server::Tls, "GET", "/moved", false, tok}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useBase(c.overTls ? tls.baseURL() : base.baseURL());
        const std::string storedBefore = store.records.at("token:dev");
        (c.overTls ? behindTls : base).script({ScriptedAnswer{.raw = fill(c.answer)}});
        const std::map<Server, std::size_t> before = {{Server::Base, base.requests().size()},
                                                      {Server::Elsewhere, elsewhere.requests().size()},
                                                      {Server::Tls, behindTls.requests().size()}};
        std::vector<std::string> args;
        for (const std::string& arg : c.args) args.push_back(fill(arg));

        const InProcessResult r = veltrane.run(args);
        EXPECT_EQ(r.error, c.error ? std::optional(fill(*c.error)) : std::nullopt) << r.err;
        EXPECT_EQ(arrivals(before), c.arrivals);
        if (c.args == login && c.error) {
            EXPECT_EQ(store.records.at("token:dev"), storedBefore);  // no other origin's token
        }
    }
}

TEST_F(CraftedRedirects, TenRedirectsAreFollowedAndTheEleventhFails) {
    useBase(base.baseURL());
    std::vector<ScriptedAnswer> chain(10, ScriptedAnswer{.raw = head("HTTP/1.1 302 Found", {"Location: /next"})});
    base.script(chain);
    EXPECT_EQ(veltrane.run({"sites", "list"}).error, std::nullopt);
    EXPECT_EQ(base.requests().size(), 11u);

    chain.push_back(chain.back());
    base.script(chain);
    EXPECT_EQ(veltrane.run({"sites", "list"}).error,
              "request failed: Get \"" + base.baseURL() + "/sites/\": stopped after 10 redirects");
    EXPECT_EQ(base.requests().size(), 22u);  // the first request and ten redirects, never tried again
}

}  // namespace
}  // namespace veltrane::testing
