/*
 * Builds help as plain text from a command and its flags. helpString puts the long or short
 * description in front of usageString, which adds its sections in a fixed order and hands the flag
 * lists to flagUsages. That function lays out two columns, taking the words for each flag from
 * describeFlag. Each optional section brings its own leading blank line, so a section without
 * content leaves no gap.
 */
#include "cli/help.hpp"

#include <algorithm>

#include "text/quote.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace veltrane::cli {
namespace {

constexpr std::size_t kMinNamePadding = 11;

// Names in command lists are padded to the longest name among all children, hidden ones
// included, but at least kMinNamePadding.
std::size_t namePadding(const Command& parent) {
    std::size_t longest = kMinNamePadding;
    for (const auto& child : parent.commands()) longest = std::max(longest, child->name().size());
    return longest;
}

// Pads s with blanks on the right: "help" at width 11 gets seven. A longer s is left whole, and
// the test also keeps the unsigned subtraction from wrapping around.
void appendPadded(std::string& out, std::string_view s, std::size_t width) {
    out.append(s);
    const std::size_t length = text::runeCount(s);
    if (length < width) out.append(width - length, ' ');
}

}  // namespace

FlagDescription describeFlag(const Flag& flag) {
    FlagDescription description{flag.isBool() ? std::string() : std::string(flag.typeName()), flag.usage};
    const std::size_t open = flag.usage.find('`');
    // The second search runs only if a first backquote was found. The usage "write to `path` now"
    // gives the value name "path" and the help "write to path now"; a single backquote stays in
    // the text as it is.
    const std::size_t close = open == std::string::npos ? open : flag.usage.find('`', open + 1);
    if (close != std::string::npos) {
        description.valueName = flag.usage.substr(open + 1, close - open - 1);
        description.help = flag.usage.substr(0, open) + description.valueName + flag.usage.substr(close + 1);
    }
    // Must follow the backquote step, which rebuilds the help from the usage and would drop a
    // default added earlier.
    if (!flag.defaultIsZero()) {
        // String defaults are quoted so that their ends can be seen; other types are shown as
        // stored.
        const bool isText = std::holds_alternative<std::string*>(flag.target);
        description.help.append(" (default ")
            .append(isText ? text::quote(flag.defaultText) : flag.defaultText)
            .append(")");
    }
    return description;
}

std::string flagUsages(const std::vector<const Flag*>& flags) {
    struct Line {
        std::string column;
        std::string help;
    };
    std::vector<Line> lines;
    std::size_t widest = 0;
    for (const Flag* flag : flags) {
        if (flag->hidden) continue;
        Line line;
        // Both prefixes take eight characters, so the long names line up with or without a letter.
        if (flag->shorthand != 0) {
            line.column.append("  -").append(1, flag->shorthand).append(", --").append(flag->name);
        } else {
            line.column.append("      --").append(flag->name);
        }
        FlagDescription description = describeFlag(*flag);
        if (!description.valueName.empty()) line.column.append(" ").append(description.valueName);
        line.help = std::move(description.help);
        widest = std::max(widest, line.column.size());
        lines.push_back(std::move(line));
    }

    // The column depends on the widest line, so all lines are collected before any is written. "
    // -h, --help" has 12 characters and "      --dir path" has 16, so help starts after 19 and the
    // first line gets seven blanks.
    const std::size_t helpColumn = widest + 3;
    std::string out;
    for (const Line& line : lines) {
        out.append(line.column).append(helpColumn - line.column.size(), ' ');
        // Line breaks inside a help text continue under the help column.
        std::size_t start = 0;
        // Each piece is copied with its line break and followed by blanks up to the help column;
        // the last piece is added after the loop.
        for (std::size_t nl; (nl = line.help.find('\n', start)) != std::string::npos; start = nl + 1) {
            out.append(line.help, start, nl + 1 - start).append(helpColumn, ' ');
        }
        out.append(line.help, start).append("\n");
    }
    return out;
}

std::string usageString(const Command& cmd, HelpFlagLine helpFlag) {
    std::string out = "Usage:";
    if (cmd.runnable()) out.append("\n  ").append(cmd.useLine());
    const bool hasAvailableSubCommands = cmd.hasAvailableSubCommands();
    if (hasAvailableSubCommands) out.append("\n  ").append(cmd.commandPath()).append(" [command]");

    if (!cmd.aliases.empty()) {
        out.append("\n\nAliases:\n  ").append(cmd.name());
        for (const std::string& alias : cmd.aliases) out.append(", ").append(alias);
    }

    if (hasAvailableSubCommands) {
        out.append("\n\nAvailable Commands:");
        const std::size_t padding = namePadding(cmd);
        for (const Command* child : cmd.sortedCommands()) {
            // The help command is listed even if isAvailableCommand is false for it.
            if (!child->isAvailableCommand() && !child->isHelpCommand()) continue;
            out.append("\n  ");
            appendPadded(out, child->name(), padding);
            out.append(" ").append(child->shortText);
        }
    }

    std::vector<const Flag*> local = cmd.localFlags();
    // Done before the visibility test, so the "Flags:" heading goes too when no other visible flag
    // is left.
    if (helpFlag == HelpFlagLine::Left) std::erase_if(local, [&](const Flag* f) { return cmd.isDefaultHelpFlag(*f); });
    if (anyVisible(local)) {
        // flagUsages ends with a line break; trimming it leaves exactly one blank line before the
        // next section.
        out.append("\n\nFlags:\n").append(text::trimRightSpace(flagUsages(local)));
    }
    const std::vector<const Flag*> inherited = cmd.inheritedFlags();
    if (anyVisible(inherited)) {
        out.append("\n\nGlobal Flags:\n").append(text::trimRightSpace(flagUsages(inherited)));
    }

    if (hasAvailableSubCommands) {
        out.append("\n\nUse \"")
            .append(cmd.commandPath())
            .append(" [command] --help\" for more information about a command.");
    }
    out.append("\n");
    return out;
}

std::string helpString(const Command& cmd) {
    std::string out;
    const std::string& header = cmd.longText.empty() ? cmd.shortText : cmd.longText;
    if (!header.empty()) out.append(text::trimRightSpace(header)).append("\n\n");
    // A command that neither runs nor has children gets its description alone.
    if (cmd.runnable() || cmd.hasSubCommands()) out.append(usageString(cmd));
    return out;
}

bool anyVisible(const std::vector<const Flag*>& flags) {
    return std::any_of(flags.begin(), flags.end(), [](const Flag* f) { return !f->hidden; });
}

}  // namespace veltrane::cli
