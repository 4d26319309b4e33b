// The peer session against the real secret stores, driven by their own command-line clients and
// by small python3-dbus programs: what the token store tests will rely on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "peers.hpp"

namespace veltrane::testing {
namespace {

const std::string kPython = "/usr/bin/python3";
const std::string kCollection = "/org/freedesktop/secrets/collection/veltrane_2dcli";

// create LABEL | unlock PATH, through the prompt if one comes back. Prints "completed" and the
// resulting path(s), or "dismissed".
const std::string kSecretService = R"(
import sys, dbus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib
DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
name = 'org.freedesktop.secrets'
service = dbus.Interface(bus.get_object(name, '/org/freedesktop/secrets'), 'org.freedesktop.Secret.Service')
command, argument = sys.argv[1], sys.argv[2]
if command == 'create':
    result, prompt = service.CreateCollection({'org.freedesktop.Secret.Collection.Label': argument}, '')
else:
    result, prompt = service.Unlock([dbus.ObjectPath(argument)])
if prompt != '/':
    loop = GLib.MainLoop()
    outcome = []
    def completed(dismissed, value):
        outcome.append((dismissed, value))
        loop.quit()
    obj = bus.get_object(name, prompt)
    obj.connect_to_signal('Completed', completed, dbus_interface='org.freedesktop.Secret.Prompt')
    dbus.Interface(obj, 'org.freedesktop.Secret.Prompt').Prompt('')
    GLib.timeout_add_seconds(5, loop.quit)
    loop.run()
    if not outcome:
        sys.exit('no Completed')
    if outcome[0][0]:
        print('dismissed')
        sys.exit(0)
    result = outcome[0][1]
print('completed', *([result] if isinstance(result, str) else result))
)";

// write FOLDER KEY VALUE | read FOLDER KEY | open, on the wallet veltrane-cli.
const std::string kWallet = R"(
import sys, dbus
wallet = dbus.Interface(dbus.SessionBus().get_object('org.kde.kwalletd5', '/modules/kwalletd5'), 'org.kde.KWallet')
handle = wallet.open('veltrane-cli', dbus.Int64(0), 'keyring', timeout=2)
if sys.argv[1] == 'write':
    print(wallet.writeEntry(handle, sys.argv[2], sys.argv[3], dbus.ByteArray(sys.argv[4].encode()), 'keyring'))
elif sys.argv[1] == 'read':
    print(bytes(wallet.readEntry(handle, sys.argv[2], sys.argv[3], 'keyring')).decode())
else:
    print(handle)
)";

std::string secretService(const PeerSession& session, const std::string& command, const std::string& argument) {
    const ProcessResult r = session.run(kPython, {"-c", kSecretService, command, argument});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

std::string locked(const PeerSession& session, const std::string& path) {
    const ProcessResult r =
        session.run("/usr/bin/dbus-send", {"--session", "--print-reply", "--dest=org.freedesktop.secrets", path,
                                           "org.freedesktop.DBus.Properties.Get",
                                           "string:org.freedesktop.Secret.Collection", "string:Locked"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out.substr(r.out.find("boolean"));
}

// Runs a shell command line with the given text on its stdin ($1).
ProcessResult withInput(const PeerSession& session, const std::string& text, const std::string& commandLine) {
    return session.run("/bin/sh", {"-c", "printf %s \"$1\" | " + commandLine, "sh", text});
}

bool contains(const std::vector<std::string>& items, const std::string& item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

TEST(PeerSessionTest, AbsentSecretServiceIsUnknownAtOnce) {
    PeerSession session;
    for (const char* name : {"XDG_RUNTIME_DIR", "GNUPGHOME"}) {
        struct stat info {};
        ASSERT_EQ(stat(session.env().at(name).c_str(), &info), 0) << name;
        EXPECT_EQ(info.st_mode & 07777, 0700u) << name;
    }
    EXPECT_EQ(session.env().at("DBUS_SESSION_BUS_ADDRESS"), "");
    session.startBus();
    EXPECT_NE(session.env().at("DBUS_SESSION_BUS_ADDRESS"), "");
    const ProcessResult r =
        session.run("/usr/bin/dbus-send", {"--session", "--print-reply", "--dest=org.freedesktop.secrets",
                                           "/org/freedesktop/secrets", "org.freedesktop.DBus.Peer.Ping"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("org.freedesktop.DBus.Error.ServiceUnknown"), std::string::npos) << r.err;
}

TEST(PeerSessionTest, SecretServiceWithPrompterStoresAndCreatesCollections) {
    PeerSession session;
    session.startBus();
    session.startSecretService(true);

    ASSERT_EQ(withInput(session, "s3cret-token", "/usr/bin/secret-tool store --label=x profile token:dev").exitCode, 0);
    const ProcessResult lookup = session.run("/usr/bin/secret-tool", {"lookup", "profile", "token:dev"});
    EXPECT_EQ(lookup.exitCode, 0) << lookup.err;
    EXPECT_EQ(lookup.out, "s3cret-token");

    EXPECT_EQ(secretService(session, "create", "veltrane-cli"), "completed " + kCollection + "\n");
    EXPECT_TRUE(contains(session.collections(), kCollection));
    EXPECT_EQ(session.collectionLabel(kCollection), "veltrane-cli");
}

TEST(PeerSessionTest, SecretServiceWithoutPrompterDismissesCreation) {
    PeerSession session;
    session.startBus();
    session.startSecretService(false);
    EXPECT_EQ(secretService(session, "create", "veltrane-cli"), "dismissed\n");
    EXPECT_FALSE(contains(session.collections(), kCollection));
}

TEST(PeerSessionTest, LockedCollectionStaysLockedWithoutPrompter) {
    PeerSession session;
    session.startBus();
    session.addLockedCollection("hunter2");
    session.startSecretService(false);
    ASSERT_TRUE(contains(session.collections(), kCollection));
    EXPECT_EQ(session.collectionLabel(kCollection), "veltrane-cli");
    EXPECT_EQ(locked(session, kCollection), "boolean true\n");
    EXPECT_EQ(secretService(session, "unlock", kCollection), "dismissed\n");
    EXPECT_EQ(locked(session, kCollection), "boolean true\n");
}

TEST(PeerSessionTest, LockedCollectionUnlocksThroughPrompter) {
    PeerSession session;
    session.startBus();
    session.addLockedCollection("hunter2");
    session.startSecretService(true);
    EXPECT_EQ(locked(session, kCollection), "boolean true\n");
    EXPECT_EQ(secretService(session, "unlock", kCollection), "completed " + kCollection + "\n");
    EXPECT_EQ(locked(session, kCollection), "boolean false\n");
}

TEST(PeerSessionTest, LockedCollectionRefusesAnotherPassword) {
    PeerSession session;
    session.startBus();
    session.addLockedCollection("hunter2");
    session.setPromptPassword("hunter3");
    session.startSecretService(true);
    EXPECT_EQ(secretService(session, "unlock", kCollection), "dismissed\n");
    EXPECT_EQ(locked(session, kCollection), "boolean true\n");
}

TEST(PeerSessionTest, KWalletWalletRoundTrip) {
    PeerSession session;
    session.startBus();
    session.startKWallet(true);
    const ProcessResult write = session.run(kPython, {"-c", kWallet, "write", "veltrane", "token:dev", "wallet-token"});
    EXPECT_EQ(write.exitCode, 0) << write.err;
    EXPECT_EQ(write.out, "0\n");
    const ProcessResult read = session.run(kPython, {"-c", kWallet, "read", "veltrane", "token:dev"});
    EXPECT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(read.out, "wallet-token\n");
}

TEST(PeerSessionTest, KWalletWithoutWalletNeverAnswersOpen) {
    PeerSession session;
    session.startBus();
    session.startKWallet(false);
    const ProcessResult open = session.run(kPython, {"-c", kWallet, "open"});
    EXPECT_NE(open.exitCode, 0);
    EXPECT_NE(open.err.find("org.freedesktop.DBus.Error.NoReply"), std::string::npos) << open.err;
}

TEST(PeerSessionTest, PassRoundTrip) {
    PeerSession session;
    EXPECT_EQ(session.env().at("PASSWORD_STORE_DIR"), "");
    session.initPass();
    EXPECT_EQ(session.env().at("PASSWORD_STORE_DIR"), session.home() + "/.password-store");
    ASSERT_EQ(withInput(session, "pass-token\n", "/usr/bin/pass insert -m -f token:dev >/dev/null").exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(session.home() + "/.password-store/token:dev.gpg"));
    const ProcessResult show = session.run("/usr/bin/pass", {"show", "token:dev"});
    EXPECT_EQ(show.exitCode, 0) << show.err;
    EXPECT_EQ(show.out, "pass-token\n");
}

TEST(PeerSessionTest, NothingOutlivesTheSession) {
    std::vector<int> pids;
    std::string home;
    {
        PeerSession session;
        home = session.home();
        session.startBus();
        session.startSecretService(true);
        session.startKWallet(true);
        session.initPass();
        ASSERT_EQ(withInput(session, "x\n", "/usr/bin/pass insert -m -f token:dev >/dev/null").exitCode, 0);
        ASSERT_EQ(session.run("/usr/bin/pass", {"show", "token:dev"}).exitCode, 0);
        pids = session.pids();
        // The bus, the prompter, gnome-keyring-daemon, kwalletd5, gpg-agent.
        ASSERT_EQ(pids.size(), 5u);
        // pass went through the session's own gpg-agent, not one gpg started on the side.
        const ProcessResult agent =
            session.run("/usr/bin/gpg-connect-agent", {"--no-autostart", "getinfo pid", "/bye"});
        ASSERT_EQ(agent.out.rfind("D ", 0), 0u) << agent.out << agent.err;
        EXPECT_TRUE(std::find(pids.begin(), pids.end(), std::stoi(agent.out.substr(2))) != pids.end()) << agent.out;
        for (int pid : pids) EXPECT_EQ(kill(pid, 0), 0) << pid;
    }
    for (int pid : pids) {
        // Not even a zombie: everything was reaped.
        const int result = kill(pid, 0);
        const int error = errno;
        EXPECT_EQ(result, -1) << pid;
        EXPECT_EQ(error, ESRCH) << pid;
    }
    EXPECT_FALSE(std::filesystem::exists(home));
}

}  // namespace
}  // namespace veltrane::testing
