// Choosing the command a command line names, run on the framework's test tree.
#include "cli/find.hpp"

#include <gtest/gtest.h>

#include "cli_test_tree.hpp"

namespace veltrane::cli::testing {
namespace {

// A command line, the full path of the command it must run, starting with the root's name, and the
// arguments that command must be given once its flags are taken out.
struct RunCase {
    Args args;
    std::string path;  // the command that ran
    Args positional;
};

TEST(CliParse, FindsTheCommandAndParsesItsFlags) {
    // In "many a -- -b --count" the "--" itself is dropped and the words after it arrive as
    // arguments, though they look like flags. In "--timeout 1m run x" the word "1m" belongs to the
    // flag and is not tried as a command.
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
        // A new tree for each case, so that ranPath and ranArgs cannot be left over from an
        // earlier run.
        TestTree tree;
        Outcome outcome = runTree(tree, c.args);
        EXPECT_EQ(outcome.error, std::nullopt) << c.args.size() << " " << c.path;
        EXPECT_EQ(tree.ranPath, c.path);
        EXPECT_EQ(tree.ranArgs, c.positional) << c.path;
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "");
    }
}

// The words left are the line without the command names that were followed, and each position is
// an index into the original line. In "--name run run x" the first "run" is the value of --name
// and the second, at index 2, is the command, which leaves 0, 1 and 3. In "bogus run" the search
// ends at the unknown word, so the "run" after it stays too.
TEST(CliParse, FindTellsWhereEachArgumentLeftStands) {
    const struct {
        Args args;
        Args left;
        std::vector<std::size_t> positions;
    } cases[] = {
        {{"run", "x"}, {"x"}, {1}},
        {{"--name", "run", "run", "x"}, {"--name", "run", "x"}, {0, 1, 3}},
        {{"group", "--verbose", "leaf", "--", "leaf"}, {"--verbose", "--", "leaf"}, {1, 3, 4}},
        {{"group", "nope", "-l", "2"}, {"nope", "-l", "2"}, {1, 2, 3}},
        {{"bogus", "run"}, {"bogus", "run"}, {0, 1}},
    };
    // One tree serves all cases, because find is called by itself here and no command is run.
    TestTree tree;
    for (const auto& c : cases) {
        const FindResult found = find(*tree.root, c.args);
        EXPECT_EQ(found.args, c.left);
        EXPECT_EQ(found.positions, c.positions) << ::testing::PrintToString(c.args);
    }
}

}  // namespace
}  // namespace veltrane::cli::testing
