#include "cli/run_command_line.hpp"

#include <cassert>
#include <cstring>
#include <new>
#include <ostream>

#include "cli/find.hpp"
#include "cli/help.hpp"
#include "cli/parse.hpp"
#include "core/error.hpp"

namespace veltrane::cli {
namespace {

// An error's message as the error stream shows it: it may hold text from anywhere.
std::string shownMessage(const Command& cmd, const Error& error) { return cmd.streams().shownOnErr(error.message()); }

// Overwrites each secret value parsing reports in argv, where positions places the arguments
// that find left; none without argv.
SecretValueReport wiperOf(std::span<char* const> argv, const std::vector<std::size_t>& positions) {
    if (argv.empty()) return {};
    return [argv, &positions](std::size_t arg, std::size_t offset) {
        char* value = argv[positions[arg]] + offset;
        std::memset(value, 'x', std::strlen(value));
    };
}

// Returns false when the command printed its help instead of running.
bool runCommand(Command& cmd, const Args& args, const SecretValueReport& reportSecret) {
    if (cmd.disableFlagParsing && cmd.runnable()) {
        if (cmd.args) cmd.args(cmd, args);
        cmd.run(cmd, args);
        return true;
    }
    Args positional = parseFlags(cmd, args, reportSecret);
    if (cmd.helpRequested() || !cmd.runnable()) return false;
    if (cmd.args) cmd.args(cmd, positional);
    cmd.run(cmd, positional);
    return true;
}

}  // namespace

void runCommandLine(Command& root, const Args& args, std::span<char* const> argv) {
    assert(argv.empty() || argv.size() == args.size());
    FindResult found = find(root, args);
    Command& cmd = *found.command;
    if (!found.error) found.error = unknownSubCommand(cmd, found.args);
    if (found.error) {
        cmd.err() << "Error: " << shownMessage(cmd, *found.error) << "\n"
                  << "Run '" << cmd.commandPath() << " --help' for usage.\n";
        throw *found.error;
    }

    try {
        if (!runCommand(cmd, found.args, wiperOf(argv, found.positions))) cmd.out() << helpString(cmd);
    } catch (const Error& e) {
        cmd.err() << "Error: " << shownMessage(cmd, e) << "\n" << usageString(cmd) << "\n";
        throw;
    } catch (const std::bad_alloc&) {
        throw;  // reported by the caller, without the usage, which would take memory
    } catch (const std::exception& e) {
        Error error(e.what());
        cmd.err() << "Error: " << shownMessage(cmd, error) << "\n" << usageString(cmd) << "\n";
        throw error;
    }
}

}  // namespace veltrane::cli
