#pragma once
// Running one command line on a command tree.
#include <span>

#include "cli/command.hpp"

namespace veltrane::cli {

// Picks the command that args name, parses its flags, checks its arguments and runs it.
// Help requests print help on the root's output. A failure is reported on the root's error
// stream ("Error: " and the message, then the usage of the failing command) and the Error is
// thrown on to the caller; std::bad_alloc goes on unreported, since its report would take memory.
// The tree has been through addHelpToTree.
// argv, when given, holds the process's own argument strings that args copy, one for one: each
// value a secret flag takes is overwritten there with 'x's as soon as it is parsed, so that the
// process list shows it no longer.
void runCommandLine(Command& root, const Args& args, std::span<char* const> argv = {});

}  // namespace veltrane::cli
