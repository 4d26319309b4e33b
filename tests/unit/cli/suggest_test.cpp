// "Did you mean this?" for an unknown command word, through a run of the framework's test tree.
#include "cli/suggest.hpp"

#include <gtest/gtest.h>

#include "cli_test_tree.hpp"

namespace veltrane::cli::testing {
namespace {

TEST(CliParse, UnknownCommandSuggestsSiblings) {
    const struct {
        Args args;
        std::string word;
        std::string suggestions;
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
        if (!c.suggestions.empty()) message += "\n\nDid you mean this?\n" + c.suggestions;
        EXPECT_EQ(outcome.error, message);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "Error: " + message + "\nRun '" + c.group + " --help' for usage.\n");
        EXPECT_EQ(tree.ranPath, "");
    }
}

}  // namespace
}  // namespace veltrane::cli::testing
