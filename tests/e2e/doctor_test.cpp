// The doctor command: its four lines, each out before the next step, and where it stops.
#include <gtest/gtest.h>

#include "peers.hpp"

namespace veltrane::testing {
namespace {

// No socket exists at this path, so a run given this map cannot reach the session bus of the
// machine the tests run on.
const std::map<std::string, std::string> kNoBus = {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"}};

class Doctor : public ::testing::Test {
protected:
    PeerSession session;
    std::string configPath() const { return session.env().at("XDG_CONFIG_HOME") + "/veltrane/config.yaml"; }

    // A caller's env replaces kNoBus instead of adding to it, so a test that wants the bus cut off
    // as well starts from a copy of kNoBus.
    ProcessResult doctor(const std::vector<std::string>& extraArgs = {},
                         std::map<std::string, std::string> env = kNoBus) {
        std::vector<std::string> args = {"doctor"};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        return session.run(veltraneBinary(), args, env);
    }
};

TEST_F(Doctor, FreshMachineWithPass) {
    session.initPass();
    ProcessResult r = doctor({"extra", "words"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "config_path: " + configPath() +
                         "\n"
                         "current_profile: dev\n"
                         "base_url: http://localhost:8000\n"
                         "has_token: no\n");
    EXPECT_EQ(r.err, "");

    // The token goes in under dev, the profile doctor reported above, and with the same bus
    // setting, so both programs look in the same place.
    ProcessResult save = session.run(KEYRING_TOOL, {"save", "dev", "s3cr3t-token"}, kNoBus);
    ASSERT_EQ(save.exitCode, 0) << save.err;
    r = doctor();
    EXPECT_EQ(r.exitCode, 0);
    // Taking everything from the last "has_token" to the end also proves that nothing is printed
    // after that line.
    EXPECT_EQ(r.out.substr(r.out.rfind("has_token")), "has_token: yes\n");
    EXPECT_EQ((r.out + r.err).find("s3cr3t"), std::string::npos);  // the token itself is never shown
}

TEST_F(Doctor, StopsAtTheFirstFailure) {
    session.initPass();
    ProcessResult r = doctor({"--profile", "prod"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "config_path: " + configPath() + "\ncurrent_profile: prod\n");
    // rfind with position 0 can match only at the start, so this is a prefix check and more text
    // may follow the message.
    EXPECT_EQ(r.err.rfind("Error: profile \"prod\" does not exist\n", 0), 0u) << r.err;

    std::map<std::string, std::string> noStore = kNoBus;
    noStore["PATH"] = "/nonexistent";
    r = doctor({}, noStore);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "config_path: " + configPath() + "\ncurrent_profile: dev\nbase_url: http://localhost:8000\n");
    EXPECT_EQ(r.err.rfind("Error: load token from keyring: No directory provided for file keyring\n", 0), 0u) << r.err;

    // Variables set to an empty string count as undefined here. The path is the first thing
    // printed, so out stays empty.
    r = doctor({}, {{"HOME", ""}, {"XDG_CONFIG_HOME", ""}});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("Error: resolve user config dir: neither $XDG_CONFIG_HOME nor $HOME are defined\n", 0), 0u);
}

}  // namespace
}  // namespace veltrane::testing
