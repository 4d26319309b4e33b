// Redirects and what they may carry: a body goes again only to its own origin, nothing follows a
// redirect from https to http, the token stays with its origin, and a password in the base URL
// never shows in a message.
#include <optional>

#include "service_test_fixture.hpp"
#include "tls_server.hpp"

namespace veltrane::testing {
namespace {

using Answer = ScriptedAnswer;

// Every "{NAME}" in text replaced by its value.
std::string filled(std::string text, const std::map<std::string, std::string>& values) {
    for (const auto& [name, value] : values) {
        const std::string mark = "{" + name + "}";
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size())) {
            text.replace(at, mark.size(), value);
        }
    }
    return text;
}

std::vector<std::string> filled(std::vector<std::string> args, const std::map<std::string, std::string>& values) {
    for (std::string& arg : args) arg = filled(arg, values);
    return args;
}

const std::vector<std::string> kLogin = {"auth", "login", "--username", "ada", "--password", "s3cret"};
const std::vector<std::string> kPost = {"api", "request", "--method", "POST", "--path", "/blog/posts/",
                                        "--json", R"({"title": "Hi"})"};
const std::vector<std::string> kUpload = {"media", "upload", "--site", "blog", "--path", "{FILE}"};
const std::vector<std::string> kList = {"sites", "list"};

// What each server answers once it has no redirect to give.
const std::string kFinal = R"({"access_token": "fresh"})";
const std::string kFinalTable = "access_token             fresh\n";

// Where a followed request went, and what it carried.
enum class Server { Base, Elsewhere, Tls };
struct Followed {
    Server server;
    std::string method;
    bool sameBody;                             // the first request's body again; else none
    std::optional<std::string> authorization;  // the header as it arrived
};

class Redirects : public ServiceCommands {
protected:
    ScriptedServer elsewhere;  // another port of the same host
    TlsServer tls;

    void SetUp() override {
        ServiceCommands::SetUp();
        env["SSL_CERT_FILE"] = tls.certificateFile();  // trusted by the program under test only
        writeFile(session.home() + "/photo.png", std::string(3000, 'p'));
        server.fallback(Answer{200, kFinal});
        elsewhere.fallback(Answer{200, kFinal});
        tls.fallback(Answer{200, kFinal});
    }

    std::map<std::string, std::string> places() const {
        return {{"A", server.baseURL()},
                {"B", elsewhere.baseURL()},
                {"S", tls.baseURL()},
                {"L", "http://localhost:" + std::to_string(server.port())},
                {"FILE", session.home() + "/photo.png"}};
    }

    std::vector<RecordedRequest> requestsOf(Server which) const {
        switch (which) {
            case Server::Base: return server.requests();
            case Server::Elsewhere: return elsewhere.requests();
            case Server::Tls: return tls.requests();
        }
        return {};
    }
};

TEST_F(Redirects, BodiesStayWithTheirOriginAndHttpsNeverFallsToHttp) {
    const struct {
        const char* name;
        Server base;  // the server of the profile's base URL, which answers with the redirect
        std::vector<std::string> args;
        int status;
        std::string location;
        std::string error;  // the first line of standard error; none when the command succeeds
        std::string out;
        std::optional<Followed> followed;  // the request after the redirect, when one went out
    } cases[] = {
        {"login to another port", Server::Base, kLogin, 307, "{B}/moved",
         "login request failed: Post \"{A}/auth/login\": redirect to \"{B}/moved\" refused: it would send the "
         "request body to another origin", "", std::nullopt},
        {"login to its own origin", Server::Base, kLogin, 308, "/moved", "", "Login successful for profile \"dev\"\n",
         Followed{Server::Base, "POST", true, std::nullopt}},
        {"password of the target masked", Server::Base, kLogin, 307, "http://ada:s3cret@127.0.0.1:{BP}/moved",
         "login request failed: Post \"{A}/auth/login\": redirect to \"http://ada:xxxxx@127.0.0.1:{BP}/moved\" "
         "refused: it would send the request body to another origin", "", std::nullopt},
        {"request body to another port", Server::Base, kPost, 307, "{B}/moved",
         "request failed: Post \"{A}/blog/posts/\": redirect to \"{B}/moved\" refused: it would send the request "
         "body to another origin", "", std::nullopt},
        {"request body to another host", Server::Base, kPost, 308, "{L}/moved",
         "request failed: Post \"{A}/blog/posts/\": redirect to \"{L}/moved\" refused: it would send the request "
         "body to another origin", "", std::nullopt},
        {"upload to another port", Server::Base, kUpload, 308, "{B}/moved",
         "upload request failed: Post \"{A}/blog/media/\": redirect to \"{B}/moved\" refused: it would send the "
         "request body to another origin", "", std::nullopt},
        {"upload to its own origin", Server::Base, kUpload, 307, "{A}/moved", "", kFinalTable,
         Followed{Server::Base, "POST", true, "Bearer tok"}},
        {"303 drops the body", Server::Base, kPost, 303, "{B}/moved", "", kFinalTable,
         Followed{Server::Elsewhere, "GET", false, std::nullopt}},
        {"get to another port", Server::Base, kList, 302, "{B}/moved", "", kFinalTable,
         Followed{Server::Elsewhere, "GET", false, std::nullopt}},
        {"get to another host", Server::Base, kList, 307, "{L}/moved", "", kFinalTable,
         Followed{Server::Base, "GET", false, std::nullopt}},
        {"get to its own origin", Server::Base, kList, 301, "/moved", "", kFinalTable,
         Followed{Server::Base, "GET", false, "Bearer tok"}},
        {"http up to https", Server::Base, kList, 302, "{S}/moved", "", kFinalTable,
         Followed{Server::Tls, "GET", false, std::nullopt}},
        {"https down to http", Server::Tls, kList, 302, "{B}/moved",
         "request failed: Get \"{S}/sites/\": redirect to \"{B}/moved\" refused: it would go from https to http", "",
         std::nullopt},
        {"login from https to http", Server::Tls, kLogin, 307, "{B}/moved",
         "login request failed: Post \"{S}/auth/login\": redirect to \"{B}/moved\" refused: it would go from https "
         "to http", "", std::nullopt},
        {"https to its own origin", Server::Tls, kList, 302, "/moved", "", kFinalTable,
         Followed{Server::Tls, "GET", false, "Bearer tok"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> at = places();
        at["BP"] = std::to_string(elsewhere.port());
        writeConfig("dev", {{"dev", c.base == Server::Tls ? tls.baseURL() : server.baseURL()}});
        const Answer redirect{c.status, "", {{"Location", filled(c.location, at)}}};
        if (c.base == Server::Tls) {
            tls.script({redirect});
        } else {
            server.script({redirect});
        }
        const std::size_t before[] = {server.requests().size(), elsewhere.requests().size(), tls.requests().size()};

        const ProcessResult r = run(filled(c.args, at));
        if (c.args == kLogin && c.error.empty()) saveToken("dev", "tok");  // the next cases send "tok" again
        EXPECT_EQ(r.exitCode, c.error.empty() ? 0 : 1) << r.err;
        EXPECT_EQ(r.out, c.out);
        if (c.error.empty()) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), "Error: " + filled(c.error, at) + "\n");
        }

        // The redirect itself, then at most the one request that followed it.
        bool allArrived = true;
        for (const Server s : {Server::Base, Server::Elsewhere, Server::Tls}) {
            const std::size_t expected = (s == c.base ? 1 : 0) + (c.followed && c.followed->server == s ? 1 : 0);
            const std::size_t arrived = requestsOf(s).size() - before[static_cast<int>(s)];
            EXPECT_EQ(arrived, expected) << static_cast<int>(s);
            allArrived = allArrived && arrived == expected;
        }
        if (!c.followed || !allArrived) continue;
        const RecordedRequest first = requestsOf(c.base).at(before[static_cast<int>(c.base)]);
        const RecordedRequest again = requestsOf(c.followed->server).back();
        EXPECT_EQ(again.method, c.followed->method);
        EXPECT_EQ(again.path, "/moved");
        EXPECT_EQ(again.body, c.followed->sameBody ? first.body : "");
        EXPECT_EQ(again.header("Authorization"), c.followed->authorization);
    }
}

// Each hop is judged on its own: https reached by a redirect does not fall back to http either.
TEST_F(Redirects, AChainThatFallsBackToHttpStops) {
    server.script({Answer{302, "", {{"Location", tls.baseURL() + "/up"}}}});
    tls.script({Answer{302, "", {{"Location", elsewhere.baseURL() + "/down"}}}});
    expectError(kList, "request failed: Get \"" + server.baseURL() + "/sites/\": redirect to \"" +
                           elsewhere.baseURL() + "/down\" refused: it would go from https to http");
    EXPECT_EQ(tls.requests().size(), 1u);
    EXPECT_EQ(elsewhere.requests().size(), 0u);
}

TEST_F(Redirects, PasswordsOfTheBaseURLAreMaskedInMessages) {
    const std::string port = std::to_string(closedLoopbackPort());
    const struct {
        std::string baseURL;
        std::vector<std::string> args;
        std::string error;  // how the first line of standard error starts
    } cases[] = {
        {"http://ada:s3cret@127.0.0.1:{P}", kList, "request failed: Get \"http://ada:xxxxx@127.0.0.1:{P}/sites/\": "},
        {"http://ada:s3cret@127.0.0.1:{P}/", kLogin,
         "login request failed: Post \"http://ada:xxxxx@127.0.0.1:{P}/auth/login\": "},
        {"http://ada:s3cret@127.0.0.1:{P}", kPost,
         "request failed: Post \"http://ada:xxxxx@127.0.0.1:{P}/blog/posts/\": "},
        {"http://ada:s3cret@127.0.0.1:{P}", kUpload,
         "upload request failed: Post \"http://ada:xxxxx@127.0.0.1:{P}/blog/media/\": "},
        {"http://ada:@127.0.0.1:{P}", kList, "request failed: Get \"http://ada:xxxxx@127.0.0.1:{P}/sites/\": "},
        {"http://ada:s3cret@bad host", kList, "create request: parse \"http://ada:xxxxx@bad host/sites/\": "},
        {"http://ada@127.0.0.1:{P}", kList, "request failed: Get \"http://ada@127.0.0.1:{P}/sites/\": "},
    };
    std::map<std::string, std::string> at = places();
    at["P"] = port;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.baseURL);
        writeConfig("dev", {{"dev", filled(c.baseURL, at)}});
        const ProcessResult r = run(filled(c.args, at));
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err.rfind("Error: " + filled(c.error, at), 0), 0u) << r.err;
        EXPECT_EQ(r.err.find("s3cret"), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace veltrane::testing
