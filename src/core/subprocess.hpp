#pragma once
// Running another program directly (never through a shell) and waiting for it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane {

enum class ChildOutput {
    Discard,          // standard output to /dev/null; standard error passed through
    Capture,          // standard output collected; standard error passed through
    CaptureCombined,  // standard output and standard error collected together
};

struct ChildResult {
    int waitStatus = 0;  // as waitpid reports it
    std::string output;  // what was collected

    bool succeeded() const;
    // "exit status N" or "signal: NAME".
    std::string failure() const;
};

// The executable file named name in the first absolute directory of PATH that holds one.
// Relative entries (and empty ones, which mean the current directory) are passed over: they
// would run whatever sits in the directory the user happens to be in.
std::optional<std::string> findProgram(std::string_view name);

// Runs program (a path) with args and the given environment (this process's when empty),
// feeding input to its standard input and then closing it. The child's PATH keeps only the
// absolute entries, for the programs it runs in turn. Throws Error when the program cannot be
// started.
ChildResult runChild(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& environment, std::string_view input, ChildOutput output);

}  // namespace veltrane
