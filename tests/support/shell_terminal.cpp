/*
 * Runs a command in a detached tmux session and drives it from outside. Each action is a separate
 * tmux client process started by runTmux, which reaches the server through the socket path, so the
 * object keeps only that path and the environment. The constructor starts the server with its
 * session and the destructor kills it; waitForScreen repeats screen, which joins the pane's text
 * with the cursor position.
 */
#include "shell_terminal.hpp"

#include <sstream>
#include <stdexcept>
#include <thread>

#include "process.hpp"

namespace veltrane::testing {

ShellTerminal::ShellTerminal(const std::vector<std::string>& command, const std::map<std::string, std::string>& env,
                             const std::string& cwd, const std::string& socketDir, int width, int height)
    : socket_(socketDir + "/tmux.sock"), env_(env) {
    // The "--" ends tmux's own options, so a command argument such as "-i" goes to the shell.
    std::vector<std::string> args = {"new-session", "-d", "-x", std::to_string(width), "-y", std::to_string(height),
                                     "-c",          cwd,  "--"};
    args.insert(args.end(), command.begin(), command.end());
    runTmux(args);
}

ShellTerminal::~ShellTerminal() {
    // runTmux throws when tmux fails, and an exception leaving a destructor would end the process.
    try {
        runTmux({"kill-server"});
    } catch (...) {
    }
}

// With -l the text "Enter" is typed as five letters; without it tmux would press the key.
void ShellTerminal::type(const std::string& text) { runTmux({"send-keys", "-l", "--", text}); }

void ShellTerminal::press(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"send-keys"};
    args.insert(args.end(), keys.begin(), keys.end());
    runTmux(args);
}

std::string ShellTerminal::screen() {
    const std::string text = runTmux({"capture-pane", "-p"});
    std::istringstream cursor(runTmux({"display-message", "-p", "#{cursor_x} #{cursor_y}"}));
    std::size_t x = 0, y = 0;
    cursor >> x >> y;

    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // The cursor may stand below the last captured line: with 2 lines and y = 3 the list grows to
    // 4, so lines[y] exists.
    if (lines.size() <= y) lines.resize(y + 1);
    std::string& line = lines[y];
    // Captured lines come without trailing blanks: a prompt "$ " arrives as "$", and x = 2 pads it
    // back before the cursor goes in.
    if (line.size() < x) line.resize(x, ' ');
    line.insert(x, kCursor);
    while (!lines.empty() && lines.back().find_first_not_of(' ') == std::string::npos) lines.pop_back();

    std::string out;
    // For a blank line find_last_not_of gives npos, and npos + 1 is 0, so the line comes out
    // empty.
    for (const std::string& l : lines) out += l.substr(0, l.find_last_not_of(' ') + 1) + "\n";
    return out;
}

std::string ShellTerminal::waitForScreen(const std::string& expected, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        std::string seen = screen();
        // The screen is read before the clock is checked, so even a zero timeout gets one reading.
        // A timeout does not throw; the caller compares the text.
        if (seen == expected || std::chrono::steady_clock::now() > deadline) return seen;
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
}

// tmux with exactly the given environment, so that the server (and the shell it starts) sees
// nothing of the test's own.
std::string ShellTerminal::runTmux(const std::vector<std::string>& args) const {
    // After -i, env takes the leading name=value arguments as the environment and the first other
    // one as the program, so the variables must precede tmux. The empty configuration file keeps
    // the user's own settings out.
    std::vector<std::string> argv = {"-i"};
    for (const auto& [name, value] : env_) argv.push_back(name + "=" + value);
    argv.insert(argv.end(), {"tmux", "-S", socket_, "-f", "/dev/null"});
    argv.insert(argv.end(), args.begin(), args.end());
    ProcessResult r = runProgram("/usr/bin/env", argv);
    if (r.exitCode != 0) throw std::runtime_error("tmux " + args.front() + " failed: " + r.err);
    return r.out;
}

}  // namespace veltrane::testing
