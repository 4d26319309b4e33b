// One whole session of the built program against a scripted server and the pass store: sign in,
// see who is signed in, use a resource, sign out. Each command's cases are tested in-process on
// fakes.
#include "service_test_fixture.hpp"

namespace veltrane::testing {
namespace {

using Answer = ScriptedAnswer;

TEST_F(ServiceCommands, LoginStoresTheTokenAndMakesTheProfileCurrent) {
    writeConfig("dev", {{"dev", server.baseURL()}, {"prod", server.baseURL() + "/"}});
    server.script({Answer{200, R"({"access_token": "new-token", "token_type": "bearer"})"}});
    expectOut({"auth", "login", "--profile", "prod", "--username", "ada", "--password", "p w&x"},
              "Login successful for profile \"prod\"\n");
    ASSERT_EQ(requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].method, "POST");
    EXPECT_EQ(server.requests()[0].target, "/auth/login");
    EXPECT_EQ(server.requests()[0].body, "grant_type=password&password=p+w%26x&username=ada");
    EXPECT_EQ(server.requests()[0].header("Authorization"), std::nullopt);
    EXPECT_EQ(loadToken("prod"), "new-token");
    EXPECT_EQ(readFile(configPath()).rfind("current_profile: prod\n", 0), 0u);

    server.script({Answer{200, R"({"username": "ada"})"}, Answer{200, R"([{"id": 1, "identifier": "blog"}])"}});
    expectOut({"auth", "whoami", "--output", "yaml"}, "username: ada\n\n");
    expectOut({"sites", "list"}, "[1]\nid                       1\nidentifier               blog\n\n");
    const std::vector<RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].target, "/auth/currentuser");
    EXPECT_EQ(requests[2].target, "/sites/");
    for (const std::size_t i : {1u, 2u}) EXPECT_EQ(requests[i].header("Authorization"), "Bearer new-token");

    expectOut({"auth", "logout"}, "Logged out profile \"prod\"\n");
    EXPECT_EQ(loadToken("prod"), "");
    expectError({"auth", "whoami"}, "no token found; run `veltrane auth login`");
    EXPECT_EQ(requestCount(), 3u);
}

}  // namespace
}  // namespace veltrane::testing
