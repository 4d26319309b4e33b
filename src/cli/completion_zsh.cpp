// The zsh script (src/cli/completion/completion.zsh) asks the program for the candidates, with
// descriptions, at every Tab. It works both as a file named _<root> on $fpath that compinit
// autoloads and when sourced.
#include <string>

#include "cli/completion_scripts.hpp"

namespace veltrane::cli {

// @NAME@ is the root's name.
std::string zshCompletionScript(const Command& root) {
    const std::string padding = completion_text::modePadding(root.name());
    return completion_text::fill(completion_text::zshFile, {{"NAME", root.name()}, {"PADDING", padding}});
}

}  // namespace veltrane::cli
