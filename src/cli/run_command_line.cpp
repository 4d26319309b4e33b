#include "cli/run_command_line.hpp"

#include <ostream>

#include "cli/find.hpp"
#include "cli/help.hpp"
#include "cli/parse.hpp"
#include "core/error.hpp"

namespace veltrane::cli {
namespace {

// An error's message as the error stream shows it: it may hold text from anywhere.
std::string shownMessage(const Command& cmd, const Error& error) { return cmd.streams().shownOnErr(error.message()); }

// Returns false when the command printed its help instead of running.
bool runCommand(Command& cmd, const Args& args) {
    if (cmd.disableFlagParsing && cmd.runnable()) {
        if (cmd.args) cmd.args(cmd, args);
        cmd.run(cmd, args);
        return true;
    }
    Args positional = parseFlags(cmd, args);
    if (cmd.helpRequested() || !cmd.runnable()) return false;
    if (cmd.args) cmd.args(cmd, positional);
    cmd.run(cmd, positional);
    return true;
}

}  // namespace

void runCommandLine(Command& root, const Args& args) {
    FindResult found = find(root, args);
    Command& cmd = *found.command;
    if (!found.error) found.error = unknownSubCommand(cmd, found.args);
    if (found.error) {
        cmd.err() << "Error: " << shownMessage(cmd, *found.error) << "\n"
                  << "Run '" << cmd.commandPath() << " --help' for usage.\n";
        throw *found.error;
    }

    try {
        if (!runCommand(cmd, found.args)) cmd.out() << helpString(cmd);
    } catch (const Error& e) {
        cmd.err() << "Error: " << shownMessage(cmd, e) << "\n" << usageString(cmd) << "\n";
        throw;
    } catch (const std::exception& e) {
        Error error(e.what());
        cmd.err() << "Error: " << shownMessage(cmd, error) << "\n" << usageString(cmd) << "\n";
        throw error;
    }
}

}  // namespace veltrane::cli
