// A whole session against the local dev service: sign in, read and change content, sign out.
#include <gtest/gtest.h>

#include <filesystem>

#include "devserver.hpp"
#include "peers.hpp"

namespace veltrane::testing {
namespace {

// Each test gets its own session home and dev server. Within a test every command is a separate
// process run in that one session, so the profile and token a command leaves behind are what the
// next one finds, and the order of the calls matters.
class DevServiceSession : public ::testing::Test {
protected:
    PeerSession session;
    DevServer server;
    // No bus answers at this address, so tokens go to the pass store that SetUp initialises.
    std::map<std::string, std::string> env = {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"}};

    void SetUp() override { session.initPass(); }

    ProcessResult run(const std::vector<std::string>& args) { return session.run(veltraneBinary(), args, env); }

    // For commands that must succeed. A failure is recorded without ending the test, and the
    // output is returned either way; args must not be empty, since its first word labels the
    // failure.
    std::string ok(const std::vector<std::string>& args) {
        ProcessResult r = run(args);
        EXPECT_EQ(r.exitCode, 0) << args[0] << " " << (args.size() > 1 ? args[1] : "") << ": " << r.err;
        return r.out;
    }

    ProcessResult curl(const std::vector<std::string>& args) { return runProgram("/usr/bin/curl", args); }
};

TEST_F(DevServiceSession, SignInManageContentSignOut) {
    // The base URL ends in a slash here and has none in the other test, so both forms must lead to
    // working requests.
    EXPECT_EQ(ok({"config", "set", "--profile", "local", "--base-url", server.baseUrl() + "/"}),
              "Updated profile \"local\"\n");
    EXPECT_EQ(ok({"--profile", "local", "auth", "login", "--username", "demo", "--password", "demo"}),
              "Login successful for profile \"local\"\n");
    // No --profile from here on: signing in made "local" the current profile.
    EXPECT_NE(ok({"auth", "whoami"}).find("username                 demo\n"), std::string::npos);
    EXPECT_NE(ok({"sites", "list"}).find("identifier               blog\n"), std::string::npos);
    EXPECT_NE(ok({"sites", "get", "blog", "--output", "json"}).find("\"identifier\": \"blog\""), std::string::npos);

    const std::string payload = session.home() + "/post.json";
    writeFile(payload, R"({"title": "Hello from a test", "body": "x"})");
    const std::string created = ok({"--site", "blog", "posts", "create", "--file", payload, "--output", "json"});
    const std::size_t at = created.find("\"id\": ");
    ASSERT_NE(at, std::string::npos) << created;
    // The value starts 6 characters after the match, past the key, colon and space, and ends at a
    // comma or newline. For "id": 12, found at 4, the comma is at 12, giving a length of 12 - 4 -
    // 6 = 2.
    const std::string id = created.substr(at + 6, created.find_first_of(",\n", at) - at - 6);
    // The search text differs in case from the title and is only part of it.
    EXPECT_NE(ok({"--site", "blog", "posts", "list", "--search", "from a TEST"}).find("Hello from a test"),
              std::string::npos);
    writeFile(payload, R"({"title": "Changed"})");
    EXPECT_NE(
        ok({"--site", "blog", "posts", "update", id, "--file", payload}).find("title                    Changed\n"),
        std::string::npos);
    EXPECT_EQ(ok({"--site", "blog", "posts", "delete", id}), "status                   ok\n");
    // Uses run, not ok, because the deleted post must now be missing.
    EXPECT_NE(run({"--site", "blog", "posts", "get", id}).err.find("api request failed with status 404"),
              std::string::npos);

    const std::string file = session.home() + "/cat.png";
    // The bytes are no real image, so being listed as one below rests on the .png name.
    writeFile(file, std::string(5000, 'p'));
    const std::string uploaded = ok({"--site", "blog", "media", "upload", "--path", file, "--alt-text", "A cat"});
    EXPECT_NE(uploaded.find("alt_text                 A cat\n"), std::string::npos) << uploaded;
    EXPECT_NE(uploaded.find("size                     5000\n"), std::string::npos) << uploaded;
    EXPECT_NE(
        ok({"--site", "blog", "media", "list", "--file-type", "image"}).find("filename                 cat.png\n"),
        std::string::npos);

    EXPECT_EQ(ok({"auth", "logout"}), "Logged out profile \"local\"\n");
    EXPECT_NE(run({"auth", "whoami"}).err.find("no token found"), std::string::npos);
}

TEST_F(DevServiceSession, WrongPasswordAndRetriedFaults) {
    ok({"config", "set", "--base-url", server.baseUrl()});
    ProcessResult wrong = run({"auth", "login", "--username", "demo", "--password", "nope"});
    // rfind from position 0 matches only at the start; more output may follow this line.
    EXPECT_EQ(wrong.err.rfind("Error: login failed with status 401: map[detail:Invalid credentials]\n", 0), 0u)
        << wrong.err;
    ok({"auth", "login", "--username", "demo", "--password", "demo"});

    // Two overloaded answers, then the real one: the client's retries carry the request through.
    ProcessResult fault =
        curl({"-s", "-X", "POST", server.baseUrl() + "/_faults", "-H", "Content-Type: application/json", "-d",
              R"({"status": 503, "body": "busy", "count": 2})"});
    // Without the queued faults the next check would pass with no retry made.
    ASSERT_EQ(fault.exitCode, 0);
    EXPECT_NE(ok({"sites", "list"}).find("identifier               blog\n"), std::string::npos);
    // Three faults use up every attempt, so the last 500 is reported; a fourth attempt would have
    // got the real answer.
    fault = curl({"-s", "-X", "POST", server.baseUrl() + "/_faults", "-H", "Content-Type: application/json", "-d",
                  R"({"status": 500, "body": "broken", "count": 3})"});
    EXPECT_EQ(run({"sites", "list"}).err.rfind("Error: api request failed with status 500: broken\n", 0), 0u);
}

}  // namespace
}  // namespace veltrane::testing
