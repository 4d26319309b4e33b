#pragma once
// Help and usage texts of a command.
#include <string>
#include <vector>

#include "cli/command.hpp"

namespace veltrane::cli {

// Usage: sections "Usage:", "Aliases:", "Available Commands:", "Flags:", "Global Flags:" and
// the closing "Use ... --help" line, each shown only when it has content. With HelpFlagLine::Left
// the command's -h/--help flag is left out of "Flags:".
enum class HelpFlagLine { Shown, Left };
std::string usageString(const Command& cmd, HelpFlagLine helpFlag = HelpFlagLine::Shown);

// The Long text (or the Short text) without trailing white space, a blank line, the usage.
std::string helpString(const Command& cmd);

// One line per visible flag in the given order: "  -h, --help", or "      --name type", the
// help text aligned three blanks after the longest flag column, and the default when it is
// not the type's zero value.
std::string flagUsages(const std::vector<const Flag*>& flags);

// Whether any of flags is shown in help.
bool anyVisible(const std::vector<const Flag*>& flags);

}  // namespace veltrane::cli
