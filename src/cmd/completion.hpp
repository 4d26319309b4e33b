#pragma once
// The leaves of "completion", one per shell: their options record, run function and constructor.
#include <memory>
#include <string>

#include "app/env.hpp"
#include "cli/command.hpp"
#include "cmd/command_shape.hpp"

namespace veltrane::cmd {

using ScriptGenerator = std::string (*)(const cli::Command&);

struct CompletionOptions : CommandOptions {
    const cli::Command* root = nullptr;  // the tree the script describes, set when the command is built
    ScriptGenerator generate = nullptr;
    bool operator==(const CompletionOptions&) const = default;
};

void runCompletion(const CompletionOptions& options, app::Env& env);

// The command named shell, whose script generate makes of root.
std::unique_ptr<cli::Command> newShellCmd(app::Env& env, const cli::Command& root, const std::string& shell,
                                          ScriptGenerator generate, RunFunction<CompletionOptions> run = runCompletion);

}  // namespace veltrane::cmd
