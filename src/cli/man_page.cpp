#include "cli/man_page.hpp"

#include <algorithm>

#include "cli/help.hpp"
#include "cli/markdown_docs.hpp"
#include "text/ascii.hpp"
#include "text/unicode.hpp"

namespace veltrane::cli {
namespace {

std::string pageName(const Command& cmd) {
    std::string name = cmd.commandPath();
    std::replace(name.begin(), name.end(), ' ', '-');
    return name;
}

// text with a place to break the line after each of the given characters: command names and
// the paths and identifiers in help texts can be wider than a terminal.
std::string breakableAfter(std::string_view text, std::string_view breakers) {
    std::string out;
    // Escapes first and adds the break marks afterwards, since roffEscape would turn their
    // backslashes into visible text. A dash is the last character of its escape, so "a-b" becomes
    // "a\-\:b" with the escape intact.
    for (const char c : roffEscape(text)) {
        out.push_back(c);
        if (breakers.find(c) != std::string_view::npos) out.append("\\:");
    }
    return out;
}

// A command's name or path, breakable after its dashes.
std::string nameText(std::string_view name) { return breakableAfter(name, "-"); }

// A line of running text, breakable after dashes, slashes and underscores.
std::string runningText(std::string_view line) { return breakableAfter(line, "-/_"); }

// Each line of text as running text, a blank line starting a new paragraph.
void appendParagraphs(std::string& page, std::string_view text) {
    // Starts as true because the section heading has already opened a paragraph.
    bool paragraphOpen = true;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        if (text::trimSpace(line).empty()) {
            paragraphOpen = false;
        } else {
            // A run of blank lines gives one .PP, and blank lines at the end give none, because
            // the request waits for the next line with text.
            if (!paragraphOpen) page.append(".PP\n");
            paragraphOpen = true;
            page.append(runningText(line)).append("\n");
        }
        start = end + 1;
    }
}

// text as running text breakable after the given characters, its line breaks kept.
void appendLines(std::string& page, std::string_view text, std::string_view breakers = "-/_") {
    for (std::size_t nl; (nl = text.find('\n')) != std::string_view::npos; text.remove_prefix(nl + 1)) {
        page.append(breakableAfter(text.substr(0, nl), breakers)).append("\n.br\n");
    }
    page.append(breakableAfter(text, breakers)).append("\n");
}

void appendFlags(std::string& page, std::string_view title, const std::vector<const Flag*>& flags) {
    if (!anyVisible(flags)) return;
    page.append(".SH ").append(title).append("\n");
    for (const Flag* flag : flags) {
        if (flag->hidden) continue;
        page.append(".TP\n");
        if (flag->shorthand != 0) page.append("\\fB\\-").append(1, flag->shorthand).append("\\fR, ");
        page.append("\\fB\\-\\-").append(roffEscape(flag->name)).append("\\fR");
        const FlagDescription description = describeFlag(*flag);
        if (!description.valueName.empty())
            page.append(" \\fI").append(roffEscape(description.valueName)).append("\\fR");
        page.append("\n");
        appendLines(page, description.help);
    }
}

void appendSection(std::string& page, const ManSection& section) {
    page.append(".SH \"").append(roffEscape(section.title)).append("\"\n");
    const std::string_view font = section.italicTerms ? "\\fI" : "\\fB";
    for (const ManEntry& entry : section.entries) {
        // Each term on a line of its own, so that a path breaks only where it is wider than the page.
        for (std::size_t i = 0; i < entry.terms.size(); ++i) {
            page.append(i == 0 ? ".TP\n" : ".TQ\n");
            page.append(font).append(breakableAfter(entry.terms[i], "/")).append("\\fR\n");
        }
        // The names of variables that these texts are full of stay whole.
        appendLines(page, entry.text, "-/");
    }
}

std::string renderPage(const Command& cmd, const ManHeader& header, const std::vector<ManSection>& sections) {
    const std::string title = text::upperASCII(pageName(cmd));
    std::string page;
    page.append(".TH \"").append(roffEscape(title)).append("\" \"1\" \"").append(roffEscape(header.date));
    page.append("\" \"").append(roffEscape(header.source)).append("\" \"").append(roffEscape(header.manual));
    page.append("\"\n.nh\n.ad l\n");

    page.append(".SH NAME\n").append(nameText(pageName(cmd))).append(" \\- ");
    page.append(roffEscape(cmd.shortText)).append("\n");

    page.append(".SH SYNOPSIS\n");
    if (cmd.runnable()) {
        const std::string line = cmd.useLine();
        const std::string path = cmd.commandPath();
        page.append("\\fB").append(nameText(path)).append("\\fR").append(roffEscape(line.substr(path.size())));
        page.append("\n");
    }
    if (cmd.hasAvailableSubCommands()) {
        if (cmd.runnable()) page.append(".br\n");
        page.append("\\fB").append(nameText(cmd.commandPath())).append("\\fR [command]\n");
    }

    page.append(".SH DESCRIPTION\n");
    appendParagraphs(page, cmd.longText.empty() ? cmd.shortText : cmd.longText);
    appendFlags(page, "OPTIONS", cmd.localFlags());
    appendFlags(page, "\"OPTIONS INHERITED FROM PARENT COMMANDS\"", cmd.inheritedFlags());
    for (const ManSection& section : sections) appendSection(page, section);

    std::vector<const Command*> related;
    if (cmd.parent() != nullptr) related.push_back(cmd.parent());
    for (const Command* child : cmd.sortedCommands()) {
        if (isDocumented(*child)) related.push_back(child);
    }
    if (!related.empty()) {
        page.append(".SH \"SEE ALSO\"\n");
        for (std::size_t i = 0; i < related.size(); ++i) {
            page.append("\\fB").append(nameText(pageName(*related[i]))).append("\\fR(1)");
            page.append(i + 1 < related.size() ? ",\n" : "\n");
        }
    }
    return page;
}

void addPages(std::vector<ManPage>& pages, const Command& cmd, const ManHeader& header,
              const std::vector<ManSection>& sections) {
    pages.push_back({pageName(cmd), renderPage(cmd, header, sections)});
    for (const Command* child : cmd.sortedCommands()) {
        if (isDocumented(*child)) addPages(pages, *child, header, {});
    }
}

}  // namespace

// Apply it once to raw text: a second pass would escape the backslashes of the first, turning "\-"
// into "\e\-". A leading period is guarded by a zero-width "\&", so ".netrc" becomes "\&.netrc".
std::string roffEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\\': out.append("\\e"); break;
            case '-': out.append("\\-"); break;
            case '\'': out.append("\\(aq"); break;
            case '`': out.append("\\(ga"); break;
            case '"': out.append("\\(dq"); break;
            default: out.push_back(c); break;
        }
    }
    // A period at the start of a line would be read as a request; an apostrophe is escaped above.
    if (!out.empty() && out[0] == '.') out.insert(0, "\\&");
    return out;
}

std::vector<ManPage> manPages(const Command& root, const ManHeader& header,
                              const std::vector<ManSection>& rootSections) {
    std::vector<ManPage> pages;
    addPages(pages, root, header, rootSections);
    return pages;
}

}  // namespace veltrane::cli
