// Help, usage and flag tables of the framework, compared whole.
#include <gtest/gtest.h>

#include "cli/help.hpp"
#include "cli_test_tree.hpp"

namespace veltrane::cli::testing {
namespace {

// No arguments at all gives the root's help on standard output. The name column is 18 wide, the
// length of "ghost-of-christmas", which is not listed, plus one space: "fail" is followed by 15
// spaces. The flag table has a width of its own, set by "--timeout duration".
TEST(CliHelp, RootHelp) {
    TestTree tree;
    Outcome outcome = runTree(tree, {});
    // Names are padded to the longest child name, hidden ones included.
    EXPECT_EQ(outcome.out,
              "App does things.\n"
              "\n"
              "Usage:\n"
              "  app [command]\n"
              "\n"
              "Available Commands:\n"
              "  fail               Always fails\n"
              "  group              A group\n"
              "  help               Help about any command\n"
              "  later              Children built when reached\n"
              "  many               At least two\n"
              "  run                Run a thing\n"
              "\n"
              "Flags:\n"
              "  -h, --help               help for app\n"
              "  -l, --level int          Verbosity level\n"
              "      --name string        Who runs it\n"
              "      --timeout duration   Request timeout (default 30s)\n"
              "      --verbose            Talk more\n"
              "\n"
              "Use \"app [command] --help\" for more information about a command.\n");
}

// run has a --name of its own, so the root's --name ("Who runs it") must be gone from the global
// flags, while the root's other flags stay. The two tables are aligned separately: "--tag
// stringArray" sets the column in the first and "--timeout duration" in the second.
TEST(CliHelp, LeafHelpWithShadowedGlobalFlag) {
    TestTree tree;
    Outcome outcome = runTree(tree, {"run", "-h"});
    EXPECT_EQ(outcome.out,
              "Run a thing\n"
              "\n"
              "Usage:\n"
              "  app run [thing] [flags]\n"
              "\n"
              "Flags:\n"
              "  -c, --count times       How many times to run (default 1)\n"
              "  -h, --help              help for run\n"
              "      --name string       Name of the run\n"
              "  -q, --quiet             Say nothing\n"
              "      --tag stringArray   Tag to add (repeatable)\n"
              "\n"
              "Global Flags:\n"
              "  -l, --level int          Verbosity level\n"
              "      --timeout duration   Request timeout (default 30s)\n"
              "      --verbose            Talk more\n");
}

// The names here are short, so the column falls back to its least width of 11 plus one space, and
// "leaf" is followed by 8 spaces. The group does not redefine --name, so the root's is listed
// among the global flags, unlike in the help of run.
TEST(CliHelp, GroupHelpWithAliasesAndDefaultPadding) {
    TestTree tree;
    EXPECT_EQ(runTree(tree, {"group"}).out,
              "A group\n"
              "\n"
              "Usage:\n"
              "  app group [command]\n"
              "\n"
              "Available Commands:\n"
              "  leaf        A leaf\n"
              "\n"
              "Flags:\n"
              "  -h, --help   help for group\n"
              "\n"
              "Global Flags:\n"
              "  -l, --level int          Verbosity level\n"
              "      --name string        Who runs it\n"
              "      --timeout duration   Request timeout (default 30s)\n"
              "      --verbose            Talk more\n"
              "\n"
              "Use \"app group [command] --help\" for more information about a command.\n");
    // The aliases start with the command's own name and stand directly before the flags; the blank
    // lines in the searched text pin that place.
    EXPECT_NE(runTree(tree, {"many", "-h"}).out.find("\n\nAliases:\n  many, lots\n\nFlags:\n"), std::string::npos);
}

// One flag for each rule of the table. The back-quoted word in a usage text replaces the type name
// and loses its quotes, so --dir shows "directory". A string default is quoted and its inner
// quotes escaped, and 1500 ms prints as 1.5s. A line break in a usage text continues at the text's
// column. List items are quoted only when they need it: "b,c" for its comma and " d" for its
// leading space.
TEST(CliHelp, FlagTableDefaultsAndLayout) {
    std::string text;
    bool on;
    std::int64_t number;
    std::chrono::nanoseconds wait;
    StringArray list;
    FlagSet set;
    set.addString("dir", 0, &text, "docs/\"cli\"", "Output `directory` for files");
    set.addBool("on", 'o', &on, true, "Starts on");
    set.addInt("page", 0, &number, 1, "Page number");
    set.addDuration("wait", 'w', &wait, std::chrono::milliseconds(1500), "How long\nto wait");
    set.addStringArray("item", 0, &list, {"a", "b,c", " d"}, "Items");
    // addString returns a reference to the flag it added, so the flag can be hidden on the spot.
    // The expected table has no line for it.
    set.addString("secret", 0, &text, "", "Never shown").hidden = true;
    std::vector<const Flag*> flags;
    // The pointers are gathered once all flags are in the set, and in its order: the table keeps
    // the order of the add calls and does not sort by name.
    for (const Flag& f : set.all()) flags.push_back(&f);

    EXPECT_EQ(flagUsages(flags),
              "      --dir directory      Output directory for files (default \"docs/\\\"cli\\\"\")\n"
              "  -o, --on                 Starts on (default true)\n"
              "      --page int           Page number (default 1)\n"
              "  -w, --wait duration      How long\n"
              "                           to wait (default 1.5s)\n"
              "      --item stringArray   Items (default [a,\"b,c\",\" d\"])\n");
}

}  // namespace
}  // namespace veltrane::cli::testing
