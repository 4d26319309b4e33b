#pragma once
// The commands made from the operations manifest: one group under api per manifest group, one
// command per operation in it.
#include <memory>

#include "app/env.hpp"
#include "cli/command.hpp"
#include "cmd/api/request_options.hpp"
#include "cmd/command_shape.hpp"
#include "manifest/manifest.hpp"

namespace veltrane::cmd {

// Method and path start as the operation's own; path is its template, with the placeholders that
// --path-param fills.
struct OperationOptions : CommandOptions {
    api::requestOptions request;
    bool operator==(const OperationOptions&) const = default;
};

void runOperation(const OperationOptions& options, app::Env& env);

// The command of one operation; its flags are added when they are first looked at.
std::unique_ptr<cli::Command> newOperationCmd(app::Env& env, const manifest::BuiltInOperation& row,
                                              RunFunction<OperationOptions> run = runOperation);

// Adds the group commands of the built-in manifest to api, in the manifest's order (by name),
// each with its operations in byte order of theirs. A group's operation commands are built when
// the group is first reached.
void addGeneratedGroupCommands(cli::Command& api, app::Env& env);

}  // namespace veltrane::cmd
