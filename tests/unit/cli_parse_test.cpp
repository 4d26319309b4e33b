// Command search, flag parsing, argument rules and failures of the framework.
#include <gtest/gtest.h>

#include "cli/help.hpp"
#include "cli_test_tree.hpp"

namespace veltrane::cli::testing {
namespace {

struct RunCase {
    Args args;
    std::string path;  // the command that ran
    // What is left for the command once flags, their values and the "--" terminator are taken out.
    Args positional;
};

// Flags may stand before, between or after the command words. The search has to know which of them
// take a value: in "--timeout 1m run x" the word 1m belongs to the flag and is not looked up as a
// command. After "--", even words that look like flags are passed on as arguments.
TEST(CliParse, FindsTheCommandAndParsesItsFlags) {
    const RunCase cases[] = {
        {{"run", "x"}, "app run", {"x"}},
        {{"--verbose", "run", "x"}, "app run", {"x"}},
        {{"--timeout", "1m", "run", "x"}, "app run", {"x"}},
        {{"run", "x", "--timeout=-1.5s"}, "app run", {"x"}},
        {{"run", "-l", "3", "x"}, "app run", {"x"}},
        {{"lots", "a", "b"}, "app many", {"a", "b"}},  // alias
        {{"many", "a", "--", "-b", "--count"}, "app many", {"a", "-b", "--count"}},
        {{"many", "-", "a"}, "app many", {"-", "a"}},     // a lone dash is an argument
        {{"", "group", "leaf"}, "app group leaf", {""}},  // empty words are arguments, not commands
        {{"run", ""}, "app run", {""}},
        {{"group", "leaf", "extra", "words"}, "app group leaf", {"extra", "words"}},  // no rule: accepted
        {{"group", "secret"}, "app group secret", {}},                                // hidden commands still run
        {{"ghost-of-christmas"}, "app ghost-of-christmas", {}},
    };
    for (const RunCase& c : cases) {
        // A new tree for each case, because the flag values, ranPath and ranArgs live in the tree
        // and would carry over.
        TestTree tree;
        Outcome outcome = runTree(tree, c.args);
        EXPECT_EQ(outcome.error, std::nullopt) << c.args.size() << " " << c.path;
        EXPECT_EQ(tree.ranPath, c.path);
        EXPECT_EQ(tree.ranArgs, c.positional) << c.path;
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "");
    }
}

TEST(CliParse, FlagValuesOfEveryType) {
    TestTree tree;
    // --count is given twice: 0x10 sets 16, then the cluster -qc5 switches quiet on and sets 5.
    // --tag adds a value each time it appears, and the comma in "a,b" does not split it.
    runTree(tree,
            {"--timeout", "1m30s", "run", "--count", "0x10", "--tag", "a,b", "-qc5", "--tag=c", "--level=-2", "x"});
    EXPECT_EQ(tree.ranPath, "app run");
    EXPECT_EQ(tree.timeout, std::chrono::seconds(90));
    EXPECT_EQ(tree.count, 5);  // the last value wins
    EXPECT_EQ(tree.tags, (StringArray{"a,b", "c"}));
    EXPECT_TRUE(tree.quiet);
    EXPECT_EQ(tree.level, -2);

    TestTree defaults;
    // One argument and no flags, so that run passes its argument check and the variables show
    // their defaults.
    runTree(defaults, {"run", "x"});
    EXPECT_EQ(defaults.timeout, std::chrono::seconds(30));
    EXPECT_EQ(defaults.count, 1);
    EXPECT_TRUE(defaults.tags.empty());
    EXPECT_FALSE(defaults.quiet);

    TestTree joined;
    // The "=" after a short flag is not part of the value. A boolean gets its value joined on with
    // "=", and short spellings such as T are accepted.
    runTree(joined, {"run", "-c=7", "--quiet=false", "--verbose=T", "x"});
    EXPECT_EQ(joined.count, 7);
    EXPECT_FALSE(joined.quiet);
    EXPECT_TRUE(joined.verbose);
}

// The command is found first, and then all the words are parsed with that command's flags. That is
// why "--name n run x" sets run's own flag although it stands before the word run, where only the
// root's --name seems to be in reach.
TEST(CliParse, LocalFlagShadowsTheGlobalOneWhereverItStands) {
    for (const Args& args :
         {Args{"run", "--name", "n", "x"}, Args{"--name", "n", "run", "x"}, Args{"run", "x", "--name=n"}}) {
        TestTree tree;
        runTree(tree, args);
        EXPECT_EQ(tree.ranPath, "app run");
        EXPECT_EQ(tree.localName, "n");
        EXPECT_EQ(tree.name, "");
    }
    // leaf has no --name of its own, so the same spelling reaches the root's variable.
    TestTree other;
    runTree(other, {"--name", "g", "group", "leaf"});
    EXPECT_EQ(other.name, "g");
}

struct FailCase {
    Args args;
    // Command names below the root, separated by blanks; empty for the root itself.
    std::string failing;  // the command whose usage follows the message
    std::string message;
};

// An unknown flag is reported even when --help comes first. In a cluster, the message names what
// is left: -qc has used up q, so it says "-c". Short flags are read byte by byte, so the two bytes
// c3 a9 are reported by the first one, shown as U+00C3.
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
        // ASSERT, because the next line dereferences the error.
        ASSERT_TRUE(outcome.error.has_value()) << c.message;
        EXPECT_EQ(*outcome.error, c.message);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(tree.ranPath, "");

        // Walks down from the root, one name of `failing` at a time, to the command whose usage
        // should be printed.
        Command* failing = tree.root.get();
        std::string_view rest = c.failing;
        while (!rest.empty()) {
            const std::size_t blank = rest.find(' ');
            failing = failing->findChild(rest.substr(0, blank));
            // The last name has to be handled by itself: npos + 1 wraps round to 0, which would
            // give the same name again and the loop would not end.
            rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
        }
        // The usage of the failing command follows the message, not that of the root, with one
        // more line break after it.
        EXPECT_EQ(outcome.err, "Error: " + c.message + "\n" + usageString(*failing) + "\n") << c.message;
    }
}

// A sibling is suggested when the typed word is a prefix of it, ignoring case, or is close to it
// in spelling: "gruop" is two replaced letters away from group. Lookup itself is case-sensitive,
// so "GROUP" fails and is then suggested as group.
TEST(CliParse, UnknownCommandSuggestsSiblings) {
    const struct {
        Args args;
        std::string word;
        std::string suggestions;
        // Most rows fail at the root, so they leave this out and get "app".
        std::string group = "app";
    } cases[] = {
        {{"gruop"}, "gruop", "\tgroup\n"},          // distance 2
        {{"RU"}, "RU", "\trun\n"},                  // prefix, ignoring case
        {{"GROUP", "leaf"}, "GROUP", "\tgroup\n"},  // case-sensitive lookup, case-blind suggestion
        {{"m"}, "m", "\tmany\n"},
        {{"f"}, "f", "\tfail\n"},
        {{"ghost"}, "ghost", ""},  // hidden commands are never suggested
        {{"e"}, "e", ""},          // nor groups with nothing available
        {{"hel"}, "hel", ""},      // nor help
        {{"xyzzy"}, "xyzzy", ""},
        {{"bogus", "group"}, "bogus", ""},
        {{"--bogus", "group", "leaf"}, "leaf", ""},  // an unknown flag swallows the next word
        {{"--name", "group", "leaf"}, "leaf", ""},
        // Below the root, a group fails the same way, --help or not.
        {{"group", "lef"}, "lef", "\tleaf\n", "app group"},
        {{"group", "LEAF", "x"}, "LEAF", "\tleaf\n", "app group"},
        {{"--verbose", "group", "--level", "2", "bogus"}, "bogus", "", "app group"},
        {{"group", "secrte", "--help"}, "secrte", "", "app group"},  // hidden
        {{"later", "lea"}, "lea", "\tleaf\n", "app later"},          // children built to suggest
    };
    for (const auto& c : cases) {
        TestTree tree;
        Outcome outcome = runTree(tree, c.args);
        std::string message = "unknown command \"" + c.word + "\" for \"" + c.group + "\"";
        // The suggestions end with a line break of their own, so when there are any, a blank line
        // stands before "Run" in the text on standard error.
        if (!c.suggestions.empty()) message += "\n\nDid you mean this?\n" + c.suggestions;
        EXPECT_EQ(outcome.error, message);
        EXPECT_EQ(outcome.out, "");
        // An unknown command points to --help; the full usage that
        // FailuresReportTheMessageAndTheUsage expects is not printed.
        EXPECT_EQ(outcome.err, "Error: " + message + "\nRun '" + c.group + " --help' for usage.\n");
        EXPECT_EQ(tree.ranPath, "");
    }
}

// run takes exactly one argument, and the three direct calls give it none or three. Checked first,
// the count would make them all fail; asked for help, the command succeeds and does not run.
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
    // A word after "--" is not looked up as a sub-command, so "group -- x" shows help where "group
    // x" would fail. The help command stops at the last name it finds and ignores the x after
    // group.
    for (const Args& args :
         {Args{"group"}, Args{"group", "--verbose"}, Args{"group", "--", "x"}, Args{"help", "group", "x"}}) {
        TestTree tree;
        Outcome outcome = runTree(tree, args);
        EXPECT_EQ(outcome.error, std::nullopt);
        EXPECT_EQ(outcome.out, helpString(*tree.root->findChild("group")));
        EXPECT_EQ(outcome.err, "");
    }
    // The root's help, even with the word group on the line: here --help and -h stand before it,
    // and after "--" it is an argument and not a command.
    for (const Args& args : {Args{}, Args{"--help", "group"}, Args{"-h", "group"}, Args{"help"}, Args{"--", "group"}}) {
        TestTree tree;
        Outcome outcome = runTree(tree, args);
        EXPECT_EQ(outcome.error, std::nullopt);
        EXPECT_EQ(outcome.out, helpString(*tree.root));
    }
}

TEST(CliParse, ChildrenAddedLaterAreBuiltWhenReached) {
    // One tree for the whole test, unlike elsewhere, since the number of builds has to be followed
    // from run to run.
    TestTree tree;
    runTree(tree, {"run", "x"});
    EXPECT_EQ(tree.laterBuilds, 0);
    // Listed in the root's help on the promise of a runnable child, without being built.
    EXPECT_NE(runTree(tree, {}).out.find("\n  later "), std::string::npos);
    EXPECT_EQ(tree.laterBuilds, 0);

    // Reaching into later builds its children, so the count goes from 0 to 1.
    runTree(tree, {"later", "leaf", "y"});
    EXPECT_EQ(tree.ranPath, "app later leaf");
    EXPECT_EQ(tree.ranArgs, Args{"y"});
    EXPECT_EQ(tree.laterBuilds, 1);

    Outcome help = runTree(tree, {"later", "leaf", "-h"});
    // Still 1: the children built by the run before are kept and used again.
    EXPECT_EQ(tree.laterBuilds, 1);
    const Command& leaf = *tree.root->findChild("later")->findChild("leaf");
    EXPECT_EQ(help.out, helpString(leaf));
    // A child built late gets its help flag like the others.
    EXPECT_NE(help.out.find("  -h, --help   help for leaf\n"), std::string::npos) << help.out;
}

TEST(CliParse, HelpOfAnUnknownTopic) {
    TestTree tree;
    // The second word has a back quote in it to show both ways of quoting: words are put in back
    // quotes, and one that contains a back quote goes in double quotes.
    Outcome outcome = runTree(tree, {"help", "bogus", "a`b"});
    EXPECT_EQ(outcome.error, std::nullopt);
    EXPECT_EQ(outcome.out, "");
    // An unknown topic is no failure: there is no error, and the message goes to standard error
    // with the root's usage.
    EXPECT_EQ(outcome.err, "Unknown help topic [`bogus` \"a`b\"]\n" + usageString(*tree.root, HelpFlagLine::Left));
    // The comparison above takes its text from usageString itself and would hold even if that
    // printed the help flag, so the missing line is checked separately.
    EXPECT_EQ(outcome.err.find("-h, --help"), std::string::npos);
}

}  // namespace
}  // namespace veltrane::cli::testing
