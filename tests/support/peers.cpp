#include "peers.hpp"

#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace veltrane::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kReadyTimeout = std::chrono::seconds(10);
const std::string kPython = "/usr/bin/python3";
const std::string kDbusSend = "/usr/bin/dbus-send";
const std::string kSecretsName = "org.freedesktop.secrets";
const std::string kPrompterName = "org.gnome.keyring.SystemPrompter";
const std::string kWalletName = "org.kde.kwalletd5";
const std::string kCollectionPath = "/org/freedesktop/secrets/collection/veltrane_2dcli";
// The login keyring's password, fed to gnome-keyring-daemon --unlock on every start.
const std::string kLoginPassword = "veltrane-login";
// What the prompter answers when no locked collection asked for a particular password.
const std::string kDefaultPromptPassword = "veltrane-prompt";
// What gnome-keyring 42 logs when it fails to store the password a prompt gave for a new
// collection. It happens to about one creation in a hundred, whoever the client is, and the
// prompt then ends dismissed with nothing created.
const std::string kKeyringCreationFault = "couldn't create new collection: Cannot import an invalid key";

std::string script(const std::string& name) { return std::string(VELTRANE_PEER_SCRIPTS) + "/" + name; }

void makeDirectory(const std::string& path, mode_t mode) {
    if (mkdir(path.c_str(), mode) != 0) throw std::runtime_error("mkdir " + path + ": " + std::strerror(errno));
    // mkdir's mode goes through the umask; these must be exactly as asked.
    if (chmod(path.c_str(), mode) != 0) throw std::runtime_error("chmod " + path);
}

std::string tail(const std::string& text) {
    constexpr std::size_t kMax = 2000;
    return text.size() <= kMax ? text : "..." + text.substr(text.size() - kMax);
}

std::string logTail(const std::string& path) {
    try {
        return tail(readFile(path));
    } catch (const std::exception&) {
        return "(no log)";
    }
}

std::string describe(const ProcessResult& r) {
    std::ostringstream out;
    out << "exit " << r.exitCode << " signal " << r.signal << "\nstdout: " << tail(r.out)
        << "\nstderr: " << tail(r.err);
    return out.str();
}

// Gone means no longer running: reaped here when it is a child of this process, otherwise
// missing from /proc or a zombie someone else has to reap.
bool gone(int pid) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return true;
    if (r == 0) return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const std::size_t paren = line.rfind(')');
    return paren == std::string::npos || paren + 2 >= line.size() || line[paren + 2] == 'Z' || line[paren + 2] == 'X';
}

void endAll(const std::vector<int>& pids) {
    for (int signal : {SIGTERM, SIGKILL}) {
        for (int pid : pids) {
            if (!gone(pid)) kill(pid, signal);
        }
        const auto deadline = Clock::now() + std::chrono::seconds(2);
        auto allGone = [&] {
            for (int pid : pids) {
                if (!gone(pid)) return false;
            }
            return true;
        };
        while (!allGone() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (allGone()) return;
    }
}

// A listening Unix socket at path, for a daemon that takes its socket from its parent.
int listenAt(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long: " + path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket: " + std::string(std::strerror(errno)));
    unlink(path.c_str());
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0) {
        const int error = errno;
        close(fd);
        throw std::runtime_error("listen on " + path + ": " + std::strerror(error));
    }
    return fd;
}

// Every process, other than this one, whose environment has the given entry.
std::vector<int> processesWithEnvironment(const std::string& entry) {
    std::vector<int> found;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return found;
    const int self = getpid();
    while (dirent* e = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        if (*end != '\0' || pid <= 0 || pid == self) continue;
        std::ifstream in("/proc/" + std::string(e->d_name) + "/environ", std::ios::binary);
        std::string item;
        while (std::getline(in, item, '\0')) {
            if (item == entry) {
                found.push_back(static_cast<int>(pid));
                break;
            }
        }
    }
    closedir(proc);
    return found;
}

// Daemons that detach (say a gpg-agent that a program under test had gpg start) are re-parented
// to the nearest subreaper: with this process as one, they can be reaped here instead of being
// left to an init that, in some containers, never reaps them. Kept while any session lives.
int subreaperUsers = 0;
int subreaperBefore = 0;

void holdSubreaper() {
    if (subreaperUsers++ > 0) return;
    prctl(PR_GET_CHILD_SUBREAPER, &subreaperBefore);
    prctl(PR_SET_CHILD_SUBREAPER, 1);
}

void releaseSubreaper() {
    if (--subreaperUsers > 0) return;
    prctl(PR_SET_CHILD_SUBREAPER, subreaperBefore);
}

}  // namespace

struct PeerSession::State {
    TempDir root;
    std::string home = root.path() + "/home";
    std::string runtime = root.path() + "/runtime";
    std::string data = root.path() + "/data";
    std::string config = root.path() + "/config";
    std::string gnupg = root.path() + "/gnupg";
    std::string logs = root.path() + "/logs";
    std::string busAddress;
    std::string passDir;
    std::string promptPassword = kDefaultPromptPassword;
    bool passInitialised = false;
    bool socketDirOutside = false;
    bool holdsSubreaper = false;

    std::unique_ptr<BackgroundProcess> bus;
    std::unique_ptr<BackgroundProcess> prompter;
    std::unique_ptr<BackgroundProcess> keyring;
    std::unique_ptr<BackgroundProcess> wallet;
    std::unique_ptr<BackgroundProcess> agent;
    std::vector<int> started;

    State() {
        makeDirectory(home, 0700);
        makeDirectory(runtime, 0700);
        makeDirectory(data, 0700);
        makeDirectory(config, 0700);
        makeDirectory(gnupg, 0700);
        makeDirectory(logs, 0700);
        holdSubreaper();
        holdsSubreaper = true;
    }

    ~State() {
        // Clients before the bus, so they do not spend their grace period reacting to its loss.
        stop(wallet);
        stop(keyring);
        stop(prompter);
        if (passInitialised) {
            try {
                runProgram("/usr/bin/gpgconf", {"--kill", "gpg-agent"}, peerEnv());
                stop(agent);
                if (socketDirOutside) runProgram("/usr/bin/gpgconf", {"--remove-socketdir"}, peerEnv());
            } catch (const std::exception&) {
                // The sweep below ends the agent all the same.
            }
        }
        stop(bus);
        // Whatever is left with this session's HOME: daemons that detached, helpers they
        // spawned, leftovers of programs under test.
        endAll(processesWithEnvironment("HOME=" + home));
        // Anything that was re-parented here and has exited since is reaped by gone().
        for (int pid : started) gone(pid);
        if (holdsSubreaper) releaseSubreaper();
    }

    static void stop(std::unique_ptr<BackgroundProcess>& process) {
        if (process) process->stop();
        process.reset();
    }

    std::map<std::string, std::string> env() const {
        return {
            {"HOME", home},
            {"XDG_RUNTIME_DIR", runtime},
            {"XDG_DATA_HOME", data},
            {"XDG_CONFIG_HOME", config},
            {"GNUPGHOME", gnupg},
            {"DBUS_SESSION_BUS_ADDRESS", busAddress},
            {"PASSWORD_STORE_DIR", passDir},
            {"DISABLE_KWALLET", ""},
        };
    }

    // The peers' own environment: the session's, with nothing of the developer's desktop left.
    std::map<std::string, std::string> peerEnv() const {
        auto e = env();
        e["QT_QPA_PLATFORM"] = "offscreen";
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                                 "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE", "GNOME_KEYRING_CONTROL", "SSH_AUTH_SOCK",
                                 "GPG_AGENT_INFO", "PYTHONPATH", "PYTHONHOME", "PYTHONSTARTUP"}) {
            e[name] = "";
        }
        return e;
    }

    std::unique_ptr<BackgroundProcess> launch(const std::string& name, const std::string& program,
                                              const std::vector<std::string>& args, const std::string& input = "",
                                              int listener = -1) {
        auto process = std::make_unique<BackgroundProcess>(program, args, peerEnv(), input, logPath(name), listener);
        started.push_back(process->pid());
        return process;
    }

    std::string logPath(const std::string& name) const { return logs + "/" + name + ".log"; }

    ProcessResult checked(const std::string& what, const std::string& program,
                          const std::vector<std::string>& args) const {
        ProcessResult r = runProgram(program, args, peerEnv());
        if (r.exitCode != 0) throw std::runtime_error(what + " failed: " + describe(r));
        return r;
    }

    void requireBus(const char* caller) const {
        if (!bus) throw std::logic_error(std::string(caller) + " needs startBus() first");
    }

    // The PID of the connection owning name on the bus, or -1 while nobody does.
    int ownerPid(const std::string& name) const {
        const ProcessResult r = runProgram(
            kDbusSend, {"--bus=" + busAddress, "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                        "org.freedesktop.DBus.GetConnectionUnixProcessID", "string:" + name});
        const std::size_t at = r.out.find("uint32 ");
        if (r.exitCode != 0 || at == std::string::npos) return -1;
        return std::atoi(r.out.c_str() + at + 7);
    }

    // Polls the bus until the process owns the name; fails at once if the process exits, and
    // after a deadline if it never gets the name.
    void waitForName(const std::string& name, BackgroundProcess& process, const std::string& logName) const {
        const auto deadline = Clock::now() + kReadyTimeout;
        while (ownerPid(name) != process.pid()) {
            if (!process.running()) {
                throw std::runtime_error(logName + " exited before owning " + name + "; its log:\n" +
                                         logTail(logPath(logName)));
            }
            if (Clock::now() > deadline) {
                throw std::runtime_error(logName + " did not own " + name + " within 10 s; its log:\n" +
                                         logTail(logPath(logName)));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    void startPrompter(const std::string& password) {
        prompter = launch("prompter", kPython, {script("prompter.py"), password});
        waitForName(kPrompterName, *prompter, "prompter");
    }

    // gpg would start gpg-agent by itself, detached, beyond the reach of the death signal. Started
    // here in supervised mode instead, on a socket made here, it stays a child of this process.
    void startAgent() {
        std::string socket = checked("gpgconf --list-dirs", "/usr/bin/gpgconf", {"--list-dirs", "agent-socket"}).out;
        socket.erase(socket.find_last_not_of('\n') + 1);
        // With /run/user/UID present, gpg puts the sockets of any other GNUPGHOME there.
        if (socket.rfind(root.path() + "/", 0) != 0) {
            checked("gpgconf --create-socketdir", "/usr/bin/gpgconf", {"--create-socketdir"});
            socketDirOutside = true;
        }
        const int listener = listenAt(socket);
        try {
            agent = launch("gpg-agent", "/usr/bin/gpg-agent", {"--supervised"}, "", listener);
        } catch (...) {
            close(listener);
            throw;
        }
        close(listener);
        const auto deadline = Clock::now() + kReadyTimeout;
        while (runProgram("/usr/bin/gpg-connect-agent", {"--no-autostart", "/bye"}, peerEnv()).exitCode != 0) {
            if (!agent->running() || Clock::now() > deadline) {
                throw std::runtime_error("gpg-agent did not answer; its log:\n" + logTail(logPath("gpg-agent")));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::size_t keyringCreationFaults() const {
        if (!keyring) return 0;
        std::string log;
        try {
            log = readFile(logPath("gnome-keyring"));
        } catch (const std::exception&) {
            return 0;
        }
        std::size_t count = 0;
        for (std::size_t at = log.find(kKeyringCreationFault); at != std::string::npos;
             at = log.find(kKeyringCreationFault, at + 1)) {
            ++count;
        }
        return count;
    }

    // Runs a program that may create a collection through a prompt. When gnome-keyring's own
    // creation fault struck during the run, nothing changed in the store, and the program is run
    // again: that fault lies with the daemon, never with the program. The daemon logs it before
    // it ends the prompt, so the log already holds it when the program is done.
    ProcessResult runPastKeyringFaults(const std::string& program, const std::vector<std::string>& args,
                                       const std::map<std::string, std::string>& environment) const {
        for (int attempt = 1;; ++attempt) {
            const std::size_t faultsBefore = keyringCreationFaults();
            ProcessResult r = runProgram(program, args, environment);
            if (attempt == 3 || keyringCreationFaults() == faultsBefore) return r;
        }
    }

    void startKeyring() {
        keyring = launch("gnome-keyring", "/usr/bin/gnome-keyring-daemon",
                         {"--foreground", "--unlock", "--components=secrets"}, kLoginPassword);
        waitForName(kSecretsName, *keyring, "gnome-keyring");
    }
};

PeerSession::PeerSession() : state_(std::make_unique<State>()) {}

PeerSession::~PeerSession() = default;

const std::string& PeerSession::home() const { return state_->home; }

std::map<std::string, std::string> PeerSession::env() const { return state_->env(); }

std::vector<int> PeerSession::pids() const { return state_->started; }

std::vector<int> PeerSession::strays() const {
    const State& s = *state_;
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    for (;;) {
        std::vector<int> left = processesWithEnvironment("HOME=" + s.home);
        std::erase_if(left, [&](int pid) {
            return std::find(s.started.begin(), s.started.end(), pid) != s.started.end() || gone(pid);
        });
        if (left.empty() || Clock::now() > deadline) return left;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void PeerSession::startBus() {
    State& s = *state_;
    if (s.bus) throw std::logic_error("the bus already runs");
    // No <servicedir>: nothing is activated on demand, so an absent peer is ServiceUnknown at once.
    const std::string configPath = s.root.path() + "/bus.conf";
    const std::string socket = s.runtime + "/bus";
    writeFile(configPath,
              "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
              "<busconfig>\n"
              "  <type>session</type>\n"
              "  <listen>unix:path=" +
                  socket +
                  "</listen>\n"
                  "  <auth>EXTERNAL</auth>\n"
                  "  <policy context=\"default\">\n"
                  "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                  "    <allow eavesdrop=\"true\"/>\n"
                  "    <allow own=\"*\"/>\n"
                  "  </policy>\n"
                  "</busconfig>\n");
    // --nofork keeps the daemon a child of this process, so its PID is known and it is reaped;
    // the address is fixed by the config, so nothing has to be read back from it.
    s.bus = s.launch("dbus-daemon", "/usr/bin/dbus-daemon", {"--config-file=" + configPath, "--nofork"});
    s.busAddress = "unix:path=" + socket;
    try {
        s.waitForName("org.freedesktop.DBus", *s.bus, "dbus-daemon");
    } catch (...) {
        s.busAddress.clear();
        throw;
    }
}

void PeerSession::startSecretService(bool withPrompter) {
    State& s = *state_;
    s.requireBus("startSecretService");
    if (s.keyring) throw std::logic_error("the Secret Service already runs");
    // The prompter first: gnome-keyring looks for it only when a prompt is due, but a test may
    // prompt the moment the secrets name appears.
    if (withPrompter) s.startPrompter(s.promptPassword);
    s.startKeyring();
}

// gnome-keyring writes its password-protected keyring format only itself, so the keyring is made
// by a first daemon: CreateCollection, the prompter answering the password, then Lock; the daemon
// stops and the next one loads the file locked.
//
// What an org.freedesktop.Secret.Service.Unlock([collection]) then does (gnome-keyring 42):
// it returns no unlocked objects and a prompt. With the prompter, Prompt() asks it for the
// password and Completed(dismissed=false, [collection]) follows; the collection is unlocked. With
// no prompter, Completed(dismissed=true, []) follows at once (the daemon logs ServiceUnknown for
// org.gnome.keyring.SystemPrompter) and the collection stays locked. A wrong password is asked
// again with a warning, which the prompter declines: Completed(dismissed=true, []).
void PeerSession::addLockedCollection(const std::string& password) {
    State& s = *state_;
    s.requireBus("addLockedCollection");
    if (s.keyring) throw std::logic_error("addLockedCollection must come before startSecretService");
    s.startPrompter(password);
    s.startKeyring();
    const ProcessResult created =
        s.runPastKeyringFaults(kPython, {script("collection.py"), "create", "veltrane-cli"}, s.peerEnv());
    if (created.out != "completed " + kCollectionPath + "\n") {
        throw std::runtime_error("CreateCollection veltrane-cli: " + describe(created));
    }
    s.checked("Lock", kPython, {script("collection.py"), "lock", kCollectionPath});
    State::stop(s.keyring);
    State::stop(s.prompter);
    s.promptPassword = password;
}

void PeerSession::setPromptPassword(const std::string& password) {
    if (state_->prompter) throw std::logic_error("setPromptPassword must come before startSecretService");
    state_->promptPassword = password;
}

void PeerSession::startKWallet(bool withWallet) {
    State& s = *state_;
    s.requireBus("startKWallet");
    if (s.wallet) throw std::logic_error("kwalletd5 already runs");
    // kwalletd5 also serves org.freedesktop.secrets unless told not to: the session's Secret
    // Service is gnome-keyring's, or none.
    writeFile(s.config + "/kwalletrc", "[org.freedesktop.secrets]\napiEnabled=false\n");
    s.wallet = s.launch("kwalletd5", "/usr/bin/kwalletd5", {});
    s.waitForName(kWalletName, *s.wallet, "kwalletd5");
    if (withWallet) s.checked("creating the wallet veltrane-cli", kPython, {script("make_wallet.py"), "veltrane-cli"});
}

void PeerSession::initPass(const std::string& storeDir) {
    State& s = *state_;
    if (s.passInitialised) throw std::logic_error("pass is already initialised");
    const std::string dir = storeDir.empty() ? s.home + "/.password-store" : storeDir;
    s.passInitialised = true;  // from here on there may be a gpg-agent to stop
    s.startAgent();
    // future-default: ed25519 with a cv25519 encryption subkey, made in milliseconds where the
    // default RSA key takes a second or more.
    s.checked("gpg key generation", "/usr/bin/gpg",
              {"--batch", "--passphrase", "", "--quick-gen-key", "veltrane test <veltrane-test@example.invalid>",
               "future-default", "default", "never"});
    const ProcessResult keys =
        s.checked("gpg --list-secret-keys", "/usr/bin/gpg", {"--list-secret-keys", "--with-colons"});
    // The primary key's fingerprint: field 10 of the first "fpr" record after the "sec" record.
    std::string fingerprint;
    std::istringstream lines(keys.out);
    bool inSecret = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("sec:", 0) == 0) inSecret = true;
        if (!inSecret || line.rfind("fpr:", 0) != 0) continue;
        std::istringstream fields(line);
        std::string field;
        for (int i = 0; i < 10 && std::getline(fields, field, ':'); ++i) {
        }
        fingerprint = field;
        break;
    }
    if (fingerprint.empty()) throw std::runtime_error("no fingerprint in: " + keys.out);
    auto passEnv = s.peerEnv();
    passEnv["PASSWORD_STORE_DIR"] = dir;
    const ProcessResult init = runProgram("/usr/bin/pass", {"init", fingerprint}, passEnv);
    if (init.exitCode != 0) throw std::runtime_error("pass init failed: " + describe(init));
    s.passDir = dir;
}

ProcessResult PeerSession::run(const std::string& program, const std::vector<std::string>& args,
                               const std::map<std::string, std::string>& extra) const {
    auto e = env();
    for (const auto& [name, value] : extra) e[name] = value;
    return state_->runPastKeyringFaults(program, args, e);
}

namespace {

ProcessResult getProperty(const PeerSession& session, const std::string& path, const std::string& interface,
                          const std::string& property) {
    ProcessResult r =
        session.run(kDbusSend, {"--session", "--print-reply", "--dest=" + kSecretsName, path,
                                "org.freedesktop.DBus.Properties.Get", "string:" + interface, "string:" + property});
    if (r.exitCode != 0) throw std::runtime_error("reading " + property + " of " + path + ": " + describe(r));
    return r;
}

}  // namespace

std::vector<std::string> PeerSession::collections() const {
    const ProcessResult r =
        getProperty(*this, "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "Collections");
    // dbus-send prints each element as: object path "/org/..."
    std::vector<std::string> paths;
    std::istringstream lines(r.out);
    const std::string marker = "object path \"";
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find(marker);
        if (at == std::string::npos) continue;
        const std::size_t begin = at + marker.size();
        paths.push_back(line.substr(begin, line.rfind('"') - begin));
    }
    return paths;
}

std::string PeerSession::collectionLabel(const std::string& path) const {
    const ProcessResult r = getProperty(*this, path, "org.freedesktop.Secret.Collection", "Label");
    // dbus-send prints: variant string "LABEL" (the label unescaped, on one line)
    const std::string marker = "string \"";
    const std::size_t at = r.out.find(marker);
    const std::size_t end = r.out.rfind('"');
    if (at == std::string::npos || end < at + marker.size()) throw std::runtime_error("no label in: " + r.out);
    return r.out.substr(at + marker.size(), end - at - marker.size());
}

}  // namespace veltrane::testing
