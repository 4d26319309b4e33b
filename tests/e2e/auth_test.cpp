// One whole session of the built program against a scripted server and the pass store: sign in,
// see who is signed in, use a resource, sign out; and the password out of the process list while
// signing in. Each command's cases are tested in-process on fakes.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "service_test_fixture.hpp"

namespace veltrane::testing {
namespace {

using Answer = ScriptedAnswer;

// Holds every request at its head until let go, so that the test can look at the client
// meanwhile; it lets go when it goes, so that no connection waits on it after a test has ended
// early.
class RequestHold {
public:
    explicit RequestHold(ScriptedServer& server) {
        server.onHead([state = state_](const RecordedRequest&) {
            std::unique_lock lock(state->mutex);
            state->arrived = true;
            state->changed.notify_all();
            state->changed.wait(lock, [&] { return state->released; });
        });
    }
    ~RequestHold() { release(); }
    RequestHold(const RequestHold&) = delete;
    RequestHold& operator=(const RequestHold&) = delete;

    // Whether a request is held, waiting up to 30 s for one.
    bool arrived() {
        std::unique_lock lock(state_->mutex);
        return state_->changed.wait_for(lock, std::chrono::seconds(30), [&] { return state_->arrived; });
    }

    void release() {
        {
            std::lock_guard lock(state_->mutex);
            state_->released = true;
        }
        state_->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool arrived = false;
        bool released = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Whether the process has ended, waiting up to 30 s for it.
bool processEnded(BackgroundProcess& process) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (process.running()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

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

TEST_F(ServiceCommands, LoginKeepsThePasswordOutOfTheProcessList) {
    server.script({Answer{200, R"({"access_token": "new-token"})"}});
    RequestHold hold(server);
    std::map<std::string, std::string> loginEnv = session.env();
    for (const auto& [name, value] : env) loginEnv[name] = value;
    const TempDir dir;
    const std::string log = dir.path() + "/log";
    BackgroundProcess login(veltraneBinary(), {"auth", "login", "--username", "ada", "--password", "s3cret"}, loginEnv,
                            "", log);

    ASSERT_TRUE(hold.arrived());
    using namespace std::string_literals;
    EXPECT_EQ(readFile("/proc/" + std::to_string(login.pid()) + "/cmdline"),
              veltraneBinary() + "\0auth\0login\0--username\0ada\0--password\0xxxxxx\0"s);
    hold.release();

    ASSERT_TRUE(processEnded(login));
    EXPECT_EQ(readFile(log), "Login successful for profile \"dev\"\n");
    ASSERT_EQ(requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].body, "grant_type=password&password=s3cret&username=ada");
    EXPECT_EQ(loadToken("dev"), "new-token");
}

}  // namespace
}  // namespace veltrane::testing
