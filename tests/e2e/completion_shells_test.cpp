// The completion scripts as users meet them: loaded into bash, zsh and fish the way each shell
// loads completions, in a home of their own with a veltrane link first on PATH, and asked with
// Tab in a terminal (fish answers on its own through `complete -C`). PowerShell is not packaged
// here; its script is read as text.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "process.hpp"
#include "shell_terminal.hpp"

namespace veltrane::testing {
namespace {

namespace fs = std::filesystem;

const std::string kCursor = ShellTerminal::kCursor;

// A user's machine: a home, a bin directory first on PATH with the program in it, and a working
// directory with a few files to complete flag values with. In the working directory bin/veltrane
// is the program too, for command lines that name it by path.
class UserHome {
public:
    UserHome() : home(dir.path() + "/home"), bin(dir.path() + "/bin"), work(dir.path() + "/work") {
        for (const std::string& d : {home, bin, work, work + "/docs", work + "/bin"}) fs::create_directories(d);
        writeFile(work + "/alpha.txt", "a\n");
        writeFile(work + "/beta.png", "b\n");
        fs::create_symlink(veltraneBinary(), bin + "/veltrane");
        fs::create_symlink(veltraneBinary(), work + "/bin/veltrane");
    }

    // The whole environment the shells get.
    std::map<std::string, std::string> env() const {
        return {{"HOME", home}, {"PATH", bin + ":/usr/bin:/bin"}, {"TERM", "xterm"}, {"LC_ALL", "C"}};
    }

    // The script as `veltrane completion <shell>` prints it.
    std::string script(const std::string& shell) const {
        ProcessResult r = runVeltrane({"completion", shell});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    }

    TempDir dir;
    std::string home, bin, work;
};

// Clears the line and the screen, types line and presses Tab (twice for a listing: bash lists on
// the second), then waits for the screen the user should see.
std::string afterTab(ShellTerminal& term, const std::string& line, int tabs, const std::string& expected) {
    term.press({"C-u", "C-l"});
    const std::string empty = "$ " + kCursor + "\n";
    if (term.waitForScreen(empty) != empty) return "no empty prompt:\n" + term.screen();
    term.type(line);
    const std::string typed = "$ " + line + kCursor + "\n";
    if (term.waitForScreen(typed) != typed) return "line not typed:\n" + term.screen();
    for (int i = 0; i < tabs; ++i) term.press({"Tab"});
    return term.waitForScreen(expected);
}

// Runs a command line in the shell and waits for the next prompt.
void runLine(ShellTerminal& term, const std::string& line) {
    term.press({"C-u", "C-l"});
    term.type(line);
    term.press({"Enter"});
    const std::string prompt = "$ " + line + "\n$ " + kCursor + "\n";
    ASSERT_EQ(term.waitForScreen(prompt), prompt);
}

// With veltrane gone from PATH, only the program typed by path can answer.
const std::string kPathWithoutVeltrane = "PATH=/usr/bin:/bin";

// Keys typed before the shell reads its terminal would be echoed as the terminal pleases: the
// first prompt comes first.
std::unique_ptr<ShellTerminal> awaitPrompt(std::unique_ptr<ShellTerminal> term) {
    const std::string prompt = "$ " + kCursor + "\n";
    EXPECT_EQ(term->waitForScreen(prompt), prompt) << "the shell did not start";
    return term;
}

// The cases every shell is asked; expected screens differ by shell.
struct Case {
    std::string line;
    int tabs;
    std::string screen;
};

// --- bash ----------------------------------------------------------------------------------------

std::unique_ptr<ShellTerminal> startBash(const UserHome& user, const std::string& rcLines) {
    writeFile(user.home + "/.bashrc", "source /usr/share/bash-completion/bash_completion\n" + rcLines + "PS1='$ '\n");
    writeFile(user.home + "/.inputrc", "set bell-style none\n");
    std::map<std::string, std::string> env = user.env();
    env["INPUTRC"] = user.home + "/.inputrc";
    return awaitPrompt(std::make_unique<ShellTerminal>(
        std::vector<std::string>{"bash", "--noprofile", "--rcfile", user.home + "/.bashrc", "-i"}, env, user.work,
        user.dir.path()));
}

const std::vector<Case> kBashCases = {
    {"veltrane po", 1, "$ veltrane posts " + kCursor + "\n"},
    {"veltrane posts list --s", 2,
     "$ veltrane posts list --s\n"
     "--search   --search=  --site     --site=    --size     --size=\n"
     "$ veltrane posts list --s" +
         kCursor + "\n"},
    {"veltrane media upload --path ", 2,
     "$ veltrane media upload --path\n"
     "alpha.txt  beta.png   bin/       docs/\n"
     "$ veltrane media upload --path " +
         kCursor + "\n"},
    {"veltrane help po", 1, "$ veltrane help posts " + kCursor + "\n"},
    {"veltrane api posts get-by-site-identifier-posts-b", 1,
     "$ veltrane api posts get-by-site-identifier-posts-by-post-id " + kCursor + "\n"},
};

// With veltrane off PATH, only the program typed as a path can answer, help's candidates included.
void expectCompletionOfTheProgramTypedAsAPath(ShellTerminal& term) {
    runLine(term, kPathWithoutVeltrane);
    for (const Case& c : std::vector<Case>{
             {"./bin/veltrane po", 1, "$ ./bin/veltrane posts " + kCursor + "\n"},
             {"./bin/veltrane help po", 1, "$ ./bin/veltrane help posts " + kCursor + "\n"},
         }) {
        EXPECT_EQ(afterTab(term, c.line, c.tabs, c.screen), c.screen) << c.line;
    }
}

TEST(CompletionBash, LoadedByBashCompletionFromTheUserDirectory) {
    UserHome user;
    const std::string dir = user.home + "/.local/share/bash-completion/completions";
    fs::create_directories(dir);
    writeFile(dir + "/veltrane", user.script("bash"));
    auto term = startBash(user, "");
    for (const Case& c : kBashCases) EXPECT_EQ(afterTab(*term, c.line, c.tabs, c.screen), c.screen) << c.line;

    expectCompletionOfTheProgramTypedAsAPath(*term);
}

// Tab runs nothing that the line holds: a command substitution in the program's word runs only if
// the user presses Enter. A leading "~" is the one thing expanded.
void expectNothingOnTheLineRuns(ShellTerminal& term, const UserHome& user) {
    for (const std::string line : {"$(touch made-by-tab)/veltrane help a", "`touch made-by-tab`/veltrane help a",
                                   "\"$(touch made-by-tab)\"/veltrane help a"}) {
        term.press({"C-u", "C-l"});
        term.type(line);
        term.press({"Tab", "Tab"});
        runLine(term, "true");  // the shell has done with the Tabs once it runs the next line
        EXPECT_FALSE(fs::exists(user.work + "/made-by-tab")) << line;
    }
    const std::string home = "~/../bin/veltrane help po";
    const std::string completed = "$ ~/../bin/veltrane help posts " + kCursor + "\n";
    EXPECT_EQ(afterTab(term, home, 1, completed), completed);
}

TEST(CompletionBash, SourcedFromTheProgram) {
    UserHome user;
    auto term = startBash(user, "source <(veltrane completion bash)\n");
    for (const Case& c : kBashCases) EXPECT_EQ(afterTab(*term, c.line, c.tabs, c.screen), c.screen) << c.line;
    expectNothingOnTheLineRuns(*term, user);
}

// --- zsh -----------------------------------------------------------------------------------------

std::unique_ptr<ShellTerminal> startZsh(const UserHome& user, const std::string& rcLines) {
    writeFile(user.home + "/.zshrc", "bindkey -e\n" + rcLines + "PS1='$ '\n");
    std::map<std::string, std::string> env = user.env();
    env["ZDOTDIR"] = user.home;
    return awaitPrompt(
        std::make_unique<ShellTerminal>(std::vector<std::string>{"zsh", "-i"}, env, user.work, user.dir.path()));
}

// With the file on $fpath, compinit only notes it: it is loaded by the first Tab, which must
// complete as well.
const std::string kZshAutoload = "fpath=(~/zfunc $fpath)\nautoload -U compinit && compinit -u -D\n";

const std::vector<Case> kZshCases = {
    {"veltrane po", 1, "$ veltrane posts " + kCursor + "\n"},
    {"veltrane posts list --s", 1,
     "$ veltrane posts list --s" + kCursor +
         "\n"
         "--search  -- Search term\n"
         "--site    -- Site identifier for site-scoped commands\n"
         "--size    -- Page size\n"},
    {"veltrane media upload --path ", 1,
     "$ veltrane media upload --path " + kCursor +
         "\n"
         "alpha.txt  beta.png   bin/       docs/\n"},
    {"veltrane help po", 1, "$ veltrane help posts " + kCursor + "\n"},
    {"veltrane api posts get-by-site-identifier-posts-b", 1,
     "$ veltrane api posts get-by-site-identifier-posts-by-post-id " + kCursor + "\n"},
};

TEST(CompletionZsh, AutoloadedFromFpathByCompinit) {
    UserHome user;
    fs::create_directories(user.home + "/zfunc");
    writeFile(user.home + "/zfunc/_veltrane", user.script("zsh"));
    auto term = startZsh(user, kZshAutoload);
    for (const Case& c : kZshCases) EXPECT_EQ(afterTab(*term, c.line, c.tabs, c.screen), c.screen) << c.line;

    expectCompletionOfTheProgramTypedAsAPath(*term);
}

TEST(CompletionZsh, SourcedAfterCompinit) {
    UserHome user;
    auto term = startZsh(user, "autoload -U compinit && compinit -u -D\nsource <(veltrane completion zsh)\n");
    for (const Case& c : kZshCases) EXPECT_EQ(afterTab(*term, c.line, c.tabs, c.screen), c.screen) << c.line;
    expectNothingOnTheLineRuns(*term, user);
}

// --- fish ----------------------------------------------------------------------------------------

// fish commands that print what fish offers for each line, each answer followed by "==".
std::string completeEach(const std::vector<std::string>& lines) {
    std::string commands;
    for (const std::string& line : lines) commands += "; complete -C '" + line + "'; echo ==";
    return commands;
}

// The output of fish running commands in the working directory.
std::string runFish(const UserHome& user, const std::vector<std::string>& options, const std::string& commands) {
    std::vector<std::string> args = {"-i"};
    for (const auto& [name, value] : user.env()) args.push_back(name + "=" + value);
    args.push_back("fish");
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"-c", "cd " + user.work + commands});
    ProcessResult r = runProgram("/usr/bin/env", args);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    return r.out;
}

const std::vector<std::string> kFishLines = {
    "veltrane po",
    "veltrane posts list --s",
    "veltrane media upload --path ",
    "veltrane help po",
    "veltrane api posts get-by-site-identifier-posts-b",
};

const std::string kFishAnswers =
    "posts\tManage posts\n==\n"
    "--search\tSearch term\n--site\tSite identifier for site-scoped commands\n--size\tPage size\n==\n"
    "alpha.txt\nbeta.png\nbin/\ndocs/\n==\n"
    "posts\tManage posts\n==\n"
    "get-by-site-identifier-posts-by-post-id\tGet Post\n==\n";

TEST(CompletionFish, LoadedFromTheCompletionsDirectory) {
    UserHome user;
    fs::create_directories(user.home + "/.config/fish/completions");
    writeFile(user.home + "/.config/fish/completions/veltrane.fish", user.script("fish"));
    // fish loads the file for a program it finds on PATH; once loaded, a path typed is asked too.
    EXPECT_EQ(runFish(user, {},
                      completeEach(kFishLines) + "; set PATH /usr/bin /bin" +
                          completeEach({"./bin/veltrane po", "./bin/veltrane help po"})),
              kFishAnswers + "posts\tManage posts\n==\nposts\tManage posts\n==\n");
}

TEST(CompletionFish, SourcedFromTheProgram) {
    UserHome user;
    EXPECT_EQ(runFish(user, {"--no-config"}, "; veltrane completion fish | source" + completeEach(kFishLines)),
              kFishAnswers);
}

// --- PowerShell, as text -------------------------------------------------------------------------

TEST(CompletionPowershell, RegistersForTheProgramAndObeysTheDirectives) {
    ProcessResult r = runVeltrane({"completion", "powershell"});
    ASSERT_EQ(r.exitCode, 0);
    const std::string& s = r.out;
    const auto has = [&s](const std::string& text) { return s.find(text) != std::string::npos; };
    EXPECT_TRUE(has("[scriptblock]${__veltraneCompleterBlock} = {"));
    EXPECT_TRUE(
        has("Register-ArgumentCompleter -Native -CommandName 'veltrane' -ScriptBlock ${__veltraneCompleterBlock}\n"));
    // The program as typed, asked with descriptions and without active help; nothing typed is
    // evaluated.
    EXPECT_TRUE(has("$Out = @(& $Program __complete @Arguments 2>$null)"));
    EXPECT_TRUE(has("$Words += $Element.Value"));
    EXPECT_FALSE(has("Invoke-Expression"));
    EXPECT_TRUE(has("${env:VELTRANE_ACTIVE_HELP} = 0"));
    EXPECT_TRUE(has("function __veltrane_debug {"));
    EXPECT_TRUE(has("$env:BASH_COMP_DEBUG_FILE"));
    // 2: no blank; 4 without candidates: one empty result; 8 and 16: no result; 32: no sorting.
    EXPECT_TRUE(has("if (($Directive -band 2) -ne 0) {\n        $Space = ''"));
    EXPECT_TRUE(
        has("if (($Directive -band 4) -ne 0) {\n            # A single empty result keeps PowerShell from "
            "completing paths.\n            return ''"));
    EXPECT_TRUE(has("if (($Directive -band 8) -ne 0 -or ($Directive -band 16) -ne 0) {\n        return\n"));
    EXPECT_TRUE(has("if (($Directive -band 32) -eq 0) {\n        $Values = @($Values | Sort-Object -Property Name)"));
    EXPECT_TRUE(has("'MenuComplete'"));
    EXPECT_TRUE(has("'Complete'"));
    EXPECT_FALSE(has("__completeNoDesc"));
}

// --- the command itself --------------------------------------------------------------------------

TEST(CompletionCommand, ExtraWordsAreIgnored) {
    for (const std::string shell : {"bash", "zsh", "fish", "powershell"}) {
        ProcessResult plain = runVeltrane({"completion", shell});
        ProcessResult extra = runVeltrane({"completion", shell, "extra", "words"});
        EXPECT_EQ(plain.exitCode, 0);
        EXPECT_EQ(extra.exitCode, 0);
        EXPECT_EQ(extra.out, plain.out) << shell;
        EXPECT_EQ(extra.err, "");
    }
}

TEST(CompletionCommand, AloneShowsItsHelp) {
    ProcessResult r = runVeltrane({"completion"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "Generate shell completion scripts\n"
              "\n"
              "Usage:\n"
              "  veltrane completion [command]\n"
              "\n"
              "Available Commands:\n"
              "  bash        Generate bash completion script\n"
              "  fish        Generate fish completion script\n"
              "  powershell  Generate powershell completion script\n"
              "  zsh         Generate zsh completion script\n"
              "\n"
              "Flags:\n"
              "  -h, --help   help for completion\n"
              "\n"
              "Global Flags:\n"
              "      --output string      Output format: table|json|yaml (default \"table\")\n"
              "      --profile string     Configuration profile name (default: current profile)\n"
              "      --site string        Site identifier for site-scoped commands\n"
              "      --timeout duration   Request timeout (e.g. 30s) (default 30s)\n"
              "      --verbose            Enable verbose output\n"
              "\n"
              "Use \"veltrane completion [command] --help\" for more information about a command.\n");
}

// The first lines of text.
std::string head(const std::string& text, int lines) {
    std::size_t end = 0;
    for (int i = 0; i < lines && end != std::string::npos; ++i) end = text.find('\n', end == 0 ? 0 : end + 1);
    return text.substr(0, end == std::string::npos ? end : end + 1);
}

// "veltrane" padded to 36 characters, then the editor's mode.
const std::string kModeEnd = "veltrane" + std::string(36 - 8, ' ') + " -*- shell-script -*-\n";

TEST(CompletionCommand, ScriptsNameTheirShellAndBashAsksTheProgramOnlyForHelp) {
    ProcessResult bash = runVeltrane({"completion", "bash"});
    EXPECT_EQ(head(bash.out, 1), "# bash completion for " + kModeEnd);
    EXPECT_EQ(head(runVeltrane({"completion", "zsh"}).out, 3),
              "#compdef veltrane\ncompdef _veltrane veltrane\n# zsh completion for " + kModeEnd);
    EXPECT_EQ(head(runVeltrane({"completion", "fish"}).out, 1), "# fish completion for " + kModeEnd);
    EXPECT_EQ(head(runVeltrane({"completion", "powershell"}).out, 1), "# powershell completion for " + kModeEnd);

    // bash asks the program only for help, without descriptions; the request command has no
    // function of its own.
    std::set<std::string> requests;
    const std::regex request(R"(__complete\w*)");
    for (std::sregex_iterator it(bash.out.begin(), bash.out.end(), request), end; it != end; ++it) {
        requests.insert(it->str());
    }
    EXPECT_EQ(requests, std::set<std::string>{"__completeNoDesc"});
    EXPECT_NE(bash.out.find("VELTRANE_ACTIVE_HELP=0 \"$program\" __completeNoDesc"), std::string::npos);
    for (const std::string function : {"_veltrane_root_command", "_veltrane_help", "_veltrane_completion_powershell",
                                       "_veltrane_api_posts_get-by-site-identifier-posts-by-post-id"}) {
        EXPECT_NE(bash.out.find("\n" + function + "()\n{\n"), std::string::npos) << function;
    }
    EXPECT_TRUE(bash.out.ends_with("    complete -o default -o nospace -F __start_veltrane veltrane\nfi\n"));
}

// The scripts are shell files with "@KEY@" placeholders and lines for shellcheck: the printed
// scripts have every placeholder filled in and none of those lines. In the bash script the command
// functions sit between the support functions and the dispatcher, a blank line either side.
TEST(CompletionCommand, ScriptsHaveTheirPlaceholdersFilledAndNoCheckerLines) {
    const std::regex placeholder("@[A-Z_]+@");
    for (const std::string shell : {"bash", "zsh", "fish", "powershell"}) {
        ProcessResult r = runVeltrane({"completion", shell});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_FALSE(std::regex_search(r.out, placeholder)) << shell;
        EXPECT_EQ(r.out.find("shellcheck"), std::string::npos) << shell;
    }
    const std::string bash = runVeltrane({"completion", "bash"}).out;
    EXPECT_NE(bash.find("${must_have_one_flag[*]}\" -- \"$cur\")\n}\n\n_veltrane_"), std::string::npos);
    EXPECT_NE(bash.find("    has_completion_function=\"\"\n}\n\n__start_veltrane()\n{\n"), std::string::npos);
}

}  // namespace
}  // namespace veltrane::testing
