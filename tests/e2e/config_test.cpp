// The profile commands run as a user runs them, against a temporary home directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include "process.hpp"
#include "pyyaml.hpp"

namespace veltrane::testing {
namespace {

// Runs the config subcommands (list, set, get, use and their help) as separate processes and
// compares exit code, output and the resulting YAML file with exact expected text. The fixture
// gives each test its own temporary home, so a test starts without a config file, and commands
// within one test build on the file the earlier ones left. Most checks go through expectSuccess
// and expectFailure; runShell is for tests that need a umask or a file size limit set before the
// program starts.
const std::string kDefaultFile =
    "current_profile: dev\n"
    "profiles:\n"
    "    dev:\n"
    "        base_url: http://localhost:8000\n";

// The help test prints this block whole for "config set", which lists --profile among its own
// flags. For the group help it inserts a --profile line after --output. The descriptions line up
// either way, because "--timeout duration" stays the widest entry.
const std::string kGlobalFlagsWithoutProfile =
    "      --output string      Output format: table|json|yaml (default \"table\")\n"
    "      --site string        Site identifier for site-scoped commands\n"
    "      --timeout duration   Request timeout (e.g. 30s) (default 30s)\n"
    "      --verbose            Enable verbose output\n";

class ConfigCommands : public ::testing::Test {
protected:
    TempDir home;
    // Built from home, so it must stay declared after it: members are initialized in declaration
    // order.
    const std::string path = home.path() + "/.config/veltrane/config.yaml";

    ProcessResult run(const std::vector<std::string>& args) { return runVeltrane(args, {{"HOME", home.path()}}); }

    // Runs veltrane through sh, for umask and limits.
    ProcessResult runShell(const std::string& prefix, const std::vector<std::string>& args) {
        // With sh -c, the first operand after the script becomes $0 and the rest $1 onwards. Two
        // arguments after "umask 0" give: umask 0; exec "$0" "$1" "$2". The quotes keep spaces and
        // empty arguments intact, and exec makes the exit status the program's own.
        std::string script = prefix + "; exec \"$0\"";
        for (std::size_t i = 0; i < args.size(); ++i) script += " \"$" + std::to_string(i + 1) + "\"";
        std::vector<std::string> argv = {"-c", script, veltraneBinary()};
        argv.insert(argv.end(), args.begin(), args.end());
        // An empty XDG_CONFIG_HOME leaves HOME to decide where the file goes, which is where path
        // looks.
        return runProgram("/bin/sh", argv, {{"HOME", home.path()}, {"XDG_CONFIG_HOME", ""}});
    }

    void expectSuccess(const std::vector<std::string>& args, const std::string& out) {
        ProcessResult r = run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, out);
        EXPECT_EQ(r.err, "");
    }

    void expectFailure(const std::vector<std::string>& args, const std::string& message) {
        ProcessResult r = run(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        // The message must open standard error after "Error: " and also be its last line. Text
        // between the two is allowed, and a lone error line satisfies both checks.
        EXPECT_EQ(r.err.rfind("Error: " + message + "\n", 0), 0u) << r.err;
        EXPECT_EQ(r.err.substr(r.err.size() - message.size() - 1), message + "\n");
    }
};

// With umask 0 the modes on disk are the ones the program asked for. Under a umask of 022, a
// directory requested as 0777 would also end up as 0755 and the check could not tell the
// difference.
TEST_F(ConfigCommands, ListOnAFreshMachineCreatesTheDefaultFile) {
    ProcessResult r = runShell("umask 0", {"config", "list"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "* dev -> http://localhost:8000\n");
    EXPECT_EQ(readFile(path), kDefaultFile);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask 07777 drops the file type bits but keeps setuid, setgid and sticky, so none of
    // those may be set either.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    ASSERT_EQ(stat((home.path() + "/.config/veltrane").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u);
}

TEST_F(ConfigCommands, ProfilesAreCreatedChosenAndShown) {
    // Without --profile, set changes the current profile. A named profile that does not exist is
    // created, and the current one stays dev. The flag works both before "config" and after "set".
    expectSuccess({"config", "set", "--base-url", "http://cms.example/api/"}, "Updated profile \"dev\"\n");
    expectSuccess({"config", "set", "--profile", "env10"}, "Updated profile \"env10\"\n");
    expectSuccess({"--profile", "env2", "config", "set", "--base-url=https://two"}, "Updated profile \"env2\"\n");
    // The listing sorts names as plain text, so env10 precedes env2 because '1' is less than '2'.
    // The file checked next orders them by number, env2 before env10.
    expectSuccess({"config", "list"},
                  "* dev -> http://cms.example/api/\n"
                  "  env10 -> \n"
                  "  env2 -> https://two\n");
    EXPECT_EQ(readFile(path),
              "current_profile: dev\n"
              "profiles:\n"
              "    dev:\n"
              "        base_url: http://cms.example/api/\n"
              "    env2:\n"
              "        base_url: https://two\n"
              "    env10:\n"
              "        base_url: \"\"\n");

    expectSuccess({"config", "set", "--profile", "env2", "--base-url", ""}, "Updated profile \"env2\"\n");
    expectSuccess({"config", "get", "--profile", "env2"}, "profile: env2\nbase_url: https://two\n");
    expectSuccess({"--profile", "env10", "config", "get"}, "profile: env10\nbase_url: \n");
    expectSuccess({"config", "get"}, "profile: dev\nbase_url: http://cms.example/api/\n");

    expectSuccess({"config", "use", "env10"}, "Current profile set to \"env10\"\n");
    // The star follows the current_profile stored in the file; --profile does not move it. In the
    // same way, "use" takes its positional name over the flag.
    expectSuccess({"--profile", "dev", "config", "list"},
                  "  dev -> http://cms.example/api/\n"
                  "* env10 -> \n"
                  "  env2 -> https://two\n");
    expectSuccess({"config", "use", "env10", "--profile", "dev"}, "Current profile set to \"env10\"\n");
}

TEST_F(ConfigCommands, FailuresLeaveTheFileAlone) {
    expectFailure({"config", "use"}, "accepts 1 arg(s), received 0");
    expectFailure({"config", "use", "a", "b"}, "accepts 1 arg(s), received 2");
    EXPECT_FALSE(std::filesystem::exists(path));  // an argument error reads nothing

    // Creates the file, so that the failures below have something they could damage. DEV also
    // shows that names are case-sensitive.
    expectSuccess({"config", "list"}, "* dev -> http://localhost:8000\n");
    expectFailure({"config", "use", "DEV"}, "profile \"DEV\" does not exist");
    expectFailure({"config", "get", "--profile", "nope"}, "profile \"nope\" does not exist");
    expectFailure({"--profile", "nope", "config", "get"}, "profile \"nope\" does not exist");
    EXPECT_EQ(readFile(path), kDefaultFile);
}

TEST_F(ConfigCommands, QuotedNamesAndUnknownKeys) {
    std::filesystem::create_directories(home.path() + "/.config/veltrane");
    // There is no profiles section here, yet dev is later listed with the default URL: loading
    // fills it in. The unknown key is accepted on reading and gone after the first write.
    writeFile(path, "extra: kept until written\ncurrent_profile: dev\n");
    // Confirmation messages quote the name and escape its inner quotes, while list and get print
    // it as it is.
    expectSuccess({"config", "set", "--profile", "say \"hi\"", "--base-url", "http://q"},
                  "Updated profile \"say \\\"hi\\\"\"\n");
    expectSuccess({"config", "use", "say \"hi\""}, "Current profile set to \"say \\\"hi\\\"\"\n");
    expectSuccess({"config", "list"}, "  dev -> http://localhost:8000\n* say \"hi\" -> http://q\n");
    expectSuccess({"config", "get"}, "profile: say \"hi\"\nbase_url: http://q\n");
    EXPECT_EQ(readFile(path).find("extra"), std::string::npos);
}

// A name too long for an implicit key is written as an explicit one, which the program reads
// back, and so does PyYAML.
TEST_F(ConfigCommands, AProfileNamePastTheImplicitKeyLimit) {
    // YAML limits an implicit key to 1024 characters, so 1025 is the shortest name past it.
    const std::string name(1025, 'p');
    const std::string url = "http://127.0.0.1:1";
    expectSuccess({"config", "set", "--profile", name, "--base-url", url}, "Updated profile \"" + name + "\"\n");
    EXPECT_EQ(readFile(path),
              "current_profile: dev\n"
              "profiles:\n"
              "    dev:\n"
              "        base_url: http://localhost:8000\n"
              "    ? " +
                  name +
                  "\n"
                  "    :\n"
                  "        base_url: " +
                  url + "\n");
    expectSuccess({"config", "list"}, "* dev -> http://localhost:8000\n  " + name + " -> " + url + "\n");
    expectSuccess({"config", "get", "--profile", name}, "profile: " + name + "\nbase_url: " + url + "\n");
    // Makes the long name the value of current_profile too, so the file read by PyYAML holds it
    // both as a value and as a key.
    expectSuccess({"config", "use", name}, "Current profile set to \"" + name + "\"\n");
    expectSuccess({"config", "get"}, "profile: " + name + "\nbase_url: " + url + "\n");

    const ProcessResult python = readWithPyYAML(path);
    ASSERT_EQ(python.exitCode, 0) << python.err;
    // The doubled braces matter: nlohmann::json turns a list of string-led pairs into an object,
    // but a single {"base_url", url} would become an array of two strings.
    const nlohmann::json file = {
        {"current_profile", name},
        {"profiles", {{"dev", {{"base_url", "http://localhost:8000"}}}, {name, {{"base_url", url}}}}},
    };
    // The helper's output must hold the file's content twice, as two equal elements. Key order
    // does not affect the comparison.
    EXPECT_EQ(nlohmann::json::parse(python.out), nlohmann::json::array({file, file}));
}

TEST_F(ConfigCommands, AFailedWriteKeepsTheOldFile) {
    expectSuccess({"config", "list"}, "* dev -> http://localhost:8000\n");
    // A file size limit makes the write of the new, longer file fail half way.
    ProcessResult r = runShell("trap '' XFSZ; ulimit -f 1", {"config", "set", "--base-url", std::string(5000, 'u')});
    // Exit code 1 depends on the trap: an ignored signal stays ignored across exec, so passing the
    // limit makes write return an error instead of killing the process with SIGXFSZ. The
    // 5000-character URL alone exceeds the one block allowed.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("Error: write config file: write " + path + ": file too large\n", 0), 0u) << r.err;
    EXPECT_EQ(readFile(path), kDefaultFile);
    std::set<std::string> names;  // no temporary file left behind; the lock file stays
    for (const auto& entry : std::filesystem::directory_iterator(home.path() + "/.config/veltrane")) {
        names.insert(entry.path().filename());
    }
    EXPECT_EQ(names, (std::set<std::string>{"config.yaml", "config.yaml.lock"}));
}

TEST_F(ConfigCommands, BadConfigurationDirectory) {
    // Calls runVeltrane directly, since the fixture's run sets only HOME. A relative
    // XDG_CONFIG_HOME is an error; the program does not fall back to another directory.
    ProcessResult r = runVeltrane({"config", "list"}, {{"XDG_CONFIG_HOME", "relative"}});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("Error: resolve user config dir: path in $XDG_CONFIG_HOME is relative\n", 0), 0u);
}

TEST_F(ConfigCommands, Help) {
    expectSuccess({"config", "set", "--help"},
                  "Set profile settings\n"
                  "\n"
                  "Usage:\n"
                  "  veltrane config set [flags]\n"
                  "\n"
                  "Flags:\n"
                  "      --base-url string   API base URL\n"
                  "  -h, --help              help for set\n"
                  "      --profile string    Profile name to update\n"
                  "\n"
                  "Global Flags:\n" +
                      kGlobalFlagsWithoutProfile);
    const std::string groupHelp =
        "Manage CLI configuration profiles\n"
        "\n"
        "Usage:\n"
        "  veltrane config [command]\n"
        "\n"
        "Available Commands:\n"
        "  get         Get profile settings\n"
        "  list        List all profiles\n"
        "  set         Set profile settings\n"
        "  use         Set active profile\n"
        "\n"
        "Flags:\n"
        "  -h, --help   help for config\n"
        "\n"
        "Global Flags:\n"
        "      --output string      Output format: table|json|yaml (default \"table\")\n"
        "      --profile string     Configuration profile name (default: current profile)\n" +
        kGlobalFlagsWithoutProfile.substr(kGlobalFlagsWithoutProfile.find("      --site")) +
        "\n"
        "Use \"veltrane config [command] --help\" for more information about a command.\n";
    // The group without a subcommand prints its help and exits 0, whereas an unknown subcommand
    // exits 1. Neither creates the config file.
    expectSuccess({"config"}, groupHelp);
    expectFailure({"config", "bogus"}, "unknown command \"bogus\" for \"veltrane config\"");
    EXPECT_FALSE(std::filesystem::exists(path));
    // The first unknown word is reported against the root command, so "config" after it is never
    // taken as a command.
    expectFailure({"bogus", "config"}, "unknown command \"bogus\" for \"veltrane\"");
}

}  // namespace
}  // namespace veltrane::testing
