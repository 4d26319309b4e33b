#include "cli/find.hpp"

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

// The words of args that are neither flags nor flag values, up to "--".
Args commandWords(const Command& cmd, const Args& args) {
    Args words;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") break;
        if (takesNextWord(cmd, arg)) {
            // A value flag as the last or next-to-last word ends the search.
            if (args.size() - i - 1 <= 1) break;
            ++i;
            continue;
        }
        if (!arg.empty() && arg[0] != '-') words.push_back(arg);
    }
    return words;
}

// args without the first occurrence of word outside flag values.
Args withoutWord(const Command& cmd, const Args& args, std::string_view word) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") break;
        if (takesNextWord(cmd, arg)) {
            ++i;
            continue;
        }
        if (!startsWith(arg, "-") && arg == word) {
            Args rest(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(i));
            rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            return rest;
        }
    }
    return args;
}

}  // namespace

std::optional<Error> unknownSubCommand(const Command& cmd, const Args& args) {
    if (cmd.runnable() || cmd.args || !cmd.hasSubCommands()) return std::nullopt;
    Args words = commandWords(cmd, args);
    if (words.empty()) return std::nullopt;
    return Error("unknown command " + text::quote(words[0]) + " for " + text::quote(cmd.commandPath()) +
                 suggestionBlock(cmd, words[0]));
}

FindResult find(Command& root, const Args& args) {
    Command* cmd = &root;
    Args rest = args;
    for (;;) {
        Args words = commandWords(*cmd, rest);
        if (words.empty()) break;
        Command* child = cmd->findChild(words[0]);
        if (child == nullptr) break;
        rest = withoutWord(*cmd, rest, words[0]);
        cmd = child;
    }
    std::optional<Error> error;
    if (cmd->parent() == nullptr) error = unknownSubCommand(*cmd, rest);
    return FindResult{cmd, std::move(rest), std::move(error)};
}

}  // namespace veltrane::cli
