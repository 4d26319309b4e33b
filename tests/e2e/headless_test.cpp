// The program on a machine without a desktop: the bus daemons dbus-launch starts when no session
// bus is found.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "peers.hpp"

namespace veltrane::testing {
namespace {

// As after sudo or su, and in many containers: no session bus, and XDG_RUNTIME_DIR naming a
// directory that is not there. dbus-launch then prints the daemon's warning before the address,
// which leaves the program without a bus, and the daemon must go with the program all the same.
TEST(Headless, NoDaemonOfDbusLaunchOutlivesACommand) {
    const std::string userRuntime = "/run/user/" + std::to_string(getuid());
    struct stat info {};
    if (stat((userRuntime + "/bus").c_str(), &info) == 0 || stat((userRuntime + "/dbus-session").c_str(), &info) == 0) {
        GTEST_SKIP() << "this user's session bus in " << userRuntime << " would be used instead of dbus-launch";
    }
    PeerSession session;
    const std::string bin = session.home() + "/bin";
    const std::string launches = session.home() + "/launches";
    std::filesystem::create_directories(bin);
    // The real dbus-launch, noting each run.
    writeFile(bin + "/dbus-launch", "#!/bin/sh\necho >> '" + launches + "'\nexec /usr/bin/dbus-launch \"$@\"\n");
    std::filesystem::permissions(bin + "/dbus-launch", std::filesystem::perms::owner_all);
    const std::map<std::string, std::string> env = {{"PATH", bin + ":/usr/bin:/bin"},
                                                    {"DBUS_SESSION_BUS_ADDRESS", ""},
                                                    {"XDG_RUNTIME_DIR", session.home() + "/missing"}};

    const ProcessResult doctor = session.run(veltraneBinary(), {"doctor"}, env);
    EXPECT_EQ(doctor.exitCode, 0) << doctor.err;
    EXPECT_EQ(doctor.out, "config_path: " + session.env().at("XDG_CONFIG_HOME") +
                              "/veltrane/config.yaml\n"
                              "current_profile: dev\n"
                              "base_url: http://localhost:8000\n"
                              "has_token: no\n");
    EXPECT_EQ(doctor.err, "");  // dbus-launch's output, warning included, is the program's to read
    const ProcessResult logout = session.run(veltraneBinary(), {"auth", "logout"}, env);
    EXPECT_EQ(logout.exitCode, 0) << logout.err;
    EXPECT_EQ(logout.out, "Logged out profile \"dev\"\n");
    const ProcessResult sites = session.run(veltraneBinary(), {"sites", "list"}, env);
    EXPECT_EQ(sites.exitCode, 1);
    EXPECT_EQ(sites.err.rfind("Error: no token found; run `veltrane auth login`\n", 0), 0u) << sites.err;

    EXPECT_EQ(readFile(launches), "\n\n\n");  // each command started a daemon
    EXPECT_EQ(session.strays(), std::vector<int>{});
}

}  // namespace
}  // namespace veltrane::testing
