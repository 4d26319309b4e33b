// The Markdown manual of a command tree: the pages the framework leaves out, and the footer's date.
#include "cli/markdown_docs.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <set>

#include "cli/complete_request.hpp"
#include "cmd/root.hpp"
#include "cmd_in_process.hpp"
#include "manual_pages.hpp"

namespace veltrane::testing {
namespace {

// The framework's part on its own, given the real tree with a hidden command and two groups that
// run nothing added to it.
TEST(DocsGenerate, LeavesOutHiddenCommandsAndGroupsThatRunNothing) {
    TempDir temp;
    InProcess veltrane;
    std::unique_ptr<cli::Command> root = cmd::newRootCmd(veltrane.env);
    root->addCommand(cli::newCompleteRequestCmd(false));
    auto topics = std::make_unique<cli::Command>("topics", "Nothing to run");
    topics->addCommand(std::make_unique<cli::Command>("empty", "Nothing either"));
    root->addCommand(std::move(topics));
    root->addCommand(std::make_unique<cli::Command>("bare", "A group without children"));

    cli::generateMarkdownTree(*root, temp.path(), "a generator", "1-Jan-2000");
    const std::map<std::string, std::string> pages = readDir(temp.path());
    EXPECT_EQ(namesOf(pages), pagesOfTheRealTree());
    for (const char* name :
         {"veltrane___complete.md", "veltrane_topics.md", "veltrane_topics_empty.md", "veltrane_bare.md"}) {
        EXPECT_EQ(pages.count(name), 0u) << name;
    }
    EXPECT_EQ(pages.at("veltrane.md"), kRootPage + footer("a generator", "1-Jan-2000"));
}

TEST(FooterDate, DayWithoutLeadingZeroEnglishMonthFullYear) {
    const struct {
        int day, month, year;
        std::string text;
    } cases[] = {
        {4, 7, 2026, "4-Jul-2026"},   {14, 12, 2026, "14-Dec-2026"}, {1, 1, 2000, "1-Jan-2000"},
        {29, 2, 2024, "29-Feb-2024"}, {30, 9, 1999, "30-Sep-1999"},
    };
    for (const auto& c : cases) {
        std::tm day{};
        day.tm_mday = c.day;
        day.tm_mon = c.month - 1;
        day.tm_year = c.year - 1900;
        EXPECT_EQ(cli::footerDate(day), c.text);
    }
}

}  // namespace
}  // namespace veltrane::testing
