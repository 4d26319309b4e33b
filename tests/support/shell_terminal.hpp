#pragma once
// An interactive shell in a terminal of its own (a tmux server on a private socket), typed into
// as a user types, and read back as the user sees it.
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace veltrane::testing {

class ShellTerminal {
public:
    // Starts command (the shell and its arguments) in directory cwd, with exactly the environment
    // env (nothing is inherited), in a terminal of width by height cells. socketDir holds tmux's
    // socket and must outlive the object.
    ShellTerminal(const std::vector<std::string>& command, const std::map<std::string, std::string>& env,
                  const std::string& cwd, const std::string& socketDir, int width = 100, int height = 20);
    ~ShellTerminal();
    ShellTerminal(const ShellTerminal&) = delete;
    ShellTerminal& operator=(const ShellTerminal&) = delete;

    // Types text as it is.
    void type(const std::string& text);
    // Presses keys by tmux's names: "Tab", "C-u", "Enter".
    void press(const std::vector<std::string>& keys);

    // The visible lines, trailing blanks and empty lines left out, with kCursor where the cursor
    // stands (so that a blank after the last word shows).
    std::string screen();
    // Polls the screen until it equals expected or timeout has passed; returns the last screen.
    std::string waitForScreen(const std::string& expected,
                              std::chrono::milliseconds timeout = std::chrono::seconds(15));

    static constexpr const char* kCursor = "\u2588";

private:
    // Runs a tmux command against this terminal's server; throws when tmux fails.
    std::string runTmux(const std::vector<std::string>& args) const;

    std::string socket_;
    std::map<std::string, std::string> env_;
};

}  // namespace veltrane::testing
