#include "cli/find.hpp"

#include <numeric>

#include "cli/suggest.hpp"
#include "text/quote.hpp"

namespace veltrane::cli {
namespace {

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Whether a flag takes the following word as its value during the search. The search does not
// know the help flag: like an unknown flag it takes the next word, so "--help version" asks for
// the help of the command reached so far, not of version.
bool takesNextWord(const Command& cmd, const Flag* flag) {
    return flag == nullptr || cmd.isDefaultHelpFlag(*flag) || !flag->isBool();
}

// Whether arg is a flag written without "=" that takes the following word as its value.
bool takesNextWord(const Command& cmd, std::string_view arg) {
    if (arg.find('=') != std::string_view::npos) return false;
    if (startsWith(arg, "--")) return takesNextWord(cmd, cmd.findFlag(arg.substr(2)));
    if (arg.size() == 2 && arg[0] == '-') return takesNextWord(cmd, cmd.findShorthand(arg[1]));
    return false;
}

// The index of the first word of args that is neither a flag nor a flag value, up to "--".
std::optional<std::size_t> firstCommandWord(const Command& cmd, const Args& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") break;
        if (takesNextWord(cmd, arg)) {
            ++i;
            continue;
        }
        if (!arg.empty() && arg[0] != '-') return i;
    }
    return std::nullopt;
}

}  // namespace

std::optional<Error> unknownSubCommand(const Command& cmd, const Args& args) {
    if (cmd.runnable() || cmd.args || !cmd.hasSubCommands()) return std::nullopt;
    const std::optional<std::size_t> word = firstCommandWord(cmd, args);
    if (!word) return std::nullopt;
    const std::string& name = args[*word];
    return Error("unknown command " + text::quote(name) + " for " + text::quote(cmd.commandPath()) +
                 suggestionBlock(cmd, name));
}

FindResult find(Command& root, const Args& args) {
    Command* cmd = &root;
    Args rest = args;
    std::vector<std::size_t> positions(args.size());
    std::iota(positions.begin(), positions.end(), std::size_t{0});
    for (;;) {
        const std::optional<std::size_t> word = firstCommandWord(*cmd, rest);
        if (!word) break;
        Command* child = cmd->findChild(rest[*word]);
        if (child == nullptr) break;
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(*word));
        positions.erase(positions.begin() + static_cast<std::ptrdiff_t>(*word));
        cmd = child;
    }
    std::optional<Error> error;
    if (cmd->parent() == nullptr) error = unknownSubCommand(*cmd, rest);
    return FindResult{cmd, std::move(rest), std::move(positions), std::move(error)};
}

}  // namespace veltrane::cli
