// The manual pages of the real command tree in man(7) form, from the texts of the Markdown manual.
#include "cli/man_page.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "cmd/root.hpp"
#include "cmd_in_process.hpp"
#include "manual_pages.hpp"

namespace veltrane::testing {
namespace {

// Comparing the two sets of names whole catches both a manual page that has no man page and a man
// page that has no counterpart.
TEST(ManPages, OneForEveryPageOfTheManualFromTheSameTexts) {
    InProcess veltrane;
    const auto root = cmd::newRootCmd(veltrane.env);
    const std::vector<cli::ManPage> pages = cli::manPages(*root, {"2026-12-15", "veltrane 0.1.0", "Veltrane Manual"});
    std::set<std::string> names;
    for (const cli::ManPage& page : pages) names.insert(page.name);
    std::set<std::string> expected;
    // The loop takes a copy of each name because it edits it. A name of the form
    // veltrane_posts_list.md becomes veltrane-posts-list: underscores turn into dashes and the
    // last three characters, the suffix, are cut off.
    for (std::string name : pagesOfTheRealTree()) {
        std::replace(name.begin(), name.end(), '_', '-');
        expected.insert(name.substr(0, name.size() - 3));
    }
    EXPECT_EQ(names, expected);

    // A name that is not found gives an empty text, so a missing page shows up as a failed
    // comparison below.
    const auto page = [&](const std::string& name) {
        for (const cli::ManPage& p : pages) {
            if (p.name == name) return p.text;
        }
        return std::string();
    };
    // "\-" is a dash that prints as typed and "\:" a place where roff may break the line without
    // adding a hyphen. Flag names get only the first, so they are never split, while running text
    // such as "site-scoped" gets both.
    const std::string inherited =
        ".SH \"OPTIONS INHERITED FROM PARENT COMMANDS\"\n"
        ".TP\n\\fB\\-\\-output\\fR \\fIstring\\fR\nOutput format: table|json|yaml (default \\(dqtable\\(dq)\n"
        ".TP\n\\fB\\-\\-profile\\fR \\fIstring\\fR\nConfiguration profile name (default: current profile)\n"
        ".TP\n\\fB\\-\\-site\\fR \\fIstring\\fR\nSite identifier for site\\-\\:scoped commands\n"
        ".TP\n\\fB\\-\\-timeout\\fR \\fIduration\\fR\nRequest timeout (e.g. 30s) (default 30s)\n"
        ".TP\n\\fB\\-\\-verbose\\fR\nEnable verbose output\n";
    // The only page compared whole, so it also pins the order of the sections and the setup after
    // the title: .nh turns hyphenation off and .ad l aligns text to the left.
    EXPECT_EQ(page("veltrane-sites-get"),
              ".TH \"VELTRANE\\-SITES\\-GET\" \"1\" \"2026\\-12\\-15\" \"veltrane 0.1.0\" \"Veltrane Manual\"\n"
              ".nh\n.ad l\n"
              ".SH NAME\nveltrane\\-\\:sites\\-\\:get \\- Get one site by identifier\n"
              ".SH SYNOPSIS\n\\fBveltrane sites get\\fR [site\\-identifier] [flags]\n"
              ".SH DESCRIPTION\nGet one site by identifier\n"
              ".SH OPTIONS\n.TP\n\\fB\\-h\\fR, \\fB\\-\\-help\\fR\nhelp for get\n" +
                  inherited + ".SH \"SEE ALSO\"\n\\fBveltrane\\-\\:sites\\fR(1)\n");
    // A group: what it holds, and its children.
    const std::string posts = page("veltrane-posts");
    EXPECT_NE(posts.find(".SH SYNOPSIS\n\\fBveltrane posts\\fR [command]\n.SH DESCRIPTION\nManage posts\n"),
              std::string::npos)
        << posts;
    // The parent page comes first and the children follow. The searched text ends with a comma, so
    // it holds whatever other children come after create.
    EXPECT_NE(posts.find(".SH \"SEE ALSO\"\n\\fBveltrane\\fR(1),\n\\fBveltrane\\-\\:posts\\-\\:create\\fR(1),\n"),
              std::string::npos)
        << posts;
    // The root has no parent page and no inherited options.
    const std::string top = page("veltrane");
    EXPECT_NE(
        top.find(".SH DESCRIPTION\nCLI for Veltrane CMS API operations (auth, sites, posts, media).\n.SH OPTIONS\n"),
        std::string::npos)
        << top;
    EXPECT_EQ(top.find("INHERITED"), std::string::npos);
}

// What the program adds goes on the root's page alone, after the options and before SEE ALSO: its
// texts escaped as the tree's own, breakable after dashes and slashes but never inside a variable's
// name, and each term on a line of its own.
TEST(ManPages, TheProgramsSectionsGoOnTheRootPageBeforeSeeAlso) {
    InProcess veltrane;
    const auto root = cmd::newRootCmd(veltrane.env);
    // The flag after a section's title chooses the font of its terms: false gives bold (\fB) and
    // true italic (\fI). An entry may have several terms for one text, as the two paths under
    // FILES do.
    const std::vector<cli::ManSection> sections = {
        {"EXIT STATUS", false, {{{"0"}, "Success."}, {{"1"}, "Any failure.\n.The error says which."}}},
        {"FILES", true, {{{"~/.config/x-y/conf", "$DIR/'a_b'"}, "Read with \"-v\" from a_b/c."}}},
    };
    const std::vector<cli::ManPage> pages =
        cli::manPages(*root, {"2026-12-15", "veltrane 0.1.0", "Veltrane Manual"}, sections);
    // ASSERT ends the test here, since everything after it takes the first page to be the root's.
    ASSERT_EQ(pages.front().name, "veltrane");
    const std::string& top = pages.front().text;
    const std::string options = "\\fB\\-\\-verbose\\fR\nEnable verbose output\n";
    // The second term of an entry starts with .TQ, which puts it on its own line under the first.
    // The line break inside a text becomes .br, and the period that then begins a line is shielded
    // by "\&", as roff would otherwise read the line as a request. "a_b/c" may break after the
    // slash but not at the underscore.
    const std::string added =
        ".SH \"EXIT STATUS\"\n"
        ".TP\n\\fB0\\fR\nSuccess.\n"
        ".TP\n\\fB1\\fR\nAny failure.\n.br\n\\&.The error says which.\n"
        ".SH \"FILES\"\n"
        ".TP\n\\fI~/\\:.config/\\:x\\-y/\\:conf\\fR\n.TQ\n\\fI$DIR/\\:\\(aqa_b\\(aq\\fR\n"
        "Read with \\(dq\\-\\:v\\(dq from a_b/\\:c.\n"
        ".SH \"SEE ALSO\"\n\\fBveltrane\\-\\:api\\fR(1),\n";
    // Searching for the two texts joined proves that nothing stands between the last option, the
    // added sections and SEE ALSO.
    EXPECT_NE(top.find(options + added), std::string::npos) << top;
    // Starts at 1 because page 0 is the root's, the one page where the section belongs.
    for (std::size_t i = 1; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i].text.find("EXIT STATUS"), std::string::npos) << pages[i].name;
    }
}

// roffEscape alone adds no break points: "path-like" gets "\-" but no "\:", unlike the texts on a
// page. A period needs "\&" only at the start, where roff looks for a request; an apostrophe there
// would be read the same way, but its usual form "\(aq" already prevents that. A backslash becomes
// "\e", so "\fB" in a text prints as typed and does not change the font. Letters outside ASCII
// pass through unchanged, and an empty text stays empty.
TEST(ManPages, TextsReachRoffAsTheyAre) {
    const struct {
        std::string text;
        std::string roff;
    } cases[] = {
        {"plain words", "plain words"},
        {"--dir path-like", "\\-\\-dir path\\-like"},
        {R"(a "quoted" 'word' `here`)", R"(a \(dqquoted\(dq \(aqword\(aq \(gahere\(ga)"},
        {R"(back\slash \fB)", R"(back\eslash \efB)"},
        {".starts with a period", "\\&.starts with a period"},
        {"'starts with an apostrophe", "\\(aqstarts with an apostrophe"},
        {"caf\u00e9", "caf\u00e9"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(cli::roffEscape(c.text), c.roff) << c.text;
}

}  // namespace
}  // namespace veltrane::testing
