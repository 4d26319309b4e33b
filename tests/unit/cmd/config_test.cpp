// The profile commands (config), run in-process through Execute with an environment of the test's
// own, and the flags and arguments of each leaf on its own.
#include <gtest/gtest.h>

#include <filesystem>

#include "cmd_in_process.hpp"
#include "leaf_commands.hpp"

namespace veltrane::testing {
namespace {

using namespace cmd;

// The steps run in order against one configuration file, and each expects what the earlier ones
// saved. Setting a profile that does not exist creates it, and without --profile the current one
// is changed.
TEST(InProcess, ProfilesLiveInTheEnvironmentsFile) {
    InProcess veltrane;
    // "config use prod --profile dev" selects prod: the argument decides, not the flag. Likewise,
    // listing with --profile dev leaves the star on prod, since the star marks the saved current
    // profile. A profile set without --base-url is stored with an empty address.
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
        // A name that is not UTF-8 is saved as !!binary of its bytes, which here spell the other name.
        {{"config", "set", "--profile", "0SAgcHJPZA==", "--base-url", "http://a.example"},
         "Updated profile \"0SAgcHJPZA==\"\n"},
        {{"config", "set", "--profile", "\xd1  prOd", "--base-url", "http://b.example"},
         "Updated profile \"\\xd1  prOd\"\n"},
        {{"config", "get", "--profile", "\xd1  prOd"}, "profile: \xd1  prOd\nbase_url: http://b.example\n"},
        {{"config", "get", "--profile", "0SAgcHJPZA=="}, "profile: 0SAgcHJPZA==\nbase_url: http://a.example\n"},
    };
    // There is no reset between steps, so a failing step can make later ones fail as well; the
    // first failure is the one to read.
    for (const auto& step : steps) {
        const InProcessResult r = veltrane.run(step.args);
        EXPECT_EQ(r.error, std::nullopt) << r.err;
        EXPECT_EQ(r.out, step.out);
        EXPECT_EQ(r.err, "");
    }
    // Wherever it stands, --profile of config get is its own, not the global one.
    EXPECT_EQ(veltrane.run({"--profile", "dev", "config", "get"}).out,
              "profile: dev\nbase_url: https://cms.example/api/\n");
    // The value went to the command's own flag, so the global one is still empty after the run.
    EXPECT_EQ(veltrane.env.global.profile, "");
    // The file is compared whole. Only the !!binary tag tells the two look-alike keys apart;
    // without it the second save would overwrite the first or produce a duplicate key.
    EXPECT_EQ(readFile(veltrane.configPath),
              "current_profile: prod\n"
              "profiles:\n"
              "    !!binary 0SAgcHJPZA==:\n"
              "        base_url: http://b.example\n"
              "    0SAgcHJPZA==:\n"
              "        base_url: http://a.example\n"
              "    dev:\n"
              "        base_url: https://cms.example/api/\n"
              "    prod:\n"
              "        base_url: https://prod\n"
              "    say \"hi\":\n"
              "        base_url: \"\"\n");
}

// Two kinds of failure are covered: a wrong number of arguments, found before the configuration is
// touched, and an unknown profile, found only after it has been read.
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
    for (const auto& c : cases) {
        const InProcessResult r = veltrane.run(c.args);
        EXPECT_EQ(r.error, c.message);
        EXPECT_EQ(r.out, "");
        // Only the beginning of the error output is compared, since more usage text may follow the
        // first usage line.
        EXPECT_EQ(r.err.rfind("Error: " + c.message + "\nUsage:\n" + c.usageLine, 0), 0u) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(veltrane.configPath));  // the argument check comes first

    // A successful run comes first, so that whatever a run saves for a new configuration is
    // already in the content kept as before.
    ASSERT_EQ(veltrane.run({"config", "list"}).error, std::nullopt);
    const std::string before = readFile(veltrane.configPath);
    // Profile names are case-sensitive: dev exists, DEV does not.
    EXPECT_EQ(veltrane.run({"config", "use", "DEV"}).error, "profile \"DEV\" does not exist");
    EXPECT_EQ(veltrane.run({"config", "get", "--profile", "x"}).error, "profile \"x\" does not exist");
    EXPECT_EQ(readFile(veltrane.configPath), before);
}

// An absent --profile arrives as an empty string; falling back to the current profile is not done
// while parsing.
TEST(CommandFlags, Config) {
    using Received = Outcome<ConfigSetOptions, ConfigGetOptions, CommandOptions>;
    // The leaves sit directly under the root with keep as their action, so nothing reads or writes
    // a configuration file here.
    auto addLeaves = [](cli::Command& root, app::Env& env) {
        root.addCommand(newConfigSetCmd(env, keep<Received>));
        root.addCommand(newConfigGetCmd(env, keep<Received>));
        root.addCommand(newConfigListCmd(env, keep<Received>));
        root.addCommand(newConfigUseCmd(env, keep<Received>));
    };
    // Only use limits its arguments, to exactly one, and the refusal comes even with keep as the
    // action, so the rule belongs to the command itself. get passes extra words on, and of two
    // --base-url values the last one counts.
    const struct {
        cli::Args args;
        Received expected;
    } cases[] = {
        {{"set"}, ConfigSetOptions{{}, "", ""}},
        {{"set", "--profile", "prod", "--base-url", "https://cms.example/api"},
         ConfigSetOptions{{}, "prod", "https://cms.example/api"}},
        {{"set", "--base-url=https://a", "--base-url", "https://b"}, ConfigSetOptions{{}, "", "https://b"}},
        {{"set", "--profile"}, Refused{"flag needs an argument: --profile"}},
        {{"get"}, ConfigGetOptions{{}, ""}},
        {{"get", "--profile", "dev", "extra"}, ConfigGetOptions{withArgs({"extra"}), "dev"}},
        {{"get", "--base-url", "https://a"}, Refused{"unknown flag: --base-url"}},
        {{"list"}, CommandOptions{}},
        {{"use", "prod"}, withArgs({"prod"})},
        {{"use", "a", "b"}, Refused{"accepts 1 arg(s), received 2"}},
        {{"use", "-h"}, ShowedHelp{"veltrane use [profile] [flags]"}},
    };
    for (const auto& c : cases) {
        // The arguments are printed on failure because the cases have no names.
        EXPECT_EQ(runLeaves<Received>(addLeaves, c.args), c.expected) << ::testing::PrintToString(c.args);
    }
}

}  // namespace
}  // namespace veltrane::testing
