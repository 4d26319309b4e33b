/*
 * Adds the help command under the root and then has the root set up the default help flags. The
 * command comes first so that it is already in the tree when the flags are handed out. When run,
 * it looks up its arguments as a path from the root and prints the help of the command found.
 */
#include "cli/help_command.hpp"

#include <algorithm>
#include <ostream>

#include "cli/find.hpp"
#include "cli/help.hpp"
#include "text/quote.hpp"

namespace veltrane::cli {
namespace {

void addHelpCommand(Command& parent) {
    if (!parent.hasSubCommands()) return;
    const auto& children = parent.commands();
    // Lets the function be called again without adding a second help command.
    if (std::any_of(children.begin(), children.end(), [](const auto& c) { return c->isHelpCommand(); })) return;

    const std::string parentName(parent.name());
    auto help = std::make_unique<Command>("help [command]", "Help about any command",
                                          "Help provides help for any command in the application.\nSimply type " +
                                              parentName + " help [path to command] for full details.");
    help->markAsHelpCommand();
    help->run = [](Command& self, const Args& args) {
        Command& treeRoot = self.root();
        // The search starts at the root, so the arguments are a full path without the root's name.
        FindResult found = find(treeRoot, args);
        if (found.error) {
            // The root's usage as it stands when the root itself has not run: without its help flag.
            self.err() << "Unknown help topic " << text::quoteBackquotedList(args) << "\n"
                       << usageString(treeRoot, HelpFlagLine::Left);
            // An unknown topic is reported here and not thrown, so the caller sees a normal
            // return.
            return;
        }
        self.out() << helpString(*found.command);
    };
    parent.addCommand(std::move(help));
}

}  // namespace

void addHelpToTree(Command& root) {
    addHelpCommand(root);
    root.initDefaultHelpFlags();
}

}  // namespace veltrane::cli
