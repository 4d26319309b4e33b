#pragma once
// Choosing the command that a command line names.
#include <optional>

#include "cli/command.hpp"
#include "core/error.hpp"

namespace veltrane::cli {

struct FindResult {
    Command* command;            // the deepest command the words name
    Args args;                   // the arguments left for it, flags included
    std::optional<Error> error;  // an unknown word directly under the root
};

// Walks args from root, skipping flags and the values of flags that take one (an unknown flag
// written without "=" takes the next word), and descends into the child each remaining word
// names. The first word that names no child stops the walk.
FindResult find(Command& root, const Args& args);

}  // namespace veltrane::cli
