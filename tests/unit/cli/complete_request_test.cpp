// The completion scripts' request command (__complete, __completeNoDesc) on the whole veltrane
// tree, run in-process through Execute; standard output and standard error compared whole.
#include <gtest/gtest.h>

#include "cmd_in_process.hpp"

namespace veltrane::testing {
namespace {

// A completion reports its directive twice: as a number on the last line of standard output and by
// name on standard error. ":0" goes with kDefault and ":4" with kNoFileComp.
const std::string kDefault = "Completion ended with directive: ShellCompDirectiveDefault\n";
const std::string kNoFileComp = "Completion ended with directive: ShellCompDirectiveNoFileComp\n";

// The whole standard error of a completion that failed: the message on a debug line, then the
// default directive. The cases pair it with ":0\n" on standard output, so a failure offers no
// candidates and leaves the word to the shell.
std::string failed(const std::string& message) { return "[Debug] [Error] " + message + "\n" + kDefault; }

// One request: the words given to veltrane, the request command's name included, and the exact
// text expected on each stream.
struct Case {
    cli::Args args;
    std::string out;
    std::string err;
};

// Every variable the request command reads, unset, so that the caller's shell cannot change
// the answers.
class CliComplete : public ::testing::Test {
    // These stand before veltrane because members are built in order of declaration, so the
    // variables are already unset when the program's environment is built. A test that needs one
    // of them set puts its own ScopedEnv on top.
    ScopedEnv descriptions_{"VELTRANE_COMPLETION_DESCRIPTIONS", std::nullopt};
    ScopedEnv descriptionsTwin_{"CLI_COMPLETION_DESCRIPTIONS", std::nullopt};
    ScopedEnv activeHelp_{"VELTRANE_ACTIVE_HELP", std::nullopt};
    ScopedEnv activeHelpTwin_{"CLI_ACTIVE_HELP", std::nullopt};
    ScopedEnv debugFile_{"BASH_COMP_DEBUG_FILE", std::nullopt};

protected:
    InProcess veltrane;

    // Runs the cases one after another on the same InProcess. r.error has to stay empty even where
    // the answer is a failure, because a completion that cannot be worked out is still an answer
    // and not a failed command. EXPECT lets the remaining cases run after a mismatch, and the
    // printed words tell which case it was.
    void expectAnswers(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            const InProcessResult r = veltrane.run(c.args);
            const std::string line = ::testing::PrintToString(c.args);
            EXPECT_EQ(r.error, std::nullopt) << line;
            EXPECT_EQ(r.out, c.out) << line;
            EXPECT_EQ(r.err, c.err) << line;
        }
    }

    // The root's candidates for an empty word; completion and docs are listed once they hold a
    // runnable command.
    std::string rootCandidates() {
        // A second tree, built from the same environment only to ask which commands are available;
        // the requests themselves go through veltrane.run.
        const std::unique_ptr<cli::Command> root = cmd::newRootCmd(veltrane.env);
        // The result of findChild is used unchecked, so the name must be that of a child the root
        // has, even if it is not available.
        const auto available = [&](std::string_view name) { return root->findChild(name)->isAvailableCommand(); };
        // The sum starts from a std::string because two string literals cannot be added. The lines
        // are in alphabetical order, which is the order the answer has to have.
        return std::string("api\tFull Veltrane API access\n") + "auth\tAuthentication commands\n" +
               (available("completion") ? "completion\tGenerate shell completion scripts\n" : "") +
               "config\tManage CLI configuration profiles\n" +
               (available("docs") ? "docs\tGenerate CLI documentation\n" : "") + "doctor\tValidate local CLI setup\n" +
               "help\tHelp about any command\n" + "media\tManage media items\n" + "posts\tManage posts\n" +
               "sites\tManage sites\n" + "version\tShow CLI version\n";
    }
};

// What "--" alone offers on the root: long forms only, in alphabetical order, without the
// directive line. The case for a single "-" reuses it from "--output" on, because there "-h" has
// to come between "--help" and the rest.
const std::string kRootFlags =
    "--help\thelp for veltrane\n"
    "--output\tOutput format: table|json|yaml\n"
    "--profile\tConfiguration profile name (default: current profile)\n"
    "--site\tSite identifier for site-scoped commands\n"
    "--timeout\tRequest timeout (e.g. 30s)\n"
    "--verbose\tEnable verbose output\n";

// Each expected answer is one candidate a line, its name and description parted by a tab, and then
// the directive. The last word of a request is the one being completed, and an empty last word
// means that nothing of it has been typed; the words before it are taken as already on the line.
TEST_F(CliComplete, CommandAndFlagCandidates) {
    // The place of a word decides how it is read. In "posts list --search --s" the last word is
    // the value of --search, so no flags are offered and the answer is ":0", while in "posts list
    // --search x --s" the value is already there and "--s" is a flag begun: --site and --size
    // match and --search is left out as used. Likewise "-h" as the last word is completed to
    // itself, but followed by an empty word it counts as a request for help and ends the
    // completion with ":4".
    expectAnswers({
        {{"__complete", "po"}, "posts\tManage posts\n:4\n", kNoFileComp},
        {{"__completeNoDesc", "po"}, "posts\n:4\n", kNoFileComp},
        {{"__complete", "posts", ""},
         "create\tCreate a post using JSON payload\n"
         "delete\tDelete a post\n"
         "get\tGet one post\n"
         "list\tList posts for a site\n"
         "update\tUpdate a post using JSON payload\n"
         ":4\n",
         kNoFileComp},
        // Inherited flags first, each set by name.
        {{"__complete", "posts", "list", "--s"},
         "--site\tSite identifier for site-scoped commands\n--search\tSearch term\n--size\tPage size\n:4\n",
         kNoFileComp},
        {{"__completeNoDesc", "posts", "list", "--s"}, "--site\n--search\n--size\n:4\n", kNoFileComp},
        // A flag already on the line is not offered again...
        {{"__complete", "posts", "list", "--search", "x", "--s"},
         "--site\tSite identifier for site-scoped commands\n--size\tPage size\n:4\n",
         kNoFileComp},
        {{"__complete", "api", "request", "--path", "/x", "--p"},
         "--profile\tConfiguration profile name (default: current profile)\n:4\n",
         kNoFileComp},
        // ...unless it may be repeated.
        {{"__complete", "api", "request", "--path", "/x", "--field", "a=1", "--f"},
         "--field\tMultipart field key=value (repeatable)\n"
         "--file\tMultipart file field=path (repeatable)\n"
         "--form\tForm-urlencoded key=value (repeatable)\n"
         ":4\n",
         kNoFileComp},
        // Short forms follow their long form; the word being completed is not on the line yet.
        {{"__complete", "-"},
         "--help\thelp for veltrane\n-h\thelp for veltrane\n" + kRootFlags.substr(kRootFlags.find("--output")) + ":4\n",
         kNoFileComp},
        {{"__complete", "--"}, kRootFlags + ":4\n", kNoFileComp},
        {{"__complete", "posts", "list", "-h"}, "-h\thelp for list\n:4\n", kNoFileComp},
        // A leaf has nothing to offer: the shell completes file names.
        {{"__complete", "posts", "get", ""}, ":0\n", kDefault},
        {{"__complete", "posts", "get", "1", ""}, ":0\n", kDefault},
        // Global flags do not stop sub-command names; a boolean takes no value word.
        {{"__complete", "--site", "x", "po"}, "posts\tManage posts\n:4\n", kNoFileComp},
        {{"__complete", "--verbose", "po"}, "posts\tManage posts\n:4\n", kNoFileComp},
        {{"__complete", "posts", "--output=json", "li"}, "list\tList posts for a site\n:4\n", kNoFileComp},
        // Flag values are left to the shell.
        {{"__complete", "posts", "list", "--page", ""}, ":0\n", kDefault},
        {{"__complete", "posts", "list", "--search", "-"}, ":0\n", kDefault},
        {{"__complete", "posts", "list", "--search", "--s"}, ":0\n", kDefault},
        {{"__complete", "--verbose", "--="}, ":4\n", kNoFileComp},
        {{"__complete", "posts", "list", "--output="}, ":0\n", kDefault},
        {{"__complete", "posts", "list", "--output=ya"}, ":0\n", kDefault},
        {{"__complete", "--output", ""}, ":0\n", kDefault},
        // After "--" every word is an argument.
        {{"__complete", "posts", "list", "--", "--s"}, ":0\n", kDefault},
        // Help asked for: nothing more to complete.
        {{"__complete", "posts", "list", "-h", ""}, ":4\n", kNoFileComp},
        {{"__complete", "posts", "--help", "li"}, ":4\n", kNoFileComp},
        {{"__complete", "--help", "po"}, ":4\n", kNoFileComp},
        // The help command completes the path typed after it.
        {{"__complete", "help", "po"}, "posts\tManage posts\n:4\n", kNoFileComp},
        {{"__complete", "help", "posts", "li"}, "list\tList posts for a site\n:4\n", kNoFileComp},
        {{"__complete", "help", "posts", "list", ""}, ":4\n", kNoFileComp},
        {{"__complete", "help", "bogus", ""}, ":4\n", kNoFileComp},
        {{"__complete", "help", "--h"}, "--help\thelp for help\n:4\n", kNoFileComp},
        // The generated operations, built when their group is reached.
        {{"__complete", "api", "po"}, "posts\tOpenAPI group command (9 operations)\n:4\n", kNoFileComp},
        {{"__complete", "api", "posts", ""},
         "delete-by-site-identifier-posts-by-post-id\tDelete Post\n"
         "get-by-site-identifier-posts\tList Posts\n"
         "get-by-site-identifier-posts-by-post-id\tGet Post\n"
         "patch-by-site-identifier-posts-by-post-id\tUpdate Post\n"
         "post-by-site-identifier-posts\tCreate Post\n"
         "post-by-site-identifier-posts-by-post-id-recrawl\tRecrawl Post\n"
         "post-by-site-identifier-posts-by-post-id-transform\tTransform Post\n"
         "post-by-site-identifier-posts-from-pdf\tCreate Post From Pdf\n"
         "post-by-site-identifier-posts-from-url\tCreate Post From Url\n"
         ":4\n",
         kNoFileComp},
        // The request command itself is hidden.
        {{"__complete", "__c"}, ":4\n", kNoFileComp},
    });
}

TEST_F(CliComplete, EmptyWordListsEveryAvailableCommand) {
    // The three requests share one list: an empty word after nothing, after help and after "--"
    // must give the same candidates, with help itself among them.
    const std::string candidates = rootCandidates();
    expectAnswers({
        {{"__complete", ""}, candidates + ":4\n", kNoFileComp},
        {{"__complete", "help", ""}, candidates + ":4\n", kNoFileComp},
        // "--" makes the words after it arguments, and none has been typed yet.
        {{"__complete", "--", ""}, candidates + ":4\n", kNoFileComp},
    });
}

// Where the bad word stands makes the difference. As the last word it usually just matches
// nothing, which gives ":4" and no error; before the last word it has to be understood first, so
// an unknown command, an unknown flag or a value that does not parse gives ":0" and an error line.
// A last word such as "--bogus=" fails too, since the '=' asks for the value of a flag that has to
// be looked up.
TEST_F(CliComplete, BadWordsGetAnAnswerAndNoUsage) {
    // Used in both places: as the last word it matches no command, and as an earlier word it has
    // to come back whole in the error message, not shortened.
    const std::string longWord(100000, 'p');
    expectAnswers({
        {{"__complete", "="}, ":4\n", kNoFileComp},
        {{"__complete", "--="}, ":4\n", kNoFileComp},
        {{"__complete", "po\xff\xfe"}, ":4\n", kNoFileComp},
        {{"__complete", longWord}, ":4\n", kNoFileComp},
        {{"__complete", "-", ""}, ":0\n", kDefault},
        {{"__complete", "bogus", ""}, ":0\n", failed("unable to find a command for arguments: [bogus]")},
        {{"__complete", "\xff", "x", ""}, ":0\n", failed("unable to find a command for arguments: [\xff x]")},
        {{"__complete", "--site", "s", longWord, ""},
         ":0\n",
         failed("unable to find a command for arguments: [--site s " + longWord + "]")},
        {{"__complete", "posts", "list", "--bogus", ""},
         ":0\n",
         failed("Error while parsing flags from args [--bogus]: unknown flag: --bogus")},
        {{"__complete", "posts", "list", "--page=x", ""},
         ":0\n",
         failed("Error while parsing flags from args [--page=x]: invalid argument \"x\" for \"--page\" flag: "
                "strconv.ParseInt: parsing \"x\": invalid syntax")},
        {{"__complete", "posts", "list", "--bogus="},
         ":0\n",
         failed("Subcommand 'list' does not support flag 'bogus'")},
        {{"__complete", "-="}, ":0\n", failed("Subcommand 'veltrane' does not support flag '-'")},
    });
}

// With no word after it the request command has nothing to complete. This is a failure of the
// command itself, so it shows in r.error, unlike the bad words above, and no directive is written
// to standard output.
TEST_F(CliComplete, NeedsTheWordBeingCompleted) {
    const InProcessResult r = veltrane.run({"__complete"});
    EXPECT_EQ(r.error, "requires at least 1 arg(s), only received 0");
    EXPECT_EQ(r.out, "");
}

// Descriptions are on unless something switches them off. The program's own variable is looked at
// first and its twin counts only when the first is unset or empty: "true" with a twin of "false"
// keeps them, "" with a twin of "false" drops them. A value that is no boolean, such as "maybe",
// leaves them on, and __completeNoDesc drops them whatever the variable says.
TEST_F(CliComplete, DescriptionsFollowTheEnvironment) {
    struct EnvCase {
        std::optional<std::string> program;  // VELTRANE_COMPLETION_DESCRIPTIONS
        std::optional<std::string> twin;     // CLI_COMPLETION_DESCRIPTIONS
        std::string requestName;
        std::string out;
    };
    const std::string with = "posts\tManage posts\n:4\n";
    const std::string without = "posts\n:4\n";
    const std::vector<EnvCase> cases = {
        {"false", std::nullopt, "__complete", without},      {"0", std::nullopt, "__complete", without},
        {"F", std::nullopt, "__complete", without},          {"true", std::nullopt, "__complete", with},
        {"maybe", std::nullopt, "__complete", with},         {"", "false", "__complete", without},
        {std::nullopt, "FALSE", "__complete", without},      {"true", "false", "__complete", with},
        {"true", std::nullopt, "__completeNoDesc", without},
    };
    // The two variables are set anew in each pass and belong to that pass alone, so no case sees
    // the values of the one before. Only the candidates differ between cases; the directive on
    // standard error is the same for all.
    for (const EnvCase& c : cases) {
        ScopedEnv program("VELTRANE_COMPLETION_DESCRIPTIONS", c.program);
        ScopedEnv twin("CLI_COMPLETION_DESCRIPTIONS", c.twin);
        const InProcessResult r = veltrane.run({c.requestName, "po"});
        EXPECT_EQ(r.out, c.out) << c.program.value_or("(unset)") << " " << c.twin.value_or("(unset)") << " "
                                << c.requestName;
        EXPECT_EQ(r.err, kNoFileComp);
    }
}

// Switching active help off through both variables must not touch ordinary candidates or their
// descriptions, so the answer equals the one given with the variables unset.
TEST_F(CliComplete, ActiveHelpSwitchedOffKeepsCandidates) {
    ScopedEnv activeHelp("VELTRANE_ACTIVE_HELP", "0");
    ScopedEnv twin("CLI_ACTIVE_HELP", "0");
    expectAnswers({{{"__complete", "po"}, "posts\tManage posts\n:4\n", kNoFileComp}});
}

TEST_F(CliComplete, ErrorsAreAppendedToTheDebugFile) {
    TempDir dir;
    const std::string path = dir.path() + "/debug.log";
    // Declared after dir, so it is destroyed first and the variable no longer names the file when
    // the directory goes.
    ScopedEnv debugFile("BASH_COMP_DEBUG_FILE", path);
    // The errors are still expected on standard error as well: the file gets a copy and does not
    // replace it. The request that succeeds stands between two failures to show that it adds
    // nothing.
    expectAnswers({
        {{"__complete", "bogus", ""}, ":0\n", failed("unable to find a command for arguments: [bogus]")},
        {{"__complete", "po"}, "posts\tManage posts\n:4\n", kNoFileComp},
        {{"__complete", "posts", "list", "--bogus="},
         ":0\n",
         failed("Subcommand 'list' does not support flag 'bogus'")},
    });
    // Two lines from three requests, in the order they ran: the second error follows the first
    // instead of overwriting it, and the directive lines are not written to the file.
    EXPECT_EQ(readFile(path),
              "[Debug] [Error] unable to find a command for arguments: [bogus]\n"
              "[Debug] [Error] Subcommand 'list' does not support flag 'bogus'\n");
}

}  // namespace
}  // namespace veltrane::testing
