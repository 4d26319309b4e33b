#pragma once
// Choosing the command that a command line names.
#include <cstddef>
#include <optional>
#include <vector>

#include "cli/command.hpp"
#include "core/error.hpp"

namespace veltrane::cli {

struct FindResult {
    Command* command;                    // the deepest command the words name
    Args args;                           // the arguments left for it, flags included
    std::vector<std::size_t> positions;  // where each of args stands in the arguments find was given
    std::optional<Error> error;          // an unknown word directly under the root
};

// The error for a word left over after a group command: the group names no such child. None
// for a command that runs, and none when only flags are left.
std::optional<Error> unknownSubCommand(const Command& cmd, const Args& args);

// Walks args from root, skipping flags and the values of flags that take one (an unknown flag
// written without "=" takes the next word), and descends into the child each remaining word
// names. The first word that names no child stops the walk. Only a word left over at the root is
// an error here: completion still works below a group that names no such child.
FindResult find(Command& root, const Args& args);

}  // namespace veltrane::cli
