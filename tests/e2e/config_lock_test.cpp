// Commands that change the configuration file, run at the same time as separate processes: each
// change holds the file's lock from reading to writing, so none is lost, and what an interrupted
// write left behind is cleared by the next one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "process.hpp"
#include "service_test_fixture.hpp"

namespace veltrane::testing {
namespace {

using Command = std::vector<std::string>;

// Runs every command at once, each in a process of its own; the results in the same order.
std::vector<ProcessResult> runTogether(const std::vector<Command>& commands,
                                       const std::function<ProcessResult(const Command&)>& run) {
    std::vector<ProcessResult> results(commands.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        threads.emplace_back([&, i] { results[i] = run(commands[i]); });
    }
    for (std::thread& t : threads) t.join();
    return results;
}

// The lock the test takes on a file, as another veltrane would.
class HeldLock {
public:
    explicit HeldLock(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_ < 0 || flock(fd_, LOCK_EX) != 0) throw std::runtime_error("cannot lock " + path);
    }
    ~HeldLock() { release(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    void release() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// "c0", "c1", ...
std::string profileName(std::size_t number) {
    std::string name = "c";
    return name.append(std::to_string(number));
}

std::set<std::string> namesIn(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename());
    return names;
}

class ConfigLock : public ::testing::Test {
protected:
    TempDir home;
    const std::string dir = home.path() + "/.config/veltrane";
    const std::string path = dir + "/config.yaml";

    ProcessResult run(const Command& args) { return runVeltrane(args, {{"HOME", home.path()}}); }

    void expectSuccess(const Command& args, const std::string& out) {
        const ProcessResult r = run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, out);
        EXPECT_EQ(r.err, "");
    }
};

TEST_F(ConfigLock, SimultaneousUpdatesAreAllKept) {
    // Twenty profiles set at once on a fresh machine, so the default file is made in the race too,
    // with listings running alongside that must never wait for a lock or see half a file.
    // Every name sorts before "dev", so the current profile's line comes last.
    const std::string current = "* dev -> http://localhost:8000\n";
    std::vector<Command> commands;
    std::set<std::string> lines;
    for (std::size_t i = 0; i < 20; ++i) {
        const std::string name = profileName(i);
        commands.push_back({"config", "set", "--profile", name, "--base-url", "http://" + name});
        lines.insert("  " + name + " -> http://" + name + "\n");
    }
    for (int i = 0; i < 5; ++i) commands.push_back({"config", "list"});

    const std::vector<ProcessResult> results = runTogether(commands, [&](const Command& c) { return run(c); });
    for (std::size_t i = 0; i < results.size(); ++i) {
        const ProcessResult& r = results[i];
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        if (commands[i][1] == "set") {
            EXPECT_EQ(r.out, "Updated profile \"" + commands[i][3] + "\"\n");
        } else {  // some of the profiles, whole lines only
            std::string seen = r.out.substr(0, r.out.size() - std::min(r.out.size(), current.size()));
            std::string some;
            for (const std::string& line : lines) {
                if (seen.find(line) != std::string::npos) some += line;
            }
            EXPECT_EQ(r.out, some + current);
        }
    }
    std::string listing;
    for (const std::string& line : lines) listing += line;
    expectSuccess({"config", "list"}, listing + current);
    EXPECT_EQ(namesIn(dir), (std::set<std::string>{"config.yaml", "config.yaml.lock"}));
}

TEST_F(ConfigLock, AnUpdateWaitsForTheLockWhileReadingDoesNot) {
    expectSuccess({"config", "list"}, "* dev -> http://localhost:8000\n");
    HeldLock lock(path + ".lock");
    ProcessResult update;
    std::thread waiting([&] { update = run({"config", "set", "--profile", "late", "--base-url", "http://late"}); });

    expectSuccess({"config", "get"}, "profile: dev\nbase_url: http://localhost:8000\n");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(readFile(path).find("late"), std::string::npos);  // nothing written while the lock is held
    lock.release();
    waiting.join();

    EXPECT_EQ(update.exitCode, 0) << update.err;
    EXPECT_EQ(update.out, "Updated profile \"late\"\n");
    expectSuccess({"config", "list"}, "* dev -> http://localhost:8000\n  late -> http://late\n");
}

TEST_F(ConfigLock, ALockNeverReleasedEndsEveryWriterWithAnError) {
    std::filesystem::create_directories(dir);
    HeldLock lock(path + ".lock");
    // Making the missing file is a write too.
    const std::vector<Command> writers = {
        {"config", "set", "--profile", "p", "--base-url", "http://p"}, {"config", "use", "dev"}, {"config", "list"}};
    const std::string message = "lock config file: timed out after 10s waiting for " + path + ".lock";
    for (const ProcessResult& r : runTogether(writers, [&](const Command& c) { return run(c); })) {
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("Error: " + message + "\n", 0), 0u) << r.err;
        EXPECT_EQ(r.err.substr(r.err.size() - message.size() - 1), message + "\n");
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(ConfigLock, TheNextWriteRemovesOnlyTheTemporaryFilesOfInterruptedWrites) {
    expectSuccess({"config", "list"}, "* dev -> http://localhost:8000\n");
    const std::set<std::string> stale = {".config.yaml.tmp-a1B2c3", ".config.yaml.tmp-ZZZZZZ",
                                         ".config.yaml.tmp-000000"};
    const std::set<std::string> foreignFiles = {".config.yaml.tmp-abc",     ".config.yaml.tmp-abcdefg",
                                                ".config.yaml.tmp-ab_cd!",  ".config.yaml.tmp-",
                                                "config.yaml.tmp-abcdef",   ".config.yml.tmp-abcdef",
                                                ".Config.yaml.tmp-abcdef",  "config.yaml.bak",
                                                ".config.yaml.tmp-abcdef~", "notes.txt"};
    for (const std::string& name : stale) writeFile(dir + "/" + name, "current_profile: half");
    for (const std::string& name : foreignFiles) writeFile(dir + "/" + name, "kept");
    // Of our names but not a regular file: not made by a write.
    std::filesystem::create_directory(dir + "/.config.yaml.tmp-dir000");
    const std::string outside = home.path() + "/outside";
    writeFile(outside, "kept");
    std::filesystem::create_symlink(outside, dir + "/.config.yaml.tmp-lnk000");

    std::set<std::string> before = namesIn(dir);
    expectSuccess({"config", "list"}, "* dev -> http://localhost:8000\n");
    EXPECT_EQ(namesIn(dir), before);  // reading removes nothing

    expectSuccess({"config", "set", "--profile", "p", "--base-url", "http://p"}, "Updated profile \"p\"\n");
    std::set<std::string> expected = foreignFiles;
    expected.insert({"config.yaml", "config.yaml.lock", ".config.yaml.tmp-dir000", ".config.yaml.tmp-lnk000"});
    EXPECT_EQ(namesIn(dir), expected);
    for (const std::string& name : foreignFiles) EXPECT_EQ(readFile(dir + "/" + name), "kept") << name;
    EXPECT_EQ(readFile(outside), "kept");
    expectSuccess({"config", "list"}, "* dev -> http://localhost:8000\n  p -> http://p\n");
}

// A sign-in makes its profile current while profiles are being set: both changes stay.
TEST_F(ServiceCommands, SignInAndProfileChangesAtTheSameTimeKeepEachOther) {
    writeConfig("dev", {{"dev", server.baseURL()}, {"other", server.baseURL()}});
    server.fallback(ScriptedAnswer{200, R"({"access_token": "fresh"})"});
    std::atomic<bool> signedIn = false;
    ProcessResult login;
    std::thread signIn([&] {
        login = run({"--profile", "other", "auth", "login", "--username", "u", "--password", "p"});
        signedIn = true;
    });
    // One change after another for as long as the sign-in runs, so that one of them meets its
    // read and write of the file.
    std::map<std::string, std::string> profiles = {{"dev", server.baseURL()}, {"other", server.baseURL()}};
    while (!signedIn || profiles.size() < 7) {
        const std::string name = profileName(profiles.size() - 2);
        const ProcessResult r = run({"config", "set", "--profile", name, "--base-url", "http://" + name});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        profiles[name] = "http://" + name;
    }
    signIn.join();
    EXPECT_EQ(login.exitCode, 0) << login.err;
    EXPECT_EQ(login.out, "Login successful for profile \"other\"\n");

    std::string listing;
    for (const auto& [name, url] : profiles) listing += (name == "other" ? "* " : "  ") + name + " -> " + url + "\n";
    expectOut({"config", "list"}, listing);
}

}  // namespace
}  // namespace veltrane::testing
