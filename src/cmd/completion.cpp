/*
 * Builds the completion group and prints the script a chosen shell needs. newCompletionCmd makes
 * one leaf per shell, newShellCmd stores the root and that shell's generator in the leaf's record,
 * and runCompletion calls the generator on the root.
 */
#include "cmd/completion.hpp"

#include <ostream>

#include "cli/completion_scripts.hpp"
#include "cmd/commands.hpp"

namespace veltrane::cmd {

// Extra words are ignored. The script goes out in one piece; main reports a failed write.
void runCompletion(const CompletionOptions& options, app::Env& env) {
    // The script is made now, not when the command is built, so commands attached to root in
    // between are in it.
    const std::string script = options.generate(*options.root);
    env.streams.out().write(script.data(), static_cast<std::streamsize>(script.size()));
}

std::unique_ptr<cli::Command> newShellCmd(app::Env& env, const cli::Command& root, const std::string& shell,
                                          ScriptGenerator generate, RunFunction<CompletionOptions> run) {
    auto [cmd, options] = newCommand<CompletionOptions>(shell, "Generate " + shell + " completion script", env, run);
    // Only the address is kept, so root must outlive this command.
    options.root = &root;
    options.generate = generate;
    // cmd is a structured binding, not a local variable, so without std::move the return would try
    // to copy a unique_ptr and not compile.
    return std::move(cmd);
}

std::unique_ptr<cli::Command> newCompletionCmd(app::Env& env, const cli::Command& root) {
    auto completion = std::make_unique<cli::Command>("completion", "Generate shell completion scripts");
    completion->addCommand(newShellCmd(env, root, "bash", cli::bashCompletionScript));
    completion->addCommand(newShellCmd(env, root, "zsh", cli::zshCompletionScript));
    completion->addCommand(newShellCmd(env, root, "fish", cli::fishCompletionScript));
    completion->addCommand(newShellCmd(env, root, "powershell", cli::powershellCompletionScript));
    return completion;
}

}  // namespace veltrane::cmd
