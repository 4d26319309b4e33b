#pragma once
// The commands made from the operations manifest: one group under api per manifest group, one
// command per operation in it.
#include "app/env.hpp"
#include "cli/command.hpp"

namespace veltrane::cmd {

// Adds the group commands of the built-in manifest to api, in the manifest's order (by name),
// each with its operations in byte order of theirs. A group's operation commands are built when
// the group is first reached.
void addGeneratedGroupCommands(cli::Command& api, app::Env& env);

}  // namespace veltrane::cmd
