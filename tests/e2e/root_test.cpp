// The built program run as a user runs it: help, version and every kind of command-line failure.
#include <gtest/gtest.h>

#include <regex>

#include "process.hpp"
#include "version/build_info.hpp"

namespace veltrane::testing {
namespace {

const std::string kGlobalFlags =
    "      --output string      Output format: table|json|yaml (default \"table\")\n"
    "      --profile string     Configuration profile name (default: current profile)\n"
    "      --site string        Site identifier for site-scoped commands\n"
    "      --timeout duration   Request timeout (e.g. 30s) (default 30s)\n"
    "      --verbose            Enable verbose output\n";

const std::string kRootCommands =
    "Usage:\n"
    "  veltrane [command]\n"
    "\n"
    "Available Commands:\n"
    "  api         Full Veltrane API access\n"
    "  auth        Authentication commands\n"
    "  completion  Generate shell completion scripts\n"
    "  config      Manage CLI configuration profiles\n"
    "  docs        Generate CLI documentation\n"
    "  doctor      Validate local CLI setup\n"
    "  help        Help about any command\n"
    "  media       Manage media items\n"
    "  posts       Manage posts\n"
    "  sites       Manage sites\n"
    "  version     Show CLI version\n"
    "\n"
    "Flags:\n";

const std::string kRootUsage = kRootCommands + "  -h, --help               help for veltrane\n" + kGlobalFlags +
                               "\n"
                               "Use \"veltrane [command] --help\" for more information about a command.\n";

const std::string kRootHelp = "CLI for Veltrane CMS API operations (auth, sites, posts, media).\n\n" + kRootUsage;

const std::string kVersionUsage =
    "Usage:\n"
    "  veltrane version [flags]\n"
    "\n"
    "Flags:\n"
    "  -h, --help   help for version\n"
    "\n"
    "Global Flags:\n" +
    kGlobalFlags;

// The build's own identification, whatever the build was configured with.
const std::string kVersionLine = std::string(version::AppName) + " " + std::string(version::Version) +
                                 " (commit=" + std::string(version::Commit) + ", date=" + std::string(version::Date) +
                                 ")\n";

// What main logs after a failure: local date and time, then the message.
::testing::AssertionResult endsWithLogLine(const std::string& err, const std::string& message) {
    std::string line = message.back() == '\n' ? message : message + "\n";
    if (err.size() < line.size() + 20 || err.compare(err.size() - line.size(), line.size(), line) != 0) {
        return ::testing::AssertionFailure() << "no log line for " << message << " in:\n" << err;
    }
    const std::string stamp = err.substr(err.size() - line.size() - 20, 20);
    if (!std::regex_match(stamp, std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d )"))) {
        return ::testing::AssertionFailure() << "bad time stamp '" << stamp << "'";
    }
    return ::testing::AssertionSuccess();
}

TEST(Root, HelpRequestsPrintTheRootHelp) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{},
                                                                                      {"-h"},
                                                                                      {"--help"},
                                                                                      {"help"},
                                                                                      {"--help", "version"},
                                                                                      {"--verbose"},
                                                                                      {"--output", "json"},
                                                                                      {"--"},
                                                                                      {"-"},
                                                                                      {""},
                                                                                      {"--", "version"}}) {
        ProcessResult r = runVeltrane(args);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, kRootHelp);
        EXPECT_EQ(r.err, "");
    }
}

TEST(Root, VersionIgnoresExtraWordsAndGlobalFlags) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"version"},
             {"version", "extra", "words"},
             {"--output", "json", "version"},
             {"version", "--output", "json"},
             {"--profile=x", "--site", "s", "--verbose", "--timeout", "1m", "version", "--", "--bogus"}}) {
        ProcessResult r = runVeltrane(args);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, kVersionLine);
        EXPECT_EQ(r.err, "");
    }
}

TEST(Root, CommandHelp) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"version", "--help"}, {"help", "version"}, {"version", "-h", "x"}}) {
        ProcessResult r = runVeltrane(args);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, "Show CLI version\n\n" + kVersionUsage);
        EXPECT_EQ(r.err, "");
    }
}

TEST(Root, UnknownHelpTopicPrintsTheRootUsageAndSucceeds) {
    ProcessResult r = runVeltrane({"help", "bogus", "two words"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
    // The help command shows the root's usage as it stands before the root got its help flag.
    EXPECT_EQ(r.err, "Unknown help topic [`bogus` `two words`]\n" + kRootCommands + kGlobalFlags +
                         "\nUse \"veltrane [command] --help\" for more information about a command.\n");
}

TEST(Root, FlagErrorsShowTheMessageTheUsageAndTheLogLine) {
    const struct {
        std::vector<std::string> args;
        std::string message;
        const std::string& usage;
    } cases[] = {
        {{"--version"}, "unknown flag: --version", kRootUsage},
        {{"--bogus", "version"}, "unknown flag: --bogus", kRootUsage},
        {{"version", "--bogus"}, "unknown flag: --bogus", kVersionUsage},
        {{"version", "--timeout"}, "flag needs an argument: --timeout", kVersionUsage},
        {{"--output"}, "flag needs an argument: --output", kRootUsage},
        {{"version", "--timeout", "abc"},
         R"(invalid argument "abc" for "--timeout" flag: time: invalid duration "abc")",
         kVersionUsage},
        {{"version", "--timeout=1x"},
         R"(invalid argument "1x" for "--timeout" flag: time: unknown unit "x" in duration "1x")",
         kVersionUsage},
        {{"version", "--verbose=maybe"},
         R"(invalid argument "maybe" for "--verbose" flag: strconv.ParseBool: parsing "maybe": invalid syntax)",
         kVersionUsage},
        {{"version", "--verbose", "--help=2"},
         R"(invalid argument "2" for "-h, --help" flag: strconv.ParseBool: parsing "2": invalid syntax)",
         kVersionUsage},
        {{"version", "-xyz"}, "unknown shorthand flag: 'x' in -xyz", kVersionUsage},
        {{"-hx"}, "unknown shorthand flag: 'x' in -x", kRootUsage},
        {{"-="}, "unknown shorthand flag: '=' in -=", kRootUsage},
        {{"-\xff"}, "unknown shorthand flag: '\u00ff' in -\xff", kRootUsage},
        {{"--=x"}, "bad flag syntax: --=x", kRootUsage},
        {{"---"}, "bad flag syntax: ---", kRootUsage},
    };
    for (const auto& c : cases) {
        ProcessResult r = runVeltrane(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.message;
        EXPECT_EQ(r.out, "");
        const std::string report = "Error: " + c.message + "\n" + c.usage + "\n";
        EXPECT_EQ(r.err.substr(0, report.size()), report);
        EXPECT_EQ(r.err.size(), report.size() + 20 + c.message.size() + 1) << r.err;
        EXPECT_TRUE(endsWithLogLine(r.err, c.message));
    }
}

TEST(Root, UnknownCommandsWithSuggestions) {
    const struct {
        std::string word;
        std::string suggestions;
    } cases[] = {
        {"versoin", "\tversion\n"},
        {"site", "\tsites\n"},
        {"POST", "\tposts\n"},
        {"confgi", "\tconfig\n"},
        {"v", "\tversion\n"},
        {"co", "\tconfig\n\tcompletion\n"},
        {"a", "\tauth\n\tapi\n"},  // in the order the root attaches them
        {"aip", "\tapi\n"},
        {"VERSION", "\tversion\n"},
        {"ver", "\tversion\n"},
        {"xyzzy", ""},
        {"help2", ""},
        {"\xff", ""},
    };
    for (const auto& c : cases) {
        for (const std::vector<std::string>& args :
             std::vector<std::vector<std::string>>{{c.word}, {c.word, "version"}, {"--verbose", c.word}}) {
            ProcessResult r = runVeltrane(args);
            std::string message = "unknown command " +
                                  std::string(c.word == "\xff" ? "\"\\xff\"" : "\"" + c.word + "\"") +
                                  " for \"veltrane\"";
            if (!c.suggestions.empty()) message += "\n\nDid you mean this?\n" + c.suggestions;
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(r.out, "");
            const std::string report = "Error: " + message + "\nRun 'veltrane --help' for usage.\n";
            EXPECT_EQ(r.err.substr(0, report.size()), report);
            EXPECT_TRUE(endsWithLogLine(r.err, message));
        }
    }
}

TEST(Root, UnknownSubCommandsFailAsAtTheRoot) {
    const struct {
        std::vector<std::string> args;
        std::string group;
        std::string word;
        std::string suggestions;
    } cases[] = {
        {{"posts", "lst"}, "veltrane posts", "lst", "\tlist\n\tget\n"},
        {{"auth", "loign", "--verbose"}, "veltrane auth", "loign", "\tlogin\n"},
        {{"config", "bogus"}, "veltrane config", "bogus", ""},
        {{"completion", "tcsh"}, "veltrane completion", "tcsh", "\tbash\n\tzsh\n\tfish\n"},
        {{"docs", "generat", "--help"}, "veltrane docs", "generat", "\tgenerate\n"},
        {{"api", "post", "get"}, "veltrane api", "post", "\tposts\n\troot\n"},
        {{"--output", "json", "api", "posts", "gett"}, "veltrane api posts", "gett", ""},
    };
    for (const auto& c : cases) {
        ProcessResult r = runVeltrane(c.args);
        std::string message = "unknown command \"" + c.word + "\" for \"" + c.group + "\"";
        if (!c.suggestions.empty()) message += "\n\nDid you mean this?\n" + c.suggestions;
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        const std::string report = "Error: " + message + "\nRun '" + c.group + " --help' for usage.\n";
        EXPECT_EQ(r.err.substr(0, report.size()), report);
        const std::string logged = message.back() == '\n' ? message : message + "\n";
        EXPECT_EQ(r.err.size(), report.size() + 20 + logged.size()) << r.err;
        EXPECT_TRUE(endsWithLogLine(r.err, message));
    }
}

TEST(Root, OutputThatCannotBeWrittenIsAFailure) {
    ProcessResult r = runProgram("/bin/sh", {"-c", "exec \"$0\" version >/dev/full", veltraneBinary()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(endsWithLogLine(r.err, "write /dev/stdout: No space left on device"));
}

// Whatever the arguments, the program ends normally: status 0 with help on standard output, or
// status 1 with nothing on standard output and a complete report on standard error.
TEST(Root, NoArgumentListBreaksTheProgram) {
    const std::string longWord(100000, 'a');  // a single argument is limited to 128 KiB
    const std::vector<std::vector<std::string>> cases = {
        {""},
        {"", ""},
        {"-"},
        {"--"},
        {"---"},
        {"-="},
        {"--="},
        {"--=x"},
        {"-xyz"},
        {"=", "="},
        {"\xff\xfe"},
        {"version", "\xff"},
        {"--output", "", "version"},
        {"--timeout", "\xff"},
        {"--timeout", "-9223372036854775809ns"},
        {"-h", "-h"},
        {"help", ""},
        {"help", "\xc3"},
        {"help", "--", "--bogus"},
        {longWord},
        {"--" + longWord},
        {"-" + longWord},
        {"version", longWord},
        {"--output=\xff", "version"},
        {"--profile"},
        {"version", "--timeout=1.5.5s"},
        {"\n", "\t"},
    };
    for (const auto& args : cases) {
        ProcessResult r = runVeltrane(args);
        ASSERT_EQ(r.signal, 0) << "killed by signal with " << args[0].substr(0, 20);
        if (r.exitCode == 1) {
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err.rfind("Error: ", 0), 0u) << r.err.substr(0, 200);
            EXPECT_TRUE(std::regex_search(r.err, std::regex(R"(\n\d{4}/\d\d/\d\d \d\d:\d\d:\d\d )")));
            EXPECT_EQ(r.err.back(), '\n');
        } else {
            EXPECT_EQ(r.exitCode, 0);
            if (args[0] == "help") {
                EXPECT_NE(r.out + r.err, "");  // help, or an unknown help topic
            } else {
                EXPECT_NE(r.out, "");
                EXPECT_EQ(r.err, "") << args[0].substr(0, 20);
            }
        }
    }
}

}  // namespace
}  // namespace veltrane::testing
