#pragma once
// "Did you mean this?" for an unknown command word.
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.hpp"

namespace veltrane::cli {

// Names of the available children of cmd, in the order they were added, that are within
// edit distance 2 of typed (counted in bytes) or start with it, both ignoring case.
std::vector<std::string> suggestionsFor(const Command& cmd, std::string_view typed);

// "\n\nDid you mean this?\n\tname\n..." or "" when nothing is close.
std::string suggestionBlock(const Command& cmd, std::string_view typed);

}  // namespace veltrane::cli
