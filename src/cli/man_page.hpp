#pragma once
// The manual pages of a command tree, section 1 in man(7) form: one page per command that the
// Markdown manual documents, from the same texts.
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.hpp"

namespace veltrane::cli {

// What the title line of every page carries.
struct ManHeader {
    std::string date;    // "2026-12-15"
    std::string source;  // "veltrane 0.1.0"
    std::string manual;  // "Veltrane Manual"
};

// A section that the program adds to the root's page, beyond those the command tree makes: a list
// of entries, each its terms (one a line) and what they mean. Line breaks in a meaning stay line
// breaks.
struct ManEntry {
    std::vector<std::string> terms;  // {"HTTP_PROXY", "http_proxy"}
    std::string text;
};

struct ManSection {
    std::string title;         // "EXIT STATUS"
    bool italicTerms = false;  // as man pages set file names; other terms are bold
    std::vector<ManEntry> entries;
};

struct ManPage {
    std::string name;  // the command path joined by "-": "veltrane-posts-list"
    std::string text;
};

// The pages of root and its documented descendants, each with the sections NAME, SYNOPSIS,
// DESCRIPTION, OPTIONS, OPTIONS INHERITED FROM PARENT COMMANDS (when there are any) and SEE
// ALSO; the root's page has rootSections, in their order, before SEE ALSO. Expects a tree
// completed by addHelpToTree.
std::vector<ManPage> manPages(const Command& root, const ManHeader& header,
                              const std::vector<ManSection>& rootSections = {});

// One line of text as roff reads it literally, in running text and in macro arguments: "-" as a
// minus sign, quotes and backslashes escaped, and a leading period made plain.
std::string roffEscape(std::string_view text);

}  // namespace veltrane::cli
