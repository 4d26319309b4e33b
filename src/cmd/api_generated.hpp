#pragma once
// The commands made from the operations manifest: one group under api per manifest group, one
// command per operation in it.
#include <vector>

#include "app/env.hpp"
#include "cli/command.hpp"
#include "manifest/manifest.hpp"

namespace veltrane::cmd {

// Adds the group commands to api in byte order of their names, each with its operations in byte
// order of theirs. A group's operation commands are built when the group is first reached, so the
// texts that rows view must live as long as the tree.
void addGeneratedGroupCommands(cli::Command& api, app::Env& env, std::vector<manifest::BuiltInOperation> rows);

}  // namespace veltrane::cmd
