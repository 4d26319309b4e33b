// The fish script (src/cli/completion/completion.fish) asks the program for the candidates, with
// descriptions, once per completion.
#include <string>

#include "cli/completion_scripts.hpp"

namespace veltrane::cli {

// @NAME@ is the command's name, @ID@ the same as a fish identifier, @ACTIVE_HELP@ the variable
// that switches the program's active help lines off (fish cannot show them).
std::string fishCompletionScript(const Command& root) {
    return completion_text::dynamicScript(root.name(), completion_text::fishFile);
}

}  // namespace veltrane::cli
