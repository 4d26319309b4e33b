// Children a command adds later, built only when a run reaches them.
#include "cli/command.hpp"

#include <gtest/gtest.h>

#include "cli/help.hpp"
#include "cli_test_tree.hpp"

namespace veltrane::cli::testing {
namespace {

TEST(CliParse, ChildrenAddedLaterAreBuiltWhenReached) {
    TestTree tree;
    runTree(tree, {"run", "x"});
    EXPECT_EQ(tree.laterBuilds, 0);
    // Listed in the root's help on the promise of a runnable child, without being built.
    EXPECT_NE(runTree(tree, {}).out.find("\n  later "), std::string::npos);
    EXPECT_EQ(tree.laterBuilds, 0);

    runTree(tree, {"later", "leaf", "y"});
    EXPECT_EQ(tree.ranPath, "app later leaf");
    EXPECT_EQ(tree.ranArgs, Args{"y"});
    EXPECT_EQ(tree.laterBuilds, 1);

    Outcome help = runTree(tree, {"later", "leaf", "-h"});
    EXPECT_EQ(tree.laterBuilds, 1);
    const Command& leaf = *tree.root->findChild("later")->findChild("leaf");
    EXPECT_EQ(help.out, helpString(leaf));
    EXPECT_NE(help.out.find("  -h, --help   help for leaf\n"), std::string::npos) << help.out;
}

}  // namespace
}  // namespace veltrane::cli::testing
