#pragma once
// A node of the command tree: its texts, what it runs, its argument rule, its flags and its
// children. The tree is built once per process and owned by the root.
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/flag.hpp"
#include "console/streams.hpp"

namespace veltrane::cli {

// What children that a command builds later will hold, as far as lists and suggestions care.
enum class LaterChildren {
    MayBeHidden,  // nothing visible and runnable for sure: the children are built to tell
    Runnable,     // at least one visible runnable child
};

class Command;
using Args = std::vector<std::string>;
// Runs the command with its positional arguments; failures are thrown as Error.
using RunFunc = std::function<void(Command&, const Args&)>;
// Checks the positional arguments; throws Error when they do not fit.
using ArgsRule = std::function<void(const Command&, const Args&)>;
// Adds a command's children to it.
using ChildrenBuilder = std::function<void(Command&)>;

class Command {
public:
    Command(std::string use, std::string shortText, std::string longText = {});
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    std::string use;                  // the name, then optional argument words: "use [profile]"
    std::string shortText;            // one line for command lists
    std::string longText;             // the top of the command's help, when set
    RunFunc run;                      // none: a group that shows its help
    ArgsRule args;                    // none: positional arguments are not checked
    bool hidden = false;              // left out of help, suggestions and the manual
    bool disableFlagParsing = false;  // every argument is positional; no flag, --help included, is read
    std::vector<std::string> aliases;

    // Flags of this command only.
    FlagSet& flags();
    const FlagSet& flags() const;
    // Flags that add puts in the command's own set when its flags are first looked at, for the
    // many commands that most runs pass over (the operations under api).
    void addFlagsLater(std::function<void(FlagSet&)> add);
    // Flags of this command that every descendant accepts too.
    FlagSet& persistentFlags() noexcept { return persistentFlags_; }
    const FlagSet& persistentFlags() const noexcept { return persistentFlags_; }

    Command& addCommand(std::unique_ptr<Command> child);
    // Children that build leaves for later: the first look at the children (commands(), findChild,
    // help, completion, the manual) runs build, and each child it adds gets its help flag when its
    // flags are first looked at.
    // For the large parts of the tree that most runs never reach. When build surely adds a visible
    // runnable child, say so with LaterChildren::Runnable: the command then counts as available (in
    // command lists and suggestions) without building its children.
    void addCommandsLater(ChildrenBuilder build, LaterChildren children = LaterChildren::MayBeHidden);
    const std::vector<std::unique_ptr<Command>>& commands() const;
    // Children ordered by name, as help and the manual list them.
    std::vector<const Command*> sortedCommands() const;
    Command* findChild(std::string_view nameOrAlias);
    const Command* findChild(std::string_view nameOrAlias) const;

    Command* parent() const noexcept { return parent_; }
    Command& root() noexcept;
    const Command& root() const noexcept;

    std::string_view name() const noexcept;
    // The names from the root down, joined by blanks.
    std::string commandPath() const;
    // The parent's path, the Use text and " [flags]".
    std::string useLine() const;

    bool runnable() const noexcept { return static_cast<bool>(run); }
    bool hasSubCommands() const { return !children_.empty() || !commands().empty(); }
    bool hasAvailableSubCommands() const;
    // Shown in command lists: not hidden, not the help command, and runnable or a group of
    // something available.
    bool isAvailableCommand() const;
    bool isHelpCommand() const noexcept { return isHelpCommand_; }
    void markAsHelpCommand() noexcept { isHelpCommand_ = true; }

    // Flag lookup as parsing sees it: own flags, own persistent flags, then the persistent
    // flags of the ancestors, nearest first. A name found earlier shadows later ones.
    Flag* findFlag(std::string_view name);
    const Flag* findFlag(std::string_view name) const;
    Flag* findShorthand(char shorthand);
    const Flag* findShorthand(char shorthand) const;
    // Own and own persistent flags, by name.
    std::vector<const Flag*> localFlags() const;
    // Persistent flags of the ancestors that no nearer flag of the same name shadows, by name.
    std::vector<const Flag*> inheritedFlags() const;

    // Gives the command its -h/--help flag unless it has one.
    void initDefaultHelpFlag();
    // The same for the command and every descendant built so far.
    void initDefaultHelpFlags();
    // Whether flag is the -h/--help flag that initDefaultHelpFlag gave the command.
    bool isDefaultHelpFlag(const Flag& flag) const noexcept;
    // True when the parsed flags asked for help.
    bool helpRequested() const;

    // Where results and help go, and where errors and usage go: the streams set on the root, which
    // must outlive the tree, or else the process's own.
    const console::Streams& streams() const noexcept;
    std::ostream& out() const noexcept { return streams().out(); }
    std::ostream& err() const noexcept { return streams().err(); }
    void setStreams(const console::Streams& streams) noexcept { streams_ = &streams; }

private:
    // Marks the command and its descendants built so far to get their help flags on first look.
    void oweHelpFlags() noexcept;
    // Adds the flags that are due, if any, before the flags are read: those of addFlagsLater,
    // then the help flag.
    void settleFlags() const;

    mutable std::vector<std::unique_ptr<Command>> children_;
    mutable ChildrenBuilder buildChildren_;
    bool laterChildrenRunnable_ = false;
    Command* parent_ = nullptr;
    FlagSet flags_;
    FlagSet persistentFlags_;
    std::function<void(FlagSet&)> addFlags_;
    bool helpFlagOwed_ = false;
    bool helpValue_ = false;
    bool isHelpCommand_ = false;
    const console::Streams* streams_ = nullptr;
};

ArgsRule exactArgs(int n);
ArgsRule minimumArgs(int n);

}  // namespace veltrane::cli
