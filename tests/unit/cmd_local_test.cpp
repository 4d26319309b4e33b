// Commands that need no service (version and the profile commands), run in-process through
// Execute with an environment of the test's own.
#include <gtest/gtest.h>

#include <filesystem>

#include "cmd_in_process.hpp"
#include "version/build_info.hpp"

namespace veltrane::testing {
namespace {

// The build's own identification, whatever the build was configured with.
const std::string kVersionLine = std::string(version::AppName) + " " + std::string(version::Version) +
                                 " (commit=" + std::string(version::Commit) + ", date=" + std::string(version::Date) +
                                 ")\n";

// Making the path lookup throw proves that version never asks for it: any use of the configuration
// would end the run with this Error.
TEST(InProcess, VersionNeedsNoConfiguration) {
    InProcess veltrane;
    // The return type has to be spelled out, since a body that only throws would make the lambda
    // return void. It replaces the function that the InProcess constructor set.
    veltrane.env.configPath = []() -> std::string {
        throw Error::wrap("resolve user config dir", Error("neither $XDG_CONFIG_HOME nor $HOME are defined"));
    };
    // The second line adds global flags before and after the command and a spare argument. The
    // output must be the same, so --output=json doesn't change how version prints.
    for (const cli::Args& args :
         {cli::Args{"version"}, cli::Args{"--profile", "x", "version", "extra", "--output=json"}}) {
        const InProcessResult r = veltrane.run(args);
        EXPECT_EQ(r.error, std::nullopt);
        EXPECT_EQ(r.out, kVersionLine);
        EXPECT_EQ(r.err, "");
    }

    // The counterpart on the same environment: config list does ask for the path, so the Error
    // comes through and shows that the replaced function is really in use.
    const InProcessResult r = veltrane.run({"config", "list"});
    const std::string message = "resolve user config dir: neither $XDG_CONFIG_HOME nor $HOME are defined";
    EXPECT_EQ(r.error, message);
    EXPECT_EQ(r.out, "");
    // rfind with position 0 can match only at the start, so this tests a prefix. The usage text
    // that follows may change freely.
    EXPECT_EQ(r.err.rfind("Error: " + message + "\nUsage:\n  veltrane config list [flags]\n", 0), 0u) << r.err;
}

TEST(InProcess, APIGroupsCountsTheEmbeddedManifestWithoutAConfiguration) {
    InProcess veltrane;
    const InProcessResult r = veltrane.run({"api", "groups", "extra"});
    EXPECT_EQ(r.error, std::nullopt) << r.err;
    EXPECT_EQ(
        r.out.rfind("admin-content-types            1 operations\nadmin-fraud-detection          4 operations\n", 0),
        0u);
    // Both totals depend on the embedded manifest and have to be updated here when operations or
    // groups are added or removed.
    const std::string tail =
        "website-generation             1 operations\n\nTotal groups: 33\nGenerated operations: 234\n";
    // Must stop the test on failure: with a shorter output the unsigned subtraction below would
    // wrap around and substr would throw.
    ASSERT_GE(r.out.size(), tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
    EXPECT_FALSE(std::filesystem::exists(veltrane.configPath));
}

TEST(InProcess, ProfilesLiveInTheEnvironmentsFile) {
    InProcess veltrane;
    // The steps build on each other through one file, so their order matters. A set without
    // --profile changes the current profile, dev. Setting prod creates it but doesn't select it;
    // only use does. The star follows the profile stored in the file, so it stays at prod even
    // when --profile dev is given. A profile made without --base-url has an empty URL.
    const struct {
        cli::Args args;
        std::string out;
    } steps[] = {
        {{"config", "list"}, "* dev -> http://localhost:8000\n"},
        {{"config", "set", "--base-url", "https://cms.example/api/"}, "Updated profile \"dev\"\n"},
        {{"--profile", "prod", "config", "set", "--base-url=https://prod"}, "Updated profile \"prod\"\n"},
        {{"config", "set", "--profile", "say \"hi\""}, "Updated profile \"say \\\"hi\\\"\"\n"},
        {{"config", "use", "prod", "--profile", "dev"}, "Current profile set to \"prod\"\n"},
        {{"config", "get"}, "profile: prod\nbase_url: https://prod\n"},
        {{"config", "get", "--profile", "dev"}, "profile: dev\nbase_url: https://cms.example/api/\n"},
        {{"--profile", "dev", "config", "list"},
         "  dev -> https://cms.example/api/\n"
         "* prod -> https://prod\n"
         "  say \"hi\" -> \n"},
    };
    for (const auto& step : steps) {
        const InProcessResult r = veltrane.run(step.args);
        EXPECT_EQ(r.error, std::nullopt) << r.err;
        EXPECT_EQ(r.out, step.out);
        EXPECT_EQ(r.err, "");
    }
    // Wherever it stands, --profile of config get is its own, not the global one.
    EXPECT_EQ(veltrane.run({"--profile", "dev", "config", "get"}).out,
              "profile: dev\nbase_url: https://cms.example/api/\n");
    // Looks at the option itself as well as the output: had the flag been bound to the global one,
    // this would read dev.
    EXPECT_EQ(veltrane.env.global.profile, "");
    // The whole file is compared, so indentation, the kept trailing slash and the quoted empty URL
    // are all fixed here.
    EXPECT_EQ(readFile(veltrane.configPath),
              "current_profile: prod\n"
              "profiles:\n"
              "    dev:\n"
              "        base_url: https://cms.example/api/\n"
              "    prod:\n"
              "        base_url: https://prod\n"
              "    say \"hi\":\n"
              "        base_url: \"\"\n");
}

TEST(InProcess, ProfileErrorsLeaveTheFileAlone) {
    InProcess veltrane;
    const struct {
        cli::Args args;
        std::string message;
        std::string usageLine;
    } cases[] = {
        {{"config", "use"}, "accepts 1 arg(s), received 0", "  veltrane config use [profile] [flags]\n"},
        {{"config", "use", "dev", "prod"}, "accepts 1 arg(s), received 2", "  veltrane config use [profile] [flags]\n"},
    };
    // Both rows break the rule of exactly one argument, once with too few and once with too many.
    for (const auto& c : cases) {
        const InProcessResult r = veltrane.run(c.args);
        EXPECT_EQ(r.error, c.message);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("Error: " + c.message + "\nUsage:\n" + c.usageLine, 0), 0u) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(veltrane.configPath));  // the argument check comes first

    // Gives the file a starting state to compare with. ASSERT, because the checks below mean
    // nothing if this run fails.
    ASSERT_EQ(veltrane.run({"config", "list"}).error, std::nullopt);
    const std::string before = readFile(veltrane.configPath);
    // Profile names are matched with case: dev is known, DEV is not.
    EXPECT_EQ(veltrane.run({"config", "use", "DEV"}).error, "profile \"DEV\" does not exist");
    EXPECT_EQ(veltrane.run({"config", "get", "--profile", "x"}).error, "profile \"x\" does not exist");
    // Compares the full text, so even a rewrite that only changed the layout would be noticed.
    EXPECT_EQ(readFile(veltrane.configPath), before);
}

}  // namespace
}  // namespace veltrane::testing
