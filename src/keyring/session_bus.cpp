#include "keyring/session_bus.hpp"

#include "keyring/sd_bus_library.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

#include "core/error.hpp"
#include "core/subprocess.hpp"

namespace veltrane::keyring {
namespace {

// The bus daemon that dbus-launch started for this process; nothing else uses it, so it goes
// when this process goes, whichever way that happens.
volatile pid_t launchedDaemon = 0;

void stopLaunchedDaemon() {
    if (launchedDaemon > 0) kill(launchedDaemon, SIGTERM);
    launchedDaemon = 0;
}

void stopDaemonAndReraise(int signal) {
    stopLaunchedDaemon();
    ::signal(signal, SIG_DFL);
    raise(signal);
}

void stopDaemonOnExit(pid_t pid) {
    launchedDaemon = pid;
    std::atexit(stopLaunchedDaemon);
    std::at_quick_exit(stopLaunchedDaemon);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGABRT, SIGSEGV, SIGBUS}) {
        struct sigaction current {};
        // A signal the user chose to ignore stays ignored.
        if (sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = stopDaemonAndReraise;
        sigemptyset(&action.sa_mask);
        sigaction(sig, &action, nullptr);
    }
}

// The PID on dbus-launch's line "DBUS_SESSION_BUS_PID=N", wherever that line is.
std::optional<pid_t> launchedDaemonPid(std::string_view output) {
    constexpr std::string_view key = "DBUS_SESSION_BUS_PID=";
    for (std::size_t start = 0; start < output.size();) {
        std::size_t end = output.find('\n', start);
        if (end == std::string_view::npos) end = output.size();
        std::string_view line = output.substr(start, end - start);
        start = end + 1;
        if (!line.starts_with(key)) continue;
        line.remove_prefix(key.size());
        pid_t pid = 0;
        const auto [rest, fault] = std::from_chars(line.data(), line.data() + line.size(), pid);
        // Only a whole number: a PID misread would stop some other process.
        if (fault == std::errc() && rest == line.data() + line.size() && pid > 1) return pid;
    }
    return std::nullopt;
}

// Runs dbus-launch; the daemon it started, if any, is stopped when this process ends, whether or
// not its address turns out usable. Returns the combined output of a run that succeeded.
std::optional<std::string> runDbusLaunch() {
    const std::optional<std::string> program = findProgram("dbus-launch");
    if (!program) return std::nullopt;  // not installed
    try {
        ChildResult result = runChild(*program, {}, {}, {}, ChildOutput::CaptureCombined);
        if (std::optional<pid_t> pid = launchedDaemonPid(result.output)) stopDaemonOnExit(*pid);
        if (!result.succeeded()) return std::nullopt;
        return std::move(result.output);
    } catch (const Error&) {
        return std::nullopt;
    }
}

// The address printed by dbus-launch ("NAME=address" up to the first line break); the
// variable is set in this process's environment too. Output whose first line holds no '=' (a
// warning of the daemon's, say) has none.
std::optional<std::string> launchBus() {
    std::optional<std::string> output = runDbusLaunch();
    if (!output) return std::nullopt;
    const std::size_t eq = output->find('=');
    const std::size_t nl = output->find('\n');
    if (eq == std::string::npos || nl == std::string::npos || eq > nl) return std::nullopt;
    const std::string name = output->substr(0, eq);
    const std::string address = output->substr(eq + 1, nl - eq - 1);
    setenv(name.c_str(), address.c_str(), 1);
    return address;
}

std::optional<std::string> busAddress() {
    const char* fromEnvironment = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (fromEnvironment != nullptr && *fromEnvironment != '\0' && std::string_view(fromEnvironment) != "autolaunch:") {
        return std::string(fromEnvironment);
    }
    const std::string runtime = "/run/user/" + std::to_string(getuid());
    struct stat info {};
    if (stat((runtime + "/bus").c_str(), &info) == 0) return "unix:path=" + runtime + "/bus";

    std::ifstream sessionFile(runtime + "/dbus-session");
    if (sessionFile) {
        std::ostringstream content;
        content << sessionFile.rdbuf();
        std::string text = content.str();
        const std::string key = "DBUS_SESSION_BUS_ADDRESS=";
        if (text.rfind(key, 0) == 0) {
            text.erase(0, key.size());
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
            return text;
        }
    }
    return launchBus();
}

sd_bus* connect() {
    if (loadSdBus() == nullptr) return nullptr;  // no D-Bus client library: no bus
    std::optional<std::string> address = busAddress();
    if (!address) return nullptr;
    sd_bus* bus = nullptr;
    if (sdBus().create(&bus) < 0) return nullptr;
    // Authentication and Hello are not waited for here: the first calls go out right behind the
    // Hello, and a bus that refuses us fails those calls, which leaves out both D-Bus kinds just
    // as a failed connection would.
    if (sdBus().set_address(bus, address->c_str()) < 0 || sdBus().set_bus_client(bus, 1) < 0 ||
        sdBus().start(bus) < 0) {
        sdBus().flush_close_unref(bus);
        return nullptr;
    }
    return bus;
}

}  // namespace

sd_bus* sessionBus() {
    static sd_bus* const bus = connect();
    return bus;
}

}  // namespace veltrane::keyring
