// The help command of the tree, asked about a topic that is no command.
#include "cli/help_command.hpp"

#include <gtest/gtest.h>

#include "cli/help.hpp"
#include "cli_test_tree.hpp"

namespace veltrane::cli::testing {
namespace {

TEST(CliParse, HelpOfAnUnknownTopic) {
    TestTree tree;
    Outcome outcome = runTree(tree, {"help", "bogus", "a`b"});
    EXPECT_EQ(outcome.error, std::nullopt);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "Unknown help topic [`bogus` \"a`b\"]\n" + usageString(*tree.root, HelpFlagLine::Left));
    EXPECT_EQ(outcome.err.find("-h, --help"), std::string::npos);
}

}  // namespace
}  // namespace veltrane::cli::testing
