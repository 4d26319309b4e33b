#pragma once
// The help that every tree gets: the "help [command]" command under the root and a -h/--help
// flag on every command.
#include "cli/command.hpp"

namespace veltrane::cli {

// Completes a built tree for everything that walks it (running, help, completion, the manual):
// appends the help command to root when root has children and no help command yet, then gives
// every command of the tree, the help command included, its -h/--help flag unless it has one.
// Children added later (Command::addCommandsLater) get theirs when they are built. Running it
// again changes nothing.
void addHelpToTree(Command& root);

}  // namespace veltrane::cli
