#include "cli/complete_request.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cli/find.hpp"
#include "cli/parse.hpp"
#include "core/error.hpp"
#include "text/option_value.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace veltrane::cli {
namespace {

// The bit set that ends the answer; the scripts read it from the last line.
enum Directive : unsigned {
    kDirectiveDefault = 0,
    kDirectiveError = 1,
    kDirectiveNoSpace = 2,
    kDirectiveNoFileComp = 4,
    kDirectiveFilterFileExt = 8,
    kDirectiveFilterDirs = 16,
    kDirectiveKeepOrder = 32,
};

// Twins of the per-program variables that every program of this framework reads.
constexpr std::string_view kFrameworkEnvPrefix = "CLI";
constexpr std::string_view kDescriptionsSuffix = "COMPLETION_DESCRIPTIONS";
constexpr std::string_view kActiveHelpSuffix = "ACTIVE_HELP";
constexpr std::string_view kActiveHelpMarker = "_activeHelp_ ";

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

std::string directiveNames(unsigned directive) {
    static constexpr std::pair<unsigned, std::string_view> kNames[] = {
        {kDirectiveError, "ShellCompDirectiveError"},
        {kDirectiveNoSpace, "ShellCompDirectiveNoSpace"},
        {kDirectiveNoFileComp, "ShellCompDirectiveNoFileComp"},
        {kDirectiveFilterFileExt, "ShellCompDirectiveFilterFileExt"},
        {kDirectiveFilterDirs, "ShellCompDirectiveFilterDirs"},
        {kDirectiveKeepOrder, "ShellCompDirectiveKeepOrder"},
    };
    std::string names;
    for (const auto& [bit, name] : kNames) {
        if ((directive & bit) == 0) continue;
        if (!names.empty()) names += ", ";
        names += name;
    }
    return names.empty() ? "ShellCompDirectiveDefault" : names;
}

// A list of words as Go's %v prints it: "[a b c]".
std::string wordList(const Args& words) {
    std::string list = "[";
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) list.push_back(' ');
        list += words[i];
    }
    list.push_back(']');
    return list;
}

// "<NAME>_<SUFFIX>" upper-cased, every rune outside A-Z, 0-9 and "_" turned into one "_".
std::string envVarName(std::string_view name, std::string_view suffix) {
    std::string joined(name);
    joined.push_back('_');
    joined.append(suffix);
    std::string var;
    for (std::string_view rest = joined; !rest.empty();) {
        const text::DecodedRune d = text::decodeRune(rest);
        rest.remove_prefix(d.width);
        char32_t r = d.rune;
        if (r >= 'a' && r <= 'z') r -= 'a' - 'A';
        // The only runes outside ASCII whose upper case is an ASCII letter.
        if (r == U'\u0131') r = 'I';
        if (r == U'\u017F') r = 'S';
        const bool kept = (r >= 'A' && r <= 'Z') || (r >= '0' && r <= '9') || r == '_';
        var.push_back(kept ? static_cast<char>(r) : '_');
    }
    return var;
}

std::string_view env(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value != nullptr ? value : "";
}

// The program's variable, or the framework-wide one when the program's is empty.
std::string_view envConfig(const Command& cmd, std::string_view suffix) {
    std::string_view value = env(envVarName(cmd.root().name(), suffix));
    return value.empty() ? env(envVarName(kFrameworkEnvPrefix, suffix)) : value;
}

bool descriptionsWanted(const Command& cmd) {
    const std::string_view value = envConfig(cmd, kDescriptionsSuffix);
    if (value.empty()) return true;  // the usual case, without the cost of a parse failure
    try {
        return text::parseBool(value);
    } catch (const Error&) {
        return true;
    }
}

bool activeHelpDisabled(const Command& cmd) {
    return env(envVarName(kFrameworkEnvPrefix, kActiveHelpSuffix)) == "0" ||
           env(envVarName(cmd.root().name(), kActiveHelpSuffix)) == "0";
}

// Errors go where the scripts' own debug lines go too, so that they show up next to them.
void reportError(const Command& cmd, const std::string& message) {
    const std::string line = "[Debug] [Error] " + message + "\n";
    if (const char* path = std::getenv("BASH_COMP_DEBUG_FILE"); path != nullptr && *path != '\0') {
        const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) {
            [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
            ::close(fd);
        }
    }
    cmd.err() << line;
}

struct Completions {
    std::vector<std::string> candidates;  // "value\tdescription"
    unsigned directive = kDirectiveDefault;
    std::optional<std::string> error;
};

std::string candidate(std::string_view value, std::string_view description) {
    std::string c(value);
    c.push_back('\t');
    c.append(description);
    return c;
}

// A word that can only be a flag name: "--x..." or "-x...".
bool isFlagWord(std::string_view arg) {
    return (arg.size() >= 3 && startsWith(arg, "--")) || (arg.size() >= 2 && arg[0] == '-' && arg[1] != '-');
}

// A name of one letter is a short form, even after "--".
const Flag* lookupFlag(const Command& cmd, std::string_view name) {
    if (name.size() == 1) {
        const Flag* shorthand = cmd.findShorthand(name[0]);
        return shorthand != nullptr ? cmd.findFlag(shorthand->name) : nullptr;
    }
    return cmd.findFlag(name);
}

// Whether the word under the cursor is the value of a flag, either "--name=..." or after a
// "--name" word that takes a value.
struct FlagValueCheck {
    const Flag* flag = nullptr;  // the flag whose value is being typed
    Args args;                   // the words before the cursor, that flag's name word left out
    std::string toComplete;      // the word under the cursor, after any "="
    std::optional<std::string> unknownFlag;
};

FlagValueCheck checkFlagValue(const Command& cmd, const Args& args, const std::string& word) {
    FlagValueCheck check{nullptr, args, word, std::nullopt};
    if (cmd.disableFlagParsing) return check;

    std::string flagName;
    bool withEqual = false;
    if (const std::size_t eq = word.find('='); startsWith(word, "-") && eq != std::string::npos) {
        // "-abc=" sets c, the last letter.
        flagName = startsWith(word.substr(0, eq), "--") ? word.substr(2, eq - 2) : word.substr(eq - 1, 1);
        withEqual = !flagName.empty();
        if (withEqual) check.toComplete = word.substr(eq + 1);
    }
    // A value may start with "-" too: after "--search", "-x" is its value, not a flag name.
    if (flagName.empty() && !args.empty()) {
        const std::string& previous = args.back();
        if (isFlagWord(previous) && previous.find('=') == std::string::npos) {
            flagName = startsWith(previous, "--") ? previous.substr(2) : previous.substr(previous.size() - 1);
            // Its value is incomplete and must not be parsed.
            check.args.pop_back();
        }
    }
    // "--=" names no flag: the word is matched as typed (and matches no name).
    if (flagName.empty()) return check;

    const Flag* flag = lookupFlag(cmd, flagName);
    if (flag == nullptr) {
        return FlagValueCheck{nullptr, args, word,
                              "Subcommand '" + std::string(cmd.name()) + "' does not support flag '" + flagName + "'"};
    }
    if (!withEqual && flag->isBool()) {
        // A boolean takes no following word: the cursor stands at a positional argument.
        check.args = args;
        return check;
    }
    check.flag = flag;
    return check;
}

bool helpFlagSet(const Command& cmd) {
    const Flag* help = cmd.flags().lookup("help");
    return help != nullptr && cmd.isDefaultHelpFlag(*help) && help->changed;
}

void addFlagNames(std::vector<std::string>& out, const Flag& flag, std::string_view word) {
    if (flag.hidden) return;
    const std::string longForm = "--" + flag.name;
    if (startsWith(longForm, word)) out.push_back(candidate(longForm, flag.usage));
    if (flag.shorthand != 0) {
        const std::string shortForm{'-', flag.shorthand};
        if (startsWith(shortForm, word)) out.push_back(candidate(shortForm, flag.usage));
    }
}

// A flag already on the line is offered again only when it may be repeated.
void addUnsetFlagNames(std::vector<std::string>& out, const std::vector<const Flag*>& flags, std::string_view word) {
    for (const Flag* flag : flags) {
        if (!flag->changed || std::holds_alternative<StringArray*>(flag->target)) addFlagNames(out, *flag, word);
    }
}

bool localNonPersistentFlagSet(const Command& cmd) {
    for (const Flag& flag : cmd.flags().all()) {
        if (flag.changed && cmd.persistentFlags().lookup(flag.name) == nullptr) return true;
    }
    return false;
}

// The children of cmd a user can name there, starting with word; false when it has none at all.
bool addSubCommands(std::vector<std::string>& out, const Command& cmd, std::string_view word) {
    bool any = false;
    for (const Command* child : cmd.sortedCommands()) {
        if (!child->isAvailableCommand() && !child->isHelpCommand()) continue;
        any = true;
        if (startsWith(child->name(), word)) out.push_back(candidate(child->name(), child->shortText));
    }
    return any;
}

// After "help": the children of the path typed so far.
void addHelpTopics(Completions& result, Command& help, const Args& path, std::string_view word) {
    result.directive = kDirectiveNoFileComp;
    FindResult found = find(help.root(), path);
    if (found.error) return;
    addSubCommands(result.candidates, *found.command, word);
}

Completions complete(Command& request, const Args& words) {
    Completions result;
    const Args before(words.begin(), words.end() - 1);
    FindResult found = find(request.root(), before);
    if (found.error) {
        result.error = "unable to find a command for arguments: " + wordList(before);
        return result;
    }
    Command& cmd = *found.command;

    FlagValueCheck check = checkFlagValue(cmd, found.args, words.back());
    const std::string& toComplete = check.toComplete;

    Args positional = check.args;
    // After a "--" on the line every word is positional, so neither flag names nor flag values
    // are completed. The second "--" added here is left over as an argument only then.
    bool flagCompletion = true;
    if (!cmd.disableFlagParsing) {
        std::size_t withTerminator = 0;
        try {
            Args probe = check.args;
            probe.emplace_back("--");
            withTerminator = parseFlags(cmd, probe).size();
        } catch (const Error&) {
            // The parse below fails at the same word.
        }
        try {
            positional = parseFlags(cmd, check.args);
        } catch (const Error& e) {
            result.error = "Error while parsing flags from args " + wordList(check.args) + ": " + e.message();
            return result;
        }
        flagCompletion = withTerminator <= positional.size();
    }
    if (check.unknownFlag && flagCompletion) {
        result.error = std::move(check.unknownFlag);
        return result;
    }
    if (helpFlagSet(cmd)) {
        result.directive = kDirectiveNoFileComp;
        return result;
    }

    const Flag* valueFlag = flagCompletion ? check.flag : nullptr;
    if (check.flag == nullptr && flagCompletion && startsWith(toComplete, "-") &&
        toComplete.find('=') == std::string::npos) {
        addUnsetFlagNames(result.candidates, cmd.inheritedFlags(), toComplete);
        addUnsetFlagNames(result.candidates, cmd.localFlags(), toComplete);
        result.directive = kDirectiveNoFileComp;
        // A command that reads its own flags may still complete its arguments below.
        if (!cmd.disableFlagParsing) return result;
    } else if (check.flag == nullptr) {
        if (positional.empty() && !localNonPersistentFlagSet(cmd) &&
            addSubCommands(result.candidates, cmd, toComplete)) {
            result.directive = kDirectiveNoFileComp;
        }
    }
    // A flag value is left to the shell's file names; only help completes its arguments.
    if (valueFlag == nullptr && cmd.isHelpCommand()) addHelpTopics(result, cmd, positional, toComplete);
    return result;
}

// Trimmed of surrounding white space; most lines begin and end with a printable ASCII character
// and are returned as they are.
std::string_view trimmed(std::string_view line) {
    const auto plain = [](char c) { return c > ' ' && c < 0x7f; };
    if (!line.empty() && plain(line.front()) && plain(line.back())) return line;
    return text::trimSpace(line);
}

void writeCompletions(const Command& cmd, const Completions& result, bool withoutDescriptions) {
    const bool descriptions = !withoutDescriptions && descriptionsWanted(cmd);
    const bool activeHelp = !activeHelpDisabled(cmd);
    std::ostream& out = cmd.out();
    for (const std::string& c : result.candidates) {
        if (!activeHelp && startsWith(c, kActiveHelpMarker)) continue;
        std::string_view line = c;
        if (!descriptions) line = line.substr(0, line.find('\t'));
        // A second line would read as another candidate.
        line = line.substr(0, line.find('\n'));
        out << trimmed(line) << '\n';
    }
    out << ':' << result.directive << '\n';
    cmd.err() << "Completion ended with directive: " << directiveNames(result.directive) << '\n';
}

}  // namespace

std::unique_ptr<Command> newCompleteRequestCmd(bool withoutDescriptions) {
    auto cmd = std::make_unique<Command>(std::string(kCompleteRequestName) + " [command-line]",
                                         "Request shell completion choices for the specified command-line");
    cmd->aliases = {std::string(kCompleteRequestNoDescName)};
    cmd->hidden = true;
    cmd->disableFlagParsing = true;
    cmd->args = minimumArgs(1);
    cmd->run = [withoutDescriptions](Command& self, const Args& args) {
        Completions result;
        try {
            result = complete(self, args);
        } catch (const std::exception& e) {
            // A builder of later children failed: still answer, as an empty one.
            result = Completions{{}, kDirectiveDefault, e.what()};
        }
        if (result.error) reportError(self, *result.error);
        writeCompletions(self, result, withoutDescriptions);
    };
    return cmd;
}

}  // namespace veltrane::cli
