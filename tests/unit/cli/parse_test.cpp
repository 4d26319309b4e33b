// Flag parsing: values of every type, and local flags that shadow global ones.
#include "cli/parse.hpp"

#include <gtest/gtest.h>

#include "cli_test_tree.hpp"

namespace veltrane::cli::testing {
namespace {

TEST(CliParse, FlagValuesOfEveryType) {
    // The 0x10 given first still has to parse, or the line would fail before 5 replaces it. In
    // -qc5 the q takes no value, so c follows it in the same word and gets the rest, 5. Tags add
    // up instead, and the comma in a,b does not split the value.
    TestTree tree;
    runTree(tree,
            {"--timeout", "1m30s", "run", "--count", "0x10", "--tag", "a,b", "-qc5", "--tag=c", "--level=-2", "x"});
    EXPECT_EQ(tree.ranPath, "app run");
    EXPECT_EQ(tree.timeout, std::chrono::seconds(90));
    EXPECT_EQ(tree.count, 5);  // the last value wins
    EXPECT_EQ(tree.tags, (StringArray{"a,b", "c"}));
    EXPECT_TRUE(tree.quiet);
    EXPECT_EQ(tree.level, -2);

    TestTree defaults;
    runTree(defaults, {"run", "x"});
    EXPECT_EQ(defaults.timeout, std::chrono::seconds(30));
    EXPECT_EQ(defaults.count, 1);
    EXPECT_TRUE(defaults.tags.empty());
    EXPECT_FALSE(defaults.quiet);

    TestTree joined;
    // The = after a shorthand is not part of the value, so -c=7 gives 7.
    runTree(joined, {"run", "-c=7", "--quiet=false", "--verbose=T", "x"});
    EXPECT_EQ(joined.count, 7);
    EXPECT_FALSE(joined.quiet);
    EXPECT_TRUE(joined.verbose);
}

TEST(CliParse, LocalFlagShadowsTheGlobalOneWhereverItStands) {
    // In the second order --name stands before the word run, yet its value goes to run's own flag.
    for (const Args& args :
         {Args{"run", "--name", "n", "x"}, Args{"--name", "n", "run", "x"}, Args{"run", "x", "--name=n"}}) {
        TestTree tree;
        runTree(tree, args);
        EXPECT_EQ(tree.ranPath, "app run");
        EXPECT_EQ(tree.localName, "n");
        EXPECT_EQ(tree.name, "");
    }
    TestTree other;
    runTree(other, {"--name", "g", "group", "leaf"});
    EXPECT_EQ(other.name, "g");
}

}  // namespace
}  // namespace veltrane::cli::testing
