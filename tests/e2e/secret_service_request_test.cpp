// Requests whose token lives in gnome-keyring's Secret Service. The HTTP library is loaded while
// the service answers, which must change neither what is sent nor which failure is reported.
#include <gtest/gtest.h>

#include <filesystem>

#include "devserver.hpp"
#include "peers.hpp"

namespace veltrane::testing {
namespace {

class SecretServiceRequests : public ::testing::Test {
protected:
    PeerSession session;
    DevServer server;
    // No pass either: a token can only be in the Secret Service.
    std::map<std::string, std::string> env = {{"PATH", "/nonexistent"}};

    void SetUp() override {
        session.startBus();
        session.startSecretService(true);
    }

    ProcessResult run(const std::vector<std::string>& args) const { return session.run(veltraneBinary(), args, env); }

    void signIn() {
        ASSERT_EQ(run({"config", "set", "--base-url", server.baseUrl()}).exitCode, 0);
        const ProcessResult login = run({"auth", "login", "--username", "demo", "--password", "demo"});
        ASSERT_EQ(login.exitCode, 0) << login.err;
    }

    // A libcurl that cannot be loaded, found before the system's.
    void breakTheHTTPLibrary() {
        const std::string dir = session.home() + "/broken-lib";
        std::filesystem::create_directories(dir);
        writeFile(dir + "/libcurl.so.4", "not a library");
        env["LD_LIBRARY_PATH"] = dir;
    }
};

TEST_F(SecretServiceRequests, TheStoredTokenIsSent) {
    signIn();
    const ProcessResult stored = session.run("/usr/bin/secret-tool", {"lookup", "profile", "token:dev"});
    EXPECT_NE(stored.out.find("\"Key\":\"token:dev\""), std::string::npos) << stored.out;

    const ProcessResult sites = run({"sites", "list"});
    EXPECT_EQ(sites.exitCode, 0) << sites.err;
    EXPECT_NE(sites.out.find("identifier               blog\n"), std::string::npos) << sites.out;
    EXPECT_EQ(sites.err, "");
    const ProcessResult whoami = run({"auth", "whoami"});
    EXPECT_NE(whoami.out.find("username                 demo\n"), std::string::npos) << whoami.err;
}

// Thread stacks as large as the stack limit cannot be had under an address-space limit below it:
// the HTTP library then loads after the token is read, and the request goes as ever.
TEST_F(SecretServiceRequests, NoRoomForTheLoadingThreadChangesNothing) {
#if VELTRANE_SANITIZED_BUILD
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit allows";
#endif
    signIn();
    const ProcessResult r = session.run(
        "/bin/sh", {"-c", "ulimit -s 4000000 && ulimit -v 2000000 && exec \"$0\" sites list", veltraneBinary()}, env);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("identifier               blog\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
}

TEST_F(SecretServiceRequests, AnHTTPLibraryThatWillNotLoadIsReportedAfterTheToken) {
    signIn();
    breakTheHTTPLibrary();
    const ProcessResult r = run({"sites", "list"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("Error: load libcurl: ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find("keyring"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace veltrane::testing
