#pragma once
// The hidden command that the completion scripts ask for candidates: "__complete" (alias
// "__completeNoDesc", which leaves the descriptions out).
#include <memory>

#include "cli/command.hpp"

namespace veltrane::cli {

inline constexpr std::string_view kCompleteRequestName = "__complete";
inline constexpr std::string_view kCompleteRequestNoDescName = "__completeNoDesc";

// The request command, for a tree whose run names it as its first word; it is part of the tree
// only then. withoutDescriptions: it was called as __completeNoDesc. Reads
// <ROOT>_COMPLETION_DESCRIPTIONS and <ROOT>_ACTIVE_HELP (and their framework-wide twins
// CLI_COMPLETION_DESCRIPTIONS and CLI_ACTIVE_HELP) and BASH_COMP_DEBUG_FILE from the process's
// environment.
std::unique_ptr<Command> newCompleteRequestCmd(bool withoutDescriptions);

}  // namespace veltrane::cli
