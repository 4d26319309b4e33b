// Redirects as the built program follows them (the rules, case by case, are tested in-process
// against crafted answers): nothing follows a redirect from https to http, and a password in the
// base URL never shows in a message.
#include <map>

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
const std::vector<std::string> kPost = {"api",    "request",      "--method", "POST",
                                        "--path", "/blog/posts/", "--json",   R"({"title": "Hi"})"};
const std::vector<std::string> kUpload = {"media", "upload", "--site", "blog", "--path", "{FILE}"};
const std::vector<std::string> kList = {"sites", "list"};

class Redirects : public ServiceCommands {
protected:
    ScriptedServer elsewhere;  // another port of the same host
    TlsServer tls;

    void SetUp() override {
        ServiceCommands::SetUp();
        env["SSL_CERT_FILE"] = tls.certificateFile();  // trusted by the program under test only
        writeFile(session.home() + "/photo.png", std::string(3000, 'p'));
    }
};

// Each hop is judged on its own: https reached by a redirect does not fall back to http either.
TEST_F(Redirects, AChainThatFallsBackToHttpStops) {
    server.script({Answer{302, "", {{"Location", tls.baseURL() + "/up"}}}});
    tls.script({Answer{302, "", {{"Location", elsewhere.baseURL() + "/down"}}}});
    expectError(kList, "request failed: Get \"" + server.baseURL() + "/sites/\": redirect to \"" + elsewhere.baseURL() +
                           "/down\" refused: it would go from https to http");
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
    const std::map<std::string, std::string> at = {{"P", port}, {"FILE", session.home() + "/photo.png"}};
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
