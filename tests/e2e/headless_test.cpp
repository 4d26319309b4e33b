// The program on a machine without a desktop: the README's recipes for a server or CI, run as they
// stand there, and the bus daemons dbus-launch starts when no session bus is found.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "devserver.hpp"
#include "peers.hpp"

namespace veltrane::testing {
namespace {

const std::string kHeadlessPromptError =
    "Error: save token in keyring: the secret service prompt was dismissed or could not be shown; without a "
    "desktop, see \"ON A SERVER OR IN CI\" in man veltrane\n";

// The indented code blocks of the README's section "On a server or in CI", in order, unindented.
std::vector<std::string> headlessReadmeRecipes() {
    const std::string readme = readFile(VELTRANE_README);
    const std::size_t begin = readme.find("\n## On a server or in CI\n");
    if (begin == std::string::npos) return {};
    std::istringstream lines(readme.substr(begin, readme.find("\n## ", begin + 1) - begin));
    std::vector<std::string> blocks;
    bool inBlock = false;
    for (std::string line; std::getline(lines, line);) {
        const bool code = line.rfind("    ", 0) == 0;
        if (code && !inBlock) blocks.emplace_back();
        if (code) blocks.back() += line.substr(4) + "\n";
        inBlock = code;
    }
    return blocks;
}

// The dev service stamps its sites with the time it started.
std::string headlessMaskTimes(const std::string& text) {
    static const std::regex stamp("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}Z");
    return std::regex_replace(text, stamp, "TIME");
}

class ServerRecipe : public ::testing::Test {
protected:
    PeerSession session;  // only for its home, and for ending whatever the recipe leaves running
    DevServer server;
    std::string bin = session.home() + "/bin";
    std::string tmp = session.home() + "/tmp";
    std::vector<std::string> recipes = headlessReadmeRecipes();

    void SetUp() override {
        ASSERT_EQ(recipes.size(), 2u) << "the pass recipe, then the gnome-keyring one";
        std::filesystem::create_directories(bin);
        std::filesystem::create_directories(tmp);
        std::filesystem::create_symlink(veltraneBinary(), bin + "/veltrane");
    }

    // A script run by sh -e as a CI job would run it, with no bus, desktop or display: nothing in
    // its environment but HOME, PATH (veltrane's directory before the system's) and TMPDIR, which
    // keeps the recipe's throwaway directories inside this test's own.
    ProcessResult runBare(const std::string& script) const {
        return runProgram("/usr/bin/env", {"-i", "HOME=" + session.home(), "PATH=" + bin + ":/usr/bin:/bin",
                                           "TMPDIR=" + tmp, "/bin/sh", "-ec", script});
    }
};

TEST_F(ServerRecipe, PassWithAThrowawayKey) {
    // The recipe's stand-ins, as shell variables: its commands read them, veltrane never sees them.
    const ProcessResult r = runBare("CMS_URL=" + server.baseUrl() + " CMS_USER=demo CMS_PASSWORD=demo\n" + recipes[0]);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(headlessMaskTimes(r.out),
              "Password store initialized for ci@example.invalid\n"
              "Updated profile \"dev\"\n"
              "Login successful for profile \"dev\"\n"
              "[1]\n"
              "created_at               TIME\n"
              "domain                   blog.example.test\n"
              "id                       1\n"
              "identifier               blog\n"
              "is_active                true\n"
              "name                     Demo Blog\n"
              "updated_at               TIME\n"
              "\n"
              "[2]\n"
              "created_at               TIME\n"
              "domain                   docs.example.test\n"
              "id                       2\n"
              "identifier               docs\n"
              "is_active                true\n"
              "name                     Documentation\n"
              "updated_at               TIME\n"
              "\n"
              "Logged out profile \"dev\"\n");
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(std::filesystem::is_empty(tmp));      // the key and the store are gone
    EXPECT_EQ(session.strays(), std::vector<int>{});  // no gpg-agent, and no bus was started
}

// The README says this recipe fails headless; it must fail the way the README says.
class SecretServiceOnAPrivateBus : public ServerRecipe {};

TEST_F(SecretServiceOnAPrivateBus, FirstSignInFailsAndPointsToTheManual) {
    const ProcessResult set = runBare("veltrane config set --base-url " + server.baseUrl());
    ASSERT_EQ(set.exitCode, 0) << set.err;
    const ProcessResult r = runBare("export KEYRING_PASSWORD=login CMS_USER=demo CMS_PASSWORD=demo\n" + recipes[1]);
    EXPECT_EQ(r.exitCode, 1);
    // The bus daemon and gcr-prompter write to the same standard error.
    EXPECT_NE(("\n" + r.err).find("\n" + kHeadlessPromptError), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("Login successful"), std::string::npos) << r.out;
}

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
