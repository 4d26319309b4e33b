#pragma once
// Running one command line on a command tree.
#include "cli/command.hpp"

namespace veltrane::cli {

// Picks the command that args name, parses its flags, checks its arguments and runs it.
// Help requests print help on the root's output. A failure is reported on the root's error
// stream ("Error: " and the message, then the usage of the failing command) and the Error is
// thrown on to the caller. The tree has been through addHelpToTree.
void runCommandLine(Command& root, const Args& args);

}  // namespace veltrane::cli
