// The completion commands' flags and arguments, each leaf on its own, with those of docs generate:
// each keeps the tree it describes.
#include <gtest/gtest.h>

#include "cli/completion_scripts.hpp"
#include "leaf_commands.hpp"

namespace veltrane::testing {
namespace {

using namespace cmd;

// The tree that the completion scripts and the manual describe.
const cli::Command documented("documented", "The tree a script or the manual describes");

// The completion scripts and the manual: each command keeps the tree it describes.
TEST(CommandFlags, CompletionAndDocs) {
    using Received = Outcome<CompletionOptions, DocsGenerateOptions>;
    auto addLeaves = [](cli::Command& root, app::Env& env) {
        root.addCommand(newShellCmd(env, documented, "bash", cli::bashCompletionScript, keep<Received>));
        root.addCommand(newShellCmd(env, documented, "zsh", cli::zshCompletionScript, keep<Received>));
        root.addCommand(newDocsGenerateCmd(env, documented, keep<Received>));
    };
    const struct {
        cli::Args args;
        Received expected;
    } cases[] = {
        {{"bash"}, CompletionOptions{{}, &documented, cli::bashCompletionScript}},
        {{"zsh", "extra", "--", "--words"},
         CompletionOptions{withArgs({"extra", "--words"}), &documented, cli::zshCompletionScript}},
        {{"bash", "--words"}, Refused{"unknown flag: --words"}},
        {{"zsh", "-h"}, ShowedHelp{"veltrane zsh [flags]"}},
        {{"generate"}, DocsGenerateOptions{{}, "docs/cli", &documented}},
        {{"generate", "--dir", "out/md", "extra"}, DocsGenerateOptions{withArgs({"extra"}), "out/md", &documented}},
        {{"generate", "--dir", "a", "--dir="}, DocsGenerateOptions{{}, "", &documented}},
        {{"generate", "--dir"}, Refused{"flag needs an argument: --dir"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runLeaves<Received>(addLeaves, c.args), c.expected) << ::testing::PrintToString(c.args);
    }
}

}  // namespace
}  // namespace veltrane::testing
