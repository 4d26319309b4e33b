// The token store against the real secret stores: gnome-keyring's Secret Service, kwalletd5 and
// pass, each in an isolated session, driven one operation per process.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <thread>

#include "peers.hpp"

namespace veltrane::testing {
namespace {

const std::string kNoStore = "No directory provided for file keyring";
const std::string kPromptDismissed =
    "the secret service prompt was dismissed or could not be shown; without a desktop, see \"ON A SERVER OR IN "
    "CI\" in man veltrane";

// The stored form of the token "first" under token:dev.
const std::string kDevRecord =
    R"({"Key":"token:dev","Data":"Zmlyc3Q=","Label":"","Description":"","KeychainNotTrustApplication":false,)"
    R"("KeychainNotSynchronizable":false})";

enum class Kind { SecretService, KWallet, Pass };

std::string kindName(const ::testing::TestParamInfo<Kind>& info) {
    switch (info.param) {
        case Kind::SecretService: return "SecretService";
        case Kind::KWallet: return "KWallet";
        default: return "Pass";
    }
}

// Runs one store operation in its own process, as a command would.
ProcessResult tool(const PeerSession& session, const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& extra = {}) {
    return session.run(KEYRING_TOOL, args, extra);
}

void expectLoad(const PeerSession& session, const std::string& profile, const std::string& token,
                const std::map<std::string, std::string>& extra = {}) {
    ProcessResult r = tool(session, {"load", profile}, extra);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "[" + token + "]\n") << profile;
}

void expectOk(const PeerSession& session, const std::vector<std::string>& args,
              const std::map<std::string, std::string>& extra = {}) {
    ProcessResult r = tool(session, args, extra);
    EXPECT_EQ(r.exitCode, 0) << args[0] << " " << args[1] << ": " << r.err;
}

void expectError(const PeerSession& session, const std::vector<std::string>& args, const std::string& message,
                 const std::map<std::string, std::string>& extra = {}) {
    ProcessResult r = tool(session, args, extra);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.substr(r.err.size() - std::min(r.err.size(), message.size() + 1)), message + "\n") << r.err;
}

// A unix socket that takes every connection and closes it at once: an address that connects but
// is no bus.
class HangUpSocket {
public:
    explicit HangUpSocket(const std::string& path) {
        fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd_, 8) != 0) {
            throw std::runtime_error("listen on " + path + ": " + std::strerror(errno));
        }
        acceptor_ = std::thread([fd = fd_] {
            for (int client; (client = accept(fd, nullptr, nullptr)) >= 0;) close(client);
        });
    }
    ~HangUpSocket() {
        shutdown(fd_, SHUT_RDWR);  // ends the accept loop
        acceptor_.join();
        close(fd_);
    }

private:
    int fd_ = -1;
    std::thread acceptor_;
};

class EveryStoreKind : public ::testing::TestWithParam<Kind> {
protected:
    PeerSession session;

    void SetUp() override {
        session.startBus();
        switch (GetParam()) {
            case Kind::SecretService: session.startSecretService(true); break;
            case Kind::KWallet: session.startKWallet(true); break;
            case Kind::Pass: session.initPass(); break;
        }
    }
};

TEST_P(EveryStoreKind, SaveLoadReplaceAndDelete) {
    expectLoad(session, "dev", "");  // never signed in: no token, no error
    expectOk(session, {"delete", "dev"});
    expectOk(session, {"save", "dev", "first"});
    expectLoad(session, "dev", "first");
    expectOk(session, {"save", "dev", "second token \t\n"});
    expectLoad(session, "dev", "second token \t\n");  // replaced, white space kept
    expectOk(session, {"save", "prod", "p"});
    expectLoad(session, "prod", "p");
    expectLoad(session, "dev", "second token \t\n");
    expectOk(session, {"delete", "dev"});
    expectLoad(session, "dev", "");
    expectOk(session, {"delete", "dev"});  // deleting twice is fine
    expectLoad(session, "prod", "p");
}

TEST_P(EveryStoreKind, OddProfileNames) {
    for (const std::string profile : {"a/b", "..", "with space", "\u00e9t\u00e9", "say \"hi\""}) {
        expectOk(session, {"save", profile, "t-" + profile});
        expectLoad(session, profile, "t-" + profile);
        expectOk(session, {"delete", profile});
        expectLoad(session, profile, "");
    }
}

INSTANTIATE_TEST_SUITE_P(TokenStore, EveryStoreKind, ::testing::Values(Kind::SecretService, Kind::KWallet, Kind::Pass),
                         kindName);

TEST(SecretService, FirstSaveCreatesTheCollection) {
    PeerSession session;
    session.startBus();
    session.startSecretService(true);
    const std::string collection = "/org/freedesktop/secrets/collection/veltrane_2dcli";
    for (const std::string& path : session.collections()) EXPECT_NE(path, collection);
    expectLoad(session, "dev", "");
    expectOk(session, {"delete", "dev"});
    expectOk(session, {"save", "dev", "first"});
    const std::vector<std::string> after = session.collections();
    ASSERT_NE(std::find(after.begin(), after.end(), collection), after.end());
    EXPECT_EQ(session.collectionLabel(collection), "veltrane-cli");

    // The same record as every other kind holds, under the attribute profile=token:dev.
    ProcessResult lookup = session.run("/usr/bin/secret-tool", {"lookup", "profile", "token:dev"});
    EXPECT_EQ(lookup.out, kDevRecord);
}

// An entry under the same attribute in another collection belongs to someone else: it is never
// read nor deleted.
TEST(SecretService, EntriesInOtherCollectionsAreNotOurs) {
    PeerSession session;
    session.startBus();
    session.startSecretService(true);
    const ProcessResult stored =
        session.run("/bin/sh", {"-c", "printf 'theirs' | secret-tool store --label=theirs profile token:dev"});
    ASSERT_EQ(stored.exitCode, 0) << stored.err;

    expectLoad(session, "dev", "");
    expectOk(session, {"save", "dev", "ours"});
    expectLoad(session, "dev", "ours");
    expectOk(session, {"delete", "dev"});
    expectLoad(session, "dev", "");
    EXPECT_EQ(session.run("/usr/bin/secret-tool", {"lookup", "profile", "token:dev"}).out, "theirs");
}

TEST(SecretService, DismissedPrompt) {
    PeerSession session;
    session.startBus();
    session.startSecretService(false);
    expectError(session, {"save", "dev", "t"}, "save token in keyring: " + kPromptDismissed);
    expectLoad(session, "dev", "");
    expectOk(session, {"delete", "dev"});
}

TEST(SecretService, LockedCollectionIsUnlocked) {
    PeerSession session;
    session.startBus();
    session.addLockedCollection("secret");
    session.startSecretService(true);
    expectOk(session, {"save", "dev", "first"});
    expectLoad(session, "dev", "first");

    // Locked again: loading finds the item locked, unlocks it through the prompt and reads it.
    const ProcessResult locked =
        session.run("/usr/bin/python3", {std::string(VELTRANE_PEER_SCRIPTS) + "/collection.py", "lock",
                                         "/org/freedesktop/secrets/collection/veltrane_2dcli"});
    ASSERT_EQ(locked.exitCode, 0) << locked.err;
    expectLoad(session, "dev", "first");
}

TEST(SecretService, LockedCollectionWithAWrongPassword) {
    PeerSession session;
    session.startBus();
    session.addLockedCollection("secret");
    session.setPromptPassword("wrong");
    session.startSecretService(true);
    expectError(session, {"save", "dev", "t"}, "save token in keyring: " + kPromptDismissed);
    expectLoad(session, "dev", "");  // nothing stored: no entry to find
}

// A Secret Service that misbehaves ends the operation with an error, never a crash or a hang.
class MisbehavingService : public ::testing::Test {
protected:
    PeerSession session;
    std::unique_ptr<BackgroundProcess> service;

    void start(const std::string& mode) {
        session.startBus();
        service = std::make_unique<BackgroundProcess>(
            "/usr/bin/python3",
            std::vector<std::string>{std::string(VELTRANE_PEER_SCRIPTS) + "/fake_secret_service.py", mode},
            session.env(), "", session.home() + "/fake.log");
        for (int i = 0; i < 250; ++i) {
            ProcessResult owner =
                session.run("/usr/bin/dbus-send",
                            {"--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                             "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"});
            if (owner.out.find("boolean true") != std::string::npos) return;
            usleep(20000);
        }
        FAIL() << "the fake secret service did not start";
    }

    const std::map<std::string, std::string> noPass = {{"PATH", "/nonexistent"}};
};

TEST_F(MisbehavingService, LeavesTheBusWhileItsPromptIsOpen) {
    start("leave-at-prompt");
    expectError(session, {"save", "dev", "t"},
                "save token in keyring: the secret service left the bus while its prompt was open", noPass);
}

TEST_F(MisbehavingService, OpensWithAnAnswerOfTheWrongType) {
    start("wrong-open");  // the kind does not open, so the next ones are tried
    expectError(session, {"load", "dev"}, "load token from keyring: " + kNoStore, noPass);
}

TEST_F(MisbehavingService, SearchesWithAnAnswerOfTheWrongType) {
    start("wrong-search");
    ProcessResult r = tool(session, {"load", "dev"}, noPass);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("load token from keyring: unexpected reply to SearchItems: ", 0), 0u) << r.err;
}

// A request loads its HTTP library while the service answers the opening calls; when the service
// fails after that, its failure is the one reported, even with a library that would not load.
TEST_F(MisbehavingService, ARequestReportsTheStoreBeforeTheHTTPLibrary) {
    start("wrong-search");
    const std::string lib = session.home() + "/broken-lib";
    std::filesystem::create_directories(lib);
    writeFile(lib + "/libcurl.so.4", "not a library");
    ProcessResult r =
        session.run(veltraneBinary(), {"sites", "list"}, {{"PATH", "/nonexistent"}, {"LD_LIBRARY_PATH", lib}});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("Error: load token from keyring: unexpected reply to SearchItems: ", 0), 0u) << r.err;
}

TEST(TokenStore, PassHoldsTheSameRecordAsTheOtherKinds) {
    PeerSession session;
    session.startBus();  // a bus without services: both D-Bus kinds fail to open
    session.initPass();
    expectOk(session, {"save", "dev", "first"});
    const std::string store = session.env().at("PASSWORD_STORE_DIR");
    EXPECT_TRUE(std::filesystem::exists(store + "/token:dev.gpg"));
    ProcessResult show = session.run("/usr/bin/pass", {"show", "token:dev"});
    EXPECT_EQ(show.out, kDevRecord);
}

TEST(TokenStore, BrokenRecords) {
    PeerSession session;
    session.initPass();
    const std::map<std::string, std::string> noBus = {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"}};
    const struct {
        std::string record;
        std::string message;
    } cases[] = {
        {"not json",
         "load token from keyring: parse error at line 1, column 2: syntax error while parsing value - "
         "invalid literal; last read: 'no'"},
        {R"({"Key":"token:dev"})", "load token from keyring: stored record has no Data"},
        {R"({"Data":"%%%"})", "load token from keyring: illegal base64 data at input byte 0"},
        {R"(["Data"])", "load token from keyring: stored record is not a JSON object"},
    };
    for (const auto& c : cases) {
        ProcessResult insert =
            session.run("/bin/sh", {"-c", "printf %s \"$1\" | pass insert -m -f token:dev", "sh", c.record});
        ASSERT_EQ(insert.exitCode, 0) << insert.err;
        expectError(session, {"load", "dev"}, c.message, noBus);
    }
}

TEST(TokenStore, KindOrder) {
    PeerSession session;
    session.startBus();
    session.startKWallet(true);
    session.initPass();
    const std::string dev = session.env().at("PASSWORD_STORE_DIR") + "/token:dev.gpg";

    // KWallet comes before pass, unless it is disabled.
    expectOk(session, {"save", "dev", "in-kwallet"});
    EXPECT_FALSE(std::filesystem::exists(dev));
    expectOk(session, {"save", "dev", "in-pass"}, {{"DISABLE_KWALLET", "1"}});
    EXPECT_TRUE(std::filesystem::exists(dev));
    expectLoad(session, "dev", "in-kwallet");
    expectLoad(session, "dev", "in-pass", {{"DISABLE_KWALLET", "1"}});
    expectLoad(session, "dev", "in-kwallet", {{"DISABLE_KWALLET", "0"}});

    // The store directory may be given relative to the home directory.
    const std::string tilde = session.home() + "/tilde-store";
    std::filesystem::create_directories(tilde);
    std::filesystem::copy_file(session.env().at("PASSWORD_STORE_DIR") + "/.gpg-id", tilde + "/.gpg-id");
    expectOk(session, {"save", "tilde", "t"}, {{"DISABLE_KWALLET", "1"}, {"PASSWORD_STORE_DIR", "~/tilde-store"}});
    EXPECT_TRUE(std::filesystem::exists(tilde + "/token:tilde.gpg"));

    // No bus: pass. No bus and no pass: nothing but the last resort.
    expectLoad(session, "dev", "in-pass", {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"}});
    {
        const std::string path = session.home() + "/no-bus";
        HangUpSocket noBus(path);
        expectLoad(session, "dev", "in-pass", {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + path}});
    }
    const std::map<std::string, std::string> nothing = {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"},
                                                        {"PATH", "/nonexistent"}};
    expectError(session, {"save", "dev", "t"}, "save token in keyring: " + kNoStore, nothing);
    expectError(session, {"load", "dev"}, "load token from keyring: " + kNoStore, nothing);
    expectError(session, {"delete", "dev"}, "delete token from keyring: " + kNoStore, nothing);
}

TEST(TokenStore, AWalletThatNeverOpensFallsThroughToPass) {
    PeerSession session;
    session.startBus();
    session.startKWallet(false);  // opening the wallet waits on a dialog nobody sees
    session.initPass();
    // After the bus's call time limit, shortened from 25 seconds so that the test need not wait it out.
    expectOk(session, {"save", "dev", "t"}, {{"SYSTEMD_BUS_TIMEOUT", "1s"}});
    EXPECT_TRUE(std::filesystem::exists(session.env().at("PASSWORD_STORE_DIR") + "/token:dev.gpg"));
}

// Alive and not a zombie waiting for a parent that may never reap it.
bool running(pid_t pid) {
    std::string stat;
    try {
        stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    } catch (const std::exception&) {
        return false;
    }
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// Without a session bus the store starts one with dbus-launch; that daemon must not outlive us.
TEST(TokenStore, ALaunchedBusEndsWithTheProcess) {
    PeerSession session;
    session.initPass();
    const std::string bin = session.home() + "/bin";
    std::filesystem::create_directories(bin);
    const std::string pidFile = session.home() + "/launched";
    // A bus without service directories, so that nothing is started through it.
    const std::string config = session.home() + "/launched-bus.conf";
    writeFile(config,
              "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
              "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
              "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
              "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    writeFile(bin + "/dbus-launch",
              "#!/bin/sh\n/usr/bin/dbus-launch --config-file='" + config + "' | tee '" + pidFile + "'\n");
    std::filesystem::permissions(bin + "/dbus-launch", std::filesystem::perms::owner_all);
    const std::map<std::string, std::string> env = {{"PATH", bin + ":/usr/bin:/bin"}, {"DISABLE_KWALLET", "1"}};

    // A run that succeeds, one that fails (pass refuses the path), and one of the program itself,
    // which ends without tearing its libraries down.
    const std::vector<std::pair<std::string, std::vector<std::string>>> runs = {
        {KEYRING_TOOL, {"save", "dev", "t"}}, {KEYRING_TOOL, {"save", "../../x", "t"}}, {veltraneBinary(), {"doctor"}}};
    for (const auto& [program, args] : runs) {
        session.run(program, args, env);
        const std::string output = readFile(pidFile);
        const std::size_t at = output.find("DBUS_SESSION_BUS_PID=");
        ASSERT_NE(at, std::string::npos) << output;
        const pid_t pid = static_cast<pid_t>(std::stol(output.substr(at + 21)));
        for (int i = 0; i < 100 && running(pid); ++i) usleep(20000);
        EXPECT_FALSE(running(pid)) << "dbus-daemon " << pid << " survived";
    }
    expectLoad(session, "dev", "t", {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"}});
}

// A directory named on PATH relative to where the program runs, full of programs that leave a
// mark: none of them may run, whether the store looks for a program or pass runs one in turn.
TEST(TokenStore, ProgramsOnRelativePathEntriesNeverRun) {
    PeerSession session;
    session.initPass();
    const std::string trap = session.home() + "/trap";
    std::filesystem::create_directories(trap);
    const std::string mark = session.home() + "/ran";
    for (const char* name : {"dbus-launch", "pass", "gpg", "gpg2", "mkdir", "cat", "tree", "getopt", "dirname"}) {
        writeFile(trap + "/" + name, "#!/bin/sh\necho " + std::string(name) + " >> '" + mark + "'\nexit 1\n");
        std::filesystem::permissions(trap + "/" + name, std::filesystem::perms::owner_all);
    }
    const std::string relativeTrap = std::filesystem::relative(trap, std::filesystem::current_path()).string();
    ASSERT_NE(relativeTrap[0], '/');

    // Nothing on the absolute entries: no bus is launched and no pass is found.
    expectError(session, {"load", "dev"}, "load token from keyring: " + kNoStore,
                {{"PATH", relativeTrap + ":/nonexistent"}, {"DBUS_SESSION_BUS_ADDRESS", ""}});
    // pass on an absolute entry after the relative one, and the programs pass itself runs.
    const std::map<std::string, std::string> env = {{"PATH", relativeTrap + ":/usr/bin:/bin"},
                                                    {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"}};
    expectOk(session, {"save", "dev", "t"}, env);
    expectLoad(session, "dev", "t", env);
    EXPECT_FALSE(std::filesystem::exists(mark)) << readFile(mark);
}

}  // namespace
}  // namespace veltrane::testing
