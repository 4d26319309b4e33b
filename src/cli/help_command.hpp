#pragma once
// The "help [command]" command that every tree with children gets.
#include "cli/command.hpp"

namespace veltrane::cli {

// Appends the help command to parent when it has children and no help command yet. The help
// command looks up its arguments from the root of the tree.
void addHelpCommand(Command& parent);

}  // namespace veltrane::cli
