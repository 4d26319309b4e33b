// The PowerShell script (src/cli/completion/completion.ps1) asks the program for the candidates,
// with descriptions, at every Tab.
#include <string>

#include "cli/completion_scripts.hpp"

namespace veltrane::cli {

// @NAME@ is the command's name, @ID@ the same as a PowerShell identifier, @ACTIVE_HELP@ the variable
// that switches the program's active help lines off (PowerShell cannot show them).
std::string powershellCompletionScript(const Command& root) {
    return completion_text::dynamicScript(root.name(), completion_text::powershellFile);
}

}  // namespace veltrane::cli
