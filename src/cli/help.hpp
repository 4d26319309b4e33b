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

// What help says of a flag beside its names: the name of its value ("string", or the backquoted
// word of its help text: "--dir `path`"; empty for a boolean flag) and the help text, with that
// word's quotes dropped and the default added when it is not the type's zero value.
struct FlagDescription {
    std::string valueName;
    std::string help;
};
FlagDescription describeFlag(const Flag& flag);

// One line per visible flag in the given order: "  -h, --help", or "      --name type", the
// help text aligned three blanks after the longest flag column, and the default when it is
// not the type's zero value.
std::string flagUsages(const std::vector<const Flag*>& flags);

// Whether any of flags is shown in help.
bool anyVisible(const std::vector<const Flag*>& flags);

}  // namespace veltrane::cli
