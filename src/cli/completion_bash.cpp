// The bash script (src/cli/completion/completion.bash) spells out the whole tree: one function per
// command that fills in what that command offers, written here, and a dispatcher that walks the
// typed words through those functions. Only the help command asks the program (its candidates
// depend on the path typed after it).
#include <string>
#include <string_view>
#include <vector>

#include "cli/completion_scripts.hpp"

namespace veltrane::cli {
namespace {

// Makes word one literal bash word. Inside single quotes only the single quote itself is special,
// so it is written by closing the quotes, adding an escaped quote and opening them again: it's
// becomes 'it'\''s'. An empty word gives '', which still counts as one array element.
std::string shellQuote(std::string_view word) {
    std::string quoted = "'";
    for (char ch : word) {
        if (ch == '\'') {
            quoted += "'\\''";
        } else {
            quoted += ch;
        }
    }
    return quoted + "'";
}

// "_" plus the command path, blanks turned into "_" and ":" into "__": the dispatcher builds the
// same names from the words it walks.
std::string functionPath(const Command& cmd) {
    // The result has no leading "_"; appendCommandFunction puts it in front of the function name.
    // The dispatcher joins "_", last_command, "_" and the typed word with ":" doubled to "__", so
    // both sides must replace alike. For the path "app a:b" this returns "app_a__b", and the
    // dispatcher reaches "_app_a__b" from last_command "app" and the word "a:b".
    std::string path;
    for (char ch : cmd.commandPath()) {
        if (ch == ' ') {
            path += '_';
        } else if (ch == ':') {
            path += "__";
        } else {
            path += ch;
        }
    }
    return path;
}

// isAvailableCommand leaves the help command out, so it is let back in here. The same test picks
// the names in the commands array and the children that get a function; if the two differed, the
// dispatcher would accept a word, find no function for it and go on with the parent's settings.
bool listed(const Command& cmd) { return cmd.isAvailableCommand() || cmd.isHelpCommand(); }

// Writes an assignment, not an append, and does so for an empty list too: "flags=()" clears what
// the parent command's function left in the shared array.
void appendArray(std::string& out, std::string_view name, const std::vector<std::string>& words) {
    out += "    ";
    out += name;
    out += "=(";
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) out += ' ';
        out += shellQuote(words[i]);
    }
    out += ")\n";
}

// Collects the spellings of one flag. A flag "output" with shorthand o that takes a value adds
// --output=, --output and -o to flags, and --output and -o to twoWord. A boolean "force" without
// shorthand adds just --force to flags.
void appendFlag(const Flag& flag, bool localNonPersistent, std::vector<std::string>& flags,
                std::vector<std::string>& twoWord, std::vector<std::string>& localOnly) {
    const std::string longForm = "--" + flag.name;
    std::vector<std::string> forms;
    if (flag.isBool()) {
        forms.push_back(longForm);
    } else {
        forms.push_back(longForm + "=");
        forms.push_back(longForm);
        // Only the form without "=" goes here: __handle_flag skips the word after a listed flag,
        // and with "--name=value" the value is already in the same word.
        twoWord.push_back(longForm);
    }
    // A shorthand of 0 means the flag has no short form.
    if (flag.shorthand != 0) {
        const std::string shortForm = std::string("-") + flag.shorthand;
        forms.push_back(shortForm);
        if (!flag.isBool()) twoWord.push_back(shortForm);
    }
    flags.insert(flags.end(), forms.begin(), forms.end());
    // Setting one of these flags empties the commands array, so no sub-command is offered after
    // it. The script cuts the typed word at "=" before it compares, so "--output=x" matches
    // through the plain "--output" entry.
    if (localNonPersistent) localOnly.insert(localOnly.end(), forms.begin(), forms.end());
}

// Writes the function that describes one command. It sets every array afresh instead of relying on
// the parent's values, which is why inherited flags are listed again for each descendant. The
// root's function gets the suffix "_root_command" because the dispatcher calls it by that fixed
// name before it looks at any typed word.
void appendCommandFunction(std::string& out, const Command& cmd) {
    const std::string path = functionPath(cmd);
    out += cmd.parent() == nullptr ? "_" + path + "_root_command()\n{\n" : "_" + path + "()\n{\n";
    // Stored without the leading "_", since __handle_command adds one when it builds the name of
    // the next function.
    out += "    last_command=" + shellQuote(path) + "\n";

    std::vector<std::string> commands;
    // Pairs of alias and real name. Aliases are recognised while walking the line but are not
    // offered as candidates, because the reply is built from the commands array. An alias is
    // turned into the real name before the function name is formed, so functions exist under real
    // names alone.
    std::vector<std::pair<std::string, std::string>> aliases;
    for (const Command* child : cmd.sortedCommands()) {
        if (!listed(*child)) continue;
        commands.emplace_back(child->name());
        for (const std::string& alias : child->aliases) aliases.emplace_back(alias, child->name());
    }
    appendArray(out, "commands", commands);
    std::vector<std::string> aliasNames;
    aliasNames.reserve(aliases.size());
    for (const auto& [alias, name] : aliases) aliasNames.push_back(alias);
    appendArray(out, "command_aliases", aliasNames);
    // The guard is needed because bash rejects an "if" with an empty body. The version test
    // mirrors the one in __handle_word: associative arrays need bash 4. Entries of commands passed
    // earlier stay in aliashash, but they are not reached, since a word must first be found in
    // command_aliases, which each function replaces.
    if (!aliases.empty()) {
        out += "    if [[ ${BASH_VERSINFO[0]} -gt 3 ]]; then\n";
        for (const auto& [alias, name] : aliases) {
            out += "        aliashash[" + shellQuote(alias) + "]=" + shellQuote(name) + "\n";
        }
        out += "    fi\n";
    }

    std::vector<std::string> flags;
    std::vector<std::string> twoWord;
    std::vector<std::string> localOnly;
    for (const Flag* flag : cmd.localFlags()) {
        if (flag->hidden) continue;
        // localFlags mixes the command's own flags with its persistent ones. Comparing the
        // pointer, not just the name, tells which set this flag came from: only a flag held in the
        // own set ends the choice of sub-commands.
        appendFlag(*flag, cmd.flags().lookup(flag->name) == flag, flags, twoWord, localOnly);
    }
    for (const Flag* flag : cmd.inheritedFlags()) {
        if (flag->hidden) continue;
        // A persistent flag of an ancestor is valid on sub-commands too, so setting it must leave
        // them on offer. Flags shadowed by a nearer one of the same name are already left out by
        // inheritedFlags.
        appendFlag(*flag, false, flags, twoWord, localOnly);
    }
    appendArray(out, "flags", flags);
    appendArray(out, "two_word_flags", twoWord);
    appendArray(out, "local_nonpersistent_flags", localOnly);
    // The framework has neither required flags nor fixed lists of valid arguments.
    out += "    must_have_one_flag=()\n";
    out += "    must_have_one_noun=()\n";
    out += "    noun_aliases=()\n";
    // Any non-empty value makes __handle_reply ask the program. The empty string is written for
    // the other commands so that each function states its own choice. Words that start with "-"
    // are answered from the flags array before this is looked at, even after help.
    out += cmd.isHelpCommand() ? "    has_completion_function=1\n" : "    has_completion_function=\"\"\n";
    out += "}\n\n";
}

// Depth first, children before their parent.
void appendCommandFunctions(std::string& out, const Command& cmd) {
    // A child that is not listed is skipped with its whole subtree. Looking at the children also
    // builds those that addCommandsLater left for later, so writing the script costs far more than
    // an ordinary run. The order by name keeps the output the same from run to run.
    for (const Command* child : cmd.sortedCommands()) {
        if (listed(*child)) appendCommandFunctions(out, *child);
    }
    appendCommandFunction(out, cmd);
}

}  // namespace

// @NAME@ is the root's name, @ACTIVE_HELP@ the variable that switches the program's active help
// lines off, @FUNCNAME@ the root's path as the command functions' names spell it, and
// @COMMAND_FUNCTIONS@ the line those functions take, between the support functions and the
// dispatcher.
std::string bashCompletionScript(const Command& root) {
    const std::string name(root.name());
    const std::string padding = completion_text::modePadding(name);
    const std::string activeHelp = completion_text::envName(name, "ACTIVE_HELP");
    std::string functions;
    appendCommandFunctions(functions, root);
    // Each function ends in a blank line; the script's own line end follows the last one.
    functions.pop_back();
    return completion_text::fill(completion_text::bashFile, {{"NAME", name},
                                                             {"PADDING", padding},
                                                             {"ACTIVE_HELP", activeHelp},
                                                             {"FUNCNAME", functionPath(root)},
                                                             {"COMMAND_FUNCTIONS", functions}});
}

}  // namespace veltrane::cli
