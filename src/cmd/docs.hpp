#pragma once
// The leaf of "docs": its options record, run function and constructor.
#include <memory>
#include <string>

#include "app/env.hpp"
#include "cli/command.hpp"
#include "cmd/command_shape.hpp"

namespace veltrane::cmd {

struct DocsGenerateOptions : CommandOptions {
    std::string dir;
    const cli::Command* root = nullptr;  // the tree to document, set when the command is built
    bool operator==(const DocsGenerateOptions&) const = default;
};

void runDocsGenerate(const DocsGenerateOptions& options, app::Env& env);

std::unique_ptr<cli::Command> newDocsGenerateCmd(app::Env& env, const cli::Command& root,
                                                 RunFunction<DocsGenerateOptions> run = runDocsGenerate);

}  // namespace veltrane::cmd
