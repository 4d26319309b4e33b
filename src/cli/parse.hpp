#pragma once
// Parsing of one command's flags from its part of the command line.
#include "cli/command.hpp"

namespace veltrane::cli {

// Sets the flags of cmd (its own and inherited) from args and returns the positional
// arguments. "--" ends the flags; flags and positional arguments may be mixed.
// Throws Error: "unknown flag: --x", "unknown shorthand flag: 'x' in -xyz",
// "flag needs an argument: --x", "invalid argument \"v\" for \"--x\" flag: ...",
// "bad flag syntax: --=x".
Args parseFlags(Command& cmd, const Args& args);

}  // namespace veltrane::cli
