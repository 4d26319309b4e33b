#pragma once
// Running another program directly (never through a shell) and waiting for it.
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

// Runs program (a path, or a name looked up on PATH when searchPath is set) with args and the
// given environment (this process's when empty), feeding input to its standard input and then
// closing it. Throws Error when the program cannot be started.
ChildResult runChild(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& environment, std::string_view input, ChildOutput output,
                     bool searchPath = false);

}  // namespace veltrane
