#pragma once
// Shell completion scripts for a command tree: bash spells the tree out; zsh, fish and PowerShell
// ask the program's hidden request command for the candidates at every Tab.
#include <cctype>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "cli/command.hpp"

namespace veltrane::cli {

std::string bashCompletionScript(const Command& root);
std::string zshCompletionScript(const Command& root);
std::string fishCompletionScript(const Command& root);
std::string powershellCompletionScript(const Command& root);

namespace completion_text {

// The scripts of src/cli/completion/, written into the program by the build
// (cmake/embed_completion_scripts.cmake), with their "@KEY@" placeholders for fill.
extern const std::string_view bashFile;
extern const std::string_view zshFile;
extern const std::string_view fishFile;
extern const std::string_view powershellFile;

// What @PADDING@ stands for: the blanks after the root's name in the comment line that every
// script carries so that editors open a saved script as shell code. They put its "-*- shell-script
// -*-" in one column for names of up to 36 characters.
inline std::string modePadding(std::string_view rootName) {
    return std::string(rootName.size() < 36 ? 36 - rootName.size() : 0, ' ');
}

// The environment variable the request command reads for suffix ("ACTIVE_HELP"): the root's name
// upper-cased, with everything but letters, digits and "_" turned into "_".
inline std::string envName(std::string_view rootName, std::string_view suffix) {
    std::string name = std::string(rootName) + "_" + std::string(suffix);
    for (char& ch : name) {
        const auto u = static_cast<unsigned char>(ch);
        if (std::isalpha(u) != 0 && u < 0x80) {
            ch = static_cast<char>(std::toupper(u));
        } else if (!(std::isdigit(u) != 0 && u < 0x80) && ch != '_') {
            ch = '_';
        }
    }
    return name;
}

// The root's name as fish and PowerShell identifiers take it.
inline std::string identifierName(std::string_view rootName) {
    std::string name(rootName);
    for (char& ch : name) {
        if (ch == '-' || ch == ':') ch = '_';
    }
    return name;
}

// The script text with every "@KEY@" replaced by its value; the script bodies are written once
// and filled in with the root's names.
inline std::string fill(std::string_view text,
                        std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
    std::string out;
    out.reserve(text.size() + 256);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t at = text.find('@', pos);
        if (at == std::string_view::npos) break;
        bool replaced = false;
        for (const auto& [key, value] : values) {
            if (text.compare(at + 1, key.size(), key) == 0 && at + 1 + key.size() < text.size() &&
                text[at + 1 + key.size()] == '@') {
                out.append(text, pos, at - pos);
                out.append(value);
                pos = at + key.size() + 2;
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            out.append(text, pos, at + 1 - pos);
            pos = at + 1;
        }
    }
    out.append(text, pos, std::string_view::npos);
    return out;
}

// A script that asks the program for candidates, as fish and PowerShell have it, with @NAME@,
// @PADDING@, @ID@ (the name as an identifier) and @ACTIVE_HELP@ filled in.
inline std::string dynamicScript(std::string_view rootName, std::string_view script) {
    const std::string padding = modePadding(rootName);
    const std::string id = identifierName(rootName);
    const std::string activeHelp = envName(rootName, "ACTIVE_HELP");
    return fill(script, {{"NAME", rootName}, {"PADDING", padding}, {"ID", id}, {"ACTIVE_HELP", activeHelp}});
}

}  // namespace completion_text

}  // namespace veltrane::cli
