#pragma once
// The Markdown manual of a command tree: one page per documented command.
#include <ctime>
#include <string>
#include <string_view>

#include "cli/command.hpp"

namespace veltrane::cli {

// Whether cmd gets a page in the manuals: it is available and has something to run below it.
bool isDocumented(const Command& cmd);

// Writes the pages of root and its documented descendants into dir (which must exist), children
// before their parent; date fills the footer ("14-Dec-2026"), generator names the tool there.
// Expects a tree completed by addHelpToTree, so that every page shows the -h/--help flag.
// Each page is written to a new file in dir and renamed over its name, so whatever stood there (a
// link, a pipe) is replaced, never followed or opened. Throws Error with the operating system's
// message ("open|write|rename <dir>/<page>: <reason>") on the first failure; pages already
// written stay.
void generateMarkdownTree(const Command& root, const std::string& dir, std::string_view generator,
                          std::string_view date);

// The day as the footer writes it, whatever the locale: "4-Jul-2026", "14-Dec-2026".
std::string footerDate(const std::tm& day);

}  // namespace veltrane::cli
