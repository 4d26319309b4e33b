// Running a command line: failures reported with their usage, help before the argument check,
// groups that show their help. The failures' messages are those of the flag parser and of the
// argument rules; how they are reported is runCommandLine's.
#include "cli/run_command_line.hpp"

#include <gtest/gtest.h>

#include "cli/help.hpp"
#include "cli_test_tree.hpp"

namespace veltrane::cli::testing {
namespace {

struct FailCase {
    Args args;
    std::string failing;  // the command whose usage follows the message
    std::string message;
};

TEST(CliParse, FailuresReportTheMessageAndTheUsage) {
    const FailCase cases[] = {
        {{"run"}, "run", "accepts 1 arg(s), received 0"},
        {{"run", "x", "y"}, "run", "accepts 1 arg(s), received 2"},
        {{"run", "x", "--", "--count", "9"}, "run", "accepts 1 arg(s), received 3"},
        {{"many", "a"}, "many", "requires at least 2 arg(s), only received 1"},
        {{"run", "--help", "--bogus"}, "run", "unknown flag: --bogus"},
        {{"run", "x", "--bogus=1"}, "run", "unknown flag: --bogus"},
        {{"group", "--bogus", "leaf"}, "group", "unknown flag: --bogus"},
        {{"--bogus"}, "", "unknown flag: --bogus"},
        {{"run", "x", "--count"}, "run", "flag needs an argument: --count"},
        {{"run", "x", "-c"}, "run", "flag needs an argument: 'c' in -c"},
        {{"run", "x", "-qc"}, "run", "flag needs an argument: 'c' in -c"},
        {{"run", "x", "--count=abc"},
         "run",
         R"(invalid argument "abc" for "-c, --count" flag: strconv.ParseInt: parsing "abc": invalid syntax)"},
        {{"run", "x", "--quiet=maybe"},
         "run",
         R"(invalid argument "maybe" for "-q, --quiet" flag: strconv.ParseBool: parsing "maybe": invalid syntax)"},
        {{"run", "x", "--timeout", "5"},
         "run",
         R"(invalid argument "5" for "--timeout" flag: time: missing unit in duration "5")"},
        {{"run", "x", "--help=yes"},
         "run",
         R"(invalid argument "yes" for "-h, --help" flag: strconv.ParseBool: parsing "yes": invalid syntax)"},
        {{"run", "x", "-xyz"}, "run", "unknown shorthand flag: 'x' in -xyz"},
        {{"run", "x", "-qz"}, "run", "unknown shorthand flag: 'z' in -z"},
        {{"run", "x", "-="}, "run", "unknown shorthand flag: '=' in -="},
        {{"run", "x", "-'"}, "run", R"(unknown shorthand flag: '\'' in -')"},
        {{"run", "x", "-\xc3\xa9"}, "run", "unknown shorthand flag: '\u00c3' in -\xc3\xa9"},
        {{"run", "x", "--=x"}, "run", "bad flag syntax: --=x"},
        {{"run", "x", "---a"}, "run", "bad flag syntax: ---a"},
        {{"fail"}, "fail", "it broke"},
    };
    for (const FailCase& c : cases) {
        TestTree tree;
        Outcome outcome = runTree(tree, c.args);
        ASSERT_TRUE(outcome.error.has_value()) << c.message;
        EXPECT_EQ(*outcome.error, c.message);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(tree.ranPath, "");

        Command* failing = tree.root.get();
        std::string_view rest = c.failing;
        while (!rest.empty()) {
            const std::size_t blank = rest.find(' ');
            failing = failing->findChild(rest.substr(0, blank));
            rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
        }
        EXPECT_EQ(outcome.err, "Error: " + c.message + "\n" + usageString(*failing) + "\n") << c.message;
    }
}

TEST(CliParse, HelpComesBeforeTheArgumentCheck) {
    for (const Args& args :
         {Args{"run", "--help"}, Args{"run", "-h", "a", "b", "c"}, Args{"run", "--help=true"}, Args{"help", "run"}}) {
        TestTree tree;
        Outcome outcome = runTree(tree, args);
        EXPECT_EQ(outcome.error, std::nullopt);
        EXPECT_EQ(outcome.out, helpString(*tree.root->findChild("run")));
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(tree.ranPath, "");
    }
}

TEST(CliParse, GroupsShowTheirHelp) {
    for (const Args& args :
         {Args{"group"}, Args{"group", "--verbose"}, Args{"group", "--", "x"}, Args{"help", "group", "x"}}) {
        TestTree tree;
        Outcome outcome = runTree(tree, args);
        EXPECT_EQ(outcome.error, std::nullopt);
        EXPECT_EQ(outcome.out, helpString(*tree.root->findChild("group")));
        EXPECT_EQ(outcome.err, "");
    }
    for (const Args& args : {Args{}, Args{"--help", "group"}, Args{"-h", "group"}, Args{"help"}, Args{"--", "group"}}) {
        TestTree tree;
        Outcome outcome = runTree(tree, args);
        EXPECT_EQ(outcome.error, std::nullopt);
        EXPECT_EQ(outcome.out, helpString(*tree.root));
    }
}

}  // namespace
}  // namespace veltrane::cli::testing
