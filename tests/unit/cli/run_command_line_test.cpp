// Running a command line: failures reported with their usage, help before the argument check,
// groups that show their help, secret values overwritten in the process's argument strings. The
// failures' messages are those of the flag parser and of the argument rules; how they are
// reported is runCommandLine's.
#include "cli/run_command_line.hpp"

#include <gtest/gtest.h>

#include "cli/complete_request.hpp"
#include "cli/help.hpp"
#include "cli_test_tree.hpp"

namespace veltrane::cli::testing {
namespace {

// One line that must fail. The usage expected after the message is that of the command where the
// failure arose, which need not be the last one named.
struct FailCase {
    Args args;
    // Names below the root, separated by blanks; an empty string stands for the root itself.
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
        // The next line dereferences the error, so a run that succeeds has to end the test here.
        ASSERT_TRUE(outcome.error.has_value()) << c.message;
        EXPECT_EQ(*outcome.error, c.message);
        EXPECT_EQ(outcome.out, "");
        // Holds for the fail command too, whose own error comes from running: it leaves ranPath
        // empty.
        EXPECT_EQ(tree.ranPath, "");

        Command* failing = tree.root.get();
        std::string_view rest = c.failing;
        // Walks from the root down to the failing command, one name a round. For "run" there is no
        // blank, so substr(0, npos) takes the whole word and rest becomes empty, which ends the
        // loop. Without the npos case, blank + 1 would wrap to 0 and the same word would be looked
        // up again below run. The child found is not checked, so a name in the table must exist in
        // the tree.
        while (!rest.empty()) {
            const std::size_t blank = rest.find(' ');
            failing = failing->findChild(rest.substr(0, blank));
            rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
        }
        EXPECT_EQ(outcome.err, "Error: " + c.message + "\n" + usageString(*failing) + "\n") << c.message;
    }
}

TEST(CliParse, HelpComesBeforeTheArgumentCheck) {
    // run accepts exactly one argument, so none and three would both be errors if the count were
    // checked before help.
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
    // The x after -- does not count as an unknown subcommand of group, and help ignores the x that
    // follows a command it has found.
    for (const Args& args :
         {Args{"group"}, Args{"group", "--verbose"}, Args{"group", "--", "x"}, Args{"help", "group", "x"}}) {
        TestTree tree;
        Outcome outcome = runTree(tree, args);
        EXPECT_EQ(outcome.error, std::nullopt);
        EXPECT_EQ(outcome.out, helpString(*tree.root->findChild("group")));
        EXPECT_EQ(outcome.err, "");
    }
    // A group named after --help, -h or -- does not select that command, so these lines show the
    // root's help and not the group's.
    for (const Args& args : {Args{}, Args{"--help", "group"}, Args{"-h", "group"}, Args{"help"}, Args{"--", "group"}}) {
        TestTree tree;
        Outcome outcome = runTree(tree, args);
        EXPECT_EQ(outcome.error, std::nullopt);
        EXPECT_EQ(outcome.out, helpString(*tree.root));
    }
}

TEST(CliParse, SecretValuesAreOverwrittenInTheArgumentStrings) {
    // A secret is replaced by as many x as it has bytes, so the strings keep their length and an
    // empty value leaves nothing to change. Which words are secrets follows from how the parser
    // reads them, not from how they look: in --name --password the second word is the value of
    // --name, and behind -- the word --password is a plain positional. The hidden completion
    // command leaves its words as they are, even where they spell a password flag.
    const struct {
        Args args;
        Args after;  // the argument strings once the line has run
    } cases[] = {
        {{"group", "leaf", "--password", "pw"}, {"group", "leaf", "--password", "xx"}},
        {{"group", "leaf", "--password=pw"}, {"group", "leaf", "--password=xx"}},
        {{"group", "leaf", "-p", "pw"}, {"group", "leaf", "-p", "xx"}},
        {{"group", "leaf", "-ppw"}, {"group", "leaf", "-pxx"}},
        {{"group", "leaf", "-p=pw"}, {"group", "leaf", "-p=xx"}},
        {{"--password", "a", "group", "--password=bc", "leaf", "-p", "d"},
         {"--password", "x", "group", "--password=xx", "leaf", "-p", "x"}},
        // A value that reads like the command word after it, and a positional like the value.
        {{"group", "--password", "leaf", "leaf"}, {"group", "--password", "xxxx", "leaf"}},
        {{"group", "leaf", "pw", "--password", "pw"}, {"group", "leaf", "pw", "--password", "xx"}},
        {{"group", "leaf", "-p", "a", "--", "--password", "b"}, {"group", "leaf", "-p", "x", "--", "--password", "b"}},
        {{"--name", "--password", "group", "leaf", "pw"}, {"--name", "--password", "group", "leaf", "pw"}},
        {{"group", "leaf", "--name", "-p", "pw"}, {"group", "leaf", "--name", "-p", "pw"}},
        {{"group", "leaf", "--password=", "--password", ""}, {"group", "leaf", "--password=", "--password", ""}},
        // A value read before the parse fails is overwritten; one after the failure is never read.
        {{"group", "leaf", "--password", "pw", "--bogus"}, {"group", "leaf", "--password", "xx", "--bogus"}},
        {{"group", "leaf", "--bogus", "--password", "pw"}, {"group", "leaf", "--bogus", "--password", "pw"}},
        {{"group", "leaf", "--password", "pw", "--help"}, {"group", "leaf", "--password", "xx", "--help"}},
        {{"group", "leaf", "-h", "-p", "pw"}, {"group", "leaf", "-h", "-p", "xx"}},
        {{"run", "x", "--password", "pw"}, {"run", "x", "--password", "pw"}},
        {{std::string(kCompleteRequestName), "group", "leaf", "--password", "pw", ""},
         {std::string(kCompleteRequestName), "group", "leaf", "--password", "pw", ""}},
    };
    for (const auto& c : cases) {
        // The same line runs on two trees that differ in one thing: the second run is also given
        // the argument strings to overwrite. The first run thus supplies the expected output,
        // error and parsed values, and the table needs to list the strings alone.
        TestTree plain, wiped;
        // Both trees need the completion command, or the last row would fail on an unknown command
        // instead of reaching it.
        for (TestTree* tree : {&plain, &wiped}) tree->root->addCommand(newCompleteRequestCmd(false));
        // Built anew for each row, since the run changes the strings in place.
        const ArgvBlock argv(c.args);
        const Outcome expected = runTree(plain, c.args);
        const Outcome outcome = runTree(wiped, c.args, argv.argv());
        const std::string line = ::testing::PrintToString(c.args);
        // The block is compared as a whole with one built from the expected words, so an x written
        // over a neighbouring word fails as well as a missing one.
        EXPECT_EQ(argv.bytes(), ArgvBlock(c.after).bytes()) << line;
        // Nothing else changes: parsing reads its own copy of the arguments.
        EXPECT_EQ(outcome.out, expected.out) << line;
        EXPECT_EQ(outcome.err, expected.err) << line;
        EXPECT_EQ(outcome.error, expected.error) << line;
        // The command must still receive the real password, although the string it came from now
        // reads xx.
        EXPECT_EQ(wiped.password, plain.password) << line;
        EXPECT_EQ(wiped.ranArgs, plain.ranArgs) << line;
    }
}

}  // namespace
}  // namespace veltrane::cli::testing
