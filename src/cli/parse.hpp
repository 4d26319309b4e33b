#pragma once
// Parsing of one command's flags from its part of the command line.
#include <cstddef>
#include <functional>

#include "cli/command.hpp"

namespace veltrane::cli {

// Told where the value of a secret flag lies: args[arg] from byte offset to its end.
using SecretValueReport = std::function<void(std::size_t arg, std::size_t offset)>;

// Sets the flags of cmd (its own and inherited) from args and returns the positional
// arguments. "--" ends the flags; flags and positional arguments may be mixed. Each value a
// secret flag takes goes to reportSecret, if given, as soon as it is read, before a later
// argument can fail.
// Throws Error: "unknown flag: --x", "unknown shorthand flag: 'x' in -xyz",
// "flag needs an argument: --x", "invalid argument \"v\" for \"--x\" flag: ...",
// "bad flag syntax: --=x".
Args parseFlags(Command& cmd, const Args& args, const SecretValueReport& reportSecret = {});

}  // namespace veltrane::cli
