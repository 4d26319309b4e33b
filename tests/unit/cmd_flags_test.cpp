// The flags and arguments of every leaf command on their own: each command is built with a run
// function that only keeps the options record its command line made, so nothing is sent, no token
// store is opened and no file is read.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <tuple>
#include <variant>

#include "cli/completion_scripts.hpp"
#include "cli/help_command.hpp"
#include "cli/run_command_line.hpp"
#include "cmd/api/api.hpp"
#include "cmd/api/operations.hpp"
#include "cmd/auth.hpp"
#include "cmd/commands.hpp"
#include "cmd/completion.hpp"
#include "cmd/config.hpp"
#include "cmd/docs.hpp"
#include "cmd/media.hpp"
#include "cmd/posts.hpp"
#include "cmd/sites.hpp"
#include "core/error.hpp"

// Field by field in failure messages, instead of bytes.
namespace veltrane::api {
// GoogleTest finds a PrintTo by the namespace of its argument, so this one has to stand in
// veltrane::api and those for the command records in veltrane::cmd. A field missing from the tuple
// could make two records differ while their printed forms look the same, so a new field in the
// record belongs here too.
static void PrintTo(const requestOptions& o, std::ostream* os) {
    *os << ::testing::PrintToString(std::make_tuple(o.Method, o.Path, o.PathParams, o.QueryPairs, o.HeaderPairs,
                                                    o.FormPairs, o.FieldPairs, o.FilePairs, o.JSONBody, o.JSONFile,
                                                    o.RequireAuth));
}
}  // namespace veltrane::api

namespace veltrane::cmd {
// Covers commands without flags, whose record is nothing but the positional arguments. The larger
// records derive from this one, which is why their printers can start with o.args.
static void PrintTo(const CommandOptions& o, std::ostream* os) { *os << ::testing::PrintToString(o.args); }
// Used through the paging field of the posts and media list records, whose printers pass it on to
// PrintToString.
static void PrintTo(const PageOptions& o, std::ostream* os) {
    *os << ::testing::PrintToString(std::make_tuple(o.page, o.size, o.search));
}
// Anything other than Get prints as Delete, so a further enumerator would need a branch of its
// own.
static void PrintTo(ItemRequest r, std::ostream* os) { *os << (r == ItemRequest::Get ? "Get" : "Delete"); }
// The get and delete commands of posts and media share this record. Collection and request are
// what tell them apart in a failure message.
static void PrintTo(const SiteItemOptions& o, std::ostream* os) {
    *os << ::testing::PrintToString(std::make_tuple(o.args, o.collection, o.request));
}
static void PrintTo(const PostsListOptions& o, std::ostream* os) {
    *os << ::testing::PrintToString(std::make_tuple(o.args, o.paging));
}
static void PrintTo(const PostsPayloadOptions& o, std::ostream* os) {
    *os << ::testing::PrintToString(std::make_tuple(o.args, o.file));
}
static void PrintTo(const MediaListOptions& o, std::ostream* os) {
    *os << ::testing::PrintToString(std::make_tuple(o.args, o.paging, o.folderID, o.includeSubfolders, o.fileType));
}
static void PrintTo(const MediaUploadOptions& o, std::ostream* os) {
    *os << ::testing::PrintToString(std::make_tuple(o.args, o.path, o.name, o.title, o.description, o.altText));
}
static void PrintTo(const AuthLoginOptions& o, std::ostream* os) {
    *os << ::testing::PrintToString(std::make_tuple(o.args, o.username, o.password));
}
static void PrintTo(const ConfigSetOptions& o, std::ostream* os) {
    *os << ::testing::PrintToString(std::make_tuple(o.args, o.profile, o.baseURL));
}
static void PrintTo(const ConfigGetOptions& o, std::ostream* os) {
    *os << ::testing::PrintToString(std::make_tuple(o.args, o.profile));
}
// The nested request is printed by the overload in veltrane::api above.
static void PrintTo(const APIRequestOptions& o, std::ostream* os) {
    *os << ::testing::PrintToString(std::make_tuple(o.args, o.request));
}
static void PrintTo(const APIEndpointsOptions& o, std::ostream* os) {
    *os << ::testing::PrintToString(std::make_tuple(o.args, o.filter));
}
static void PrintTo(const OperationOptions& o, std::ostream* os) {
    *os << ::testing::PrintToString(std::make_tuple(o.args, o.request));
}
// The root is a pointer and shows up as an address, so a mismatch here tells that the trees differ
// but not how.
static void PrintTo(const CompletionOptions& o, std::ostream* os) {
    *os << ::testing::PrintToString(std::make_tuple(o.args, o.root, o.generate));
}
static void PrintTo(const DocsGenerateOptions& o, std::ostream* os) {
    *os << ::testing::PrintToString(std::make_tuple(o.args, o.dir, o.root));
}
}  // namespace veltrane::cmd

namespace veltrane::testing {
namespace {

using namespace cmd;

// The command line was refused with this message; nothing ran.
struct Refused {
    // Compared in full, so the tables pin the exact wording that a user sees.
    std::string message;
    // The comparison of two variants needs an equality operator on every alternative, here and in
    // ShowedHelp.
    bool operator==(const Refused&) const = default;
};
void PrintTo(const Refused& r, std::ostream* os) { *os << "Refused " << ::testing::PrintToString(r.message); }

// The command printed its help, whose usage line is this, instead of running.
struct ShowedHelp {
    // The usage line is enough to identify the command whose help was shown, and it spares the
    // tables the full text.
    std::string usage;
    bool operator==(const ShowedHelp&) const = default;
};
void PrintTo(const ShowedHelp& h, std::ostream* os) { *os << "ShowedHelp " << ::testing::PrintToString(h.usage); }

// What a command line of a family came to: the record one of its run functions received, or why
// none ran.
template <class... Records>
using Outcome = std::variant<Records..., Refused, ShowedHelp>;

// What the run functions of the family whose outcomes are Received got last.
template <class Received>
std::optional<Received> received;

// Each command builder takes a run function for its own record type, and Options is deduced from
// that, so one template serves them all. The variant picks the alternative of exactly that type.
// In a family that also lists CommandOptions, a derived record missing from the list would still
// compile, but would be cut down to its base and lose its flags.
template <class Received, class Options>
void keep(const Options& options, app::Env&) {
    // Stores a copy, since the reference need not outlive the call. The variable exists once for
    // each Received type, so families with different outcomes do not overwrite each other.
    received<Received> = options;
}

// The line after "Usage:" in help, without its indent.
std::string usageLine(const std::string& help) {
    const std::string mark = "Usage:\n  ";
    // In "Usage:\n  veltrane list [flags]\n" the mark takes 9 characters and the next newline is
    // at 30, so 30 - 0 - 9 = 21 characters are returned: "veltrane list [flags]".
    const std::size_t start = help.find(mark);
    // Without a usage section the result is empty, which equals no usage line in the tables, so a
    // command that neither ran nor printed help fails its row.
    if (start == std::string::npos) return "";
    // If no newline follows, find gives npos and the computed length is larger than what is left,
    // which substr cuts to the end of the text.
    return help.substr(start + mark.size(), help.find('\n', start + mark.size()) - start - mark.size());
}

// Runs args on a tree of a bare root (no global flags) and the leaves that addLeaves puts under
// it. The tree is built afresh for every command line, as the program does, so that no value of
// an earlier one is left in a record.
template <class Received>
Received runLeaves(void (*addLeaves)(cli::Command&, app::Env&), const cli::Args& args) {
    std::ostringstream out, err;
    // Nothing to reach: no configuration, no token store, no transport.
    app::Env env{console::Streams(out, err), app::GlobalOptions{}, nullptr, nullptr, nullptr};
    // The root's name begins each expected usage line. It is the only parent here, so list shows
    // as "veltrane list" and not with its group in between.
    cli::Command root("veltrane", "The leaves of one family");
    addLeaves(root, env);
    // Comes after addLeaves so that the leaves are already in the tree and get their help flag as
    // well.
    cli::addHelpToTree(root);
    // Sends the help text to out, where the last line of this function looks for it.
    root.setStreams(env.streams);
    // The variable outlives each call. Without the reset, a row that shows help would return the
    // record left by the row before.
    received<Received>.reset();
    try {
        // A run function, if one is reached, has filled received by the time this returns.
        // Refusals arrive as Error; any other exception passes through and fails the test.
        cli::runCommandLine(root, args);
    } catch (const Error& e) {
        return Refused{e.message()};
    }
    // No error and no record is taken to mean that help was printed instead.
    if (received<Received>) return *received<Received>;
    return ShowedHelp{usageLine(out.str())};
}

// Builds the part that all command records share, so it serves both as a whole record and as the
// first initialiser of a derived one.
CommandOptions withArgs(cli::Args args) { return CommandOptions{std::move(args)}; }

// The tree that the completion scripts and the manual describe.
const cli::Command documented("documented", "The tree a script or the manual describes");

// An operation of the manifest's shape, with a method that no command starts from otherwise.
constexpr manifest::BuiltInOperation kDeletePost{.group = "blog",
                                                 .command = "delete-post",
                                                 .method = "DELETE",
                                                 .path = "/{site}/posts/{id}",
                                                 .operationID = "deletePost",
                                                 .summary = "Delete one post"};

TEST(CommandFlags, Posts) {
    using Received = Outcome<PostsListOptions, PostsPayloadOptions, SiteItemOptions>;
    // The leaves hang directly under one root, so a family can only be tested together while its
    // command names differ.
    auto addLeaves = [](cli::Command& root, app::Env& env) {
        root.addCommand(newPostsListCmd(env, keep<Received>));
        root.addCommand(newPostsGetCmd(env, keep<Received>));
        root.addCommand(newPostsCreateCmd(env, keep<Received>));
        root.addCommand(newPostsUpdateCmd(env, keep<Received>));
        root.addCommand(newPostsDeleteCmd(env, keep<Received>));
    };
    // Without flags the paging is page 1, size 20 and no search. A repeated flag keeps its last
    // value, so --page=-2 followed by --page 4 gives 4, and a size of 0 is accepted because
    // parsing checks no range. After -- the text -5 is an id rather than a flag. Flags may stand
    // before or after the arguments, as the update rows show.
    const struct {
        cli::Args args;
        Received expected;
    } cases[] = {
        {{"list"}, PostsListOptions{{}, {1, 20, ""}}},
        {{"list", "--page", "3", "--size=50", "--search", "a b&c", "extra"},
         PostsListOptions{withArgs({"extra"}), {3, 50, "a b&c"}}},
        {{"list", "--page=-2", "--size", "0", "--page", "4"}, PostsListOptions{{}, {4, 0, ""}}},
        {{"list", "--page", "two"},
         Refused{R"(invalid argument "two" for "--page" flag: strconv.ParseInt: parsing "two": invalid syntax)"}},
        {{"list", "--size"}, Refused{"flag needs an argument: --size"}},
        {{"list", "-h"}, ShowedHelp{"veltrane list [flags]"}},
        {{"get", "a/b"}, SiteItemOptions{withArgs({"a/b"}), "posts", ItemRequest::Get}},
        {{"get"}, Refused{"accepts 1 arg(s), received 0"}},
        {{"get", "-h=yes"},
         Refused{R"(invalid argument "yes" for "-h, --help" flag: strconv.ParseBool: parsing "yes": invalid syntax)"}},
        {{"create"}, PostsPayloadOptions{{}, ""}},
        {{"create", "--file=a.json", "--file", "post.json"}, PostsPayloadOptions{{}, "post.json"}},
        {{"create", "--file"}, Refused{"flag needs an argument: --file"}},
        {{"create", "-f", "post.json"}, Refused{"unknown shorthand flag: 'f' in -f"}},
        {{"update", "--file", "post.json", "5"}, PostsPayloadOptions{withArgs({"5"}), "post.json"}},
        {{"update", "5", "6", "--file", "post.json"}, Refused{"accepts 1 arg(s), received 2"}},
        {{"update", "--help"}, ShowedHelp{"veltrane update [post-id] [flags]"}},
        {{"delete", "--", "-5"}, SiteItemOptions{withArgs({"-5"}), "posts", ItemRequest::Delete}},
        {{"delete", "5", "--page", "1"}, Refused{"unknown flag: --page"}},
    };
    for (const auto& c : cases) {
        // The printed arguments identify the failing row, as all rows share this line.
        EXPECT_EQ(runLeaves<Received>(addLeaves, c.args), c.expected) << ::testing::PrintToString(c.args);
    }
}

TEST(CommandFlags, Media) {
    using Received = Outcome<MediaListOptions, MediaUploadOptions, SiteItemOptions>;
    // Get and delete yield the same record type as their counterparts in posts, so the rows below
    // also check that the collection is media.
    auto addLeaves = [](cli::Command& root, app::Env& env) {
        root.addCommand(newMediaListCmd(env, keep<Received>));
        root.addCommand(newMediaGetCmd(env, keep<Received>));
        root.addCommand(newMediaUploadCmd(env, keep<Received>));
        root.addCommand(newMediaDeleteCmd(env, keep<Received>));
    };
    // A bare --include-subfolders means true, and a later =false takes it back. An upload without
    // --path still reaches its run function with an empty path: parsing does not insist on it. The
    // same holds for --name=, which sets an empty name.
    const struct {
        cli::Args args;
        Received expected;
    } cases[] = {
        {{"list"}, MediaListOptions{{}, {1, 20, ""}, "", false, ""}},
        {{"list", "--page", "2", "--size", "5", "--search", "cat", "--folder-id", "f1", "--include-subfolders",
          "--file-type", "image"},
         MediaListOptions{{}, {2, 5, "cat"}, "f1", true, "image"}},
        {{"list", "--include-subfolders", "--include-subfolders=false", "--folder-id=a", "--folder-id=b"},
         MediaListOptions{{}, {1, 20, ""}, "b", false, ""}},
        {{"list", "--include-subfolders=maybe"},
         Refused{R"(invalid argument "maybe" for "--include-subfolders" flag: strconv.ParseBool: parsing "maybe": )"
                 "invalid syntax"}},
        {{"list", "--file-type"}, Refused{"flag needs an argument: --file-type"}},
        {{"get", "m1"}, SiteItemOptions{withArgs({"m1"}), "media", ItemRequest::Get}},
        {{"upload"}, MediaUploadOptions{{}, "", "", "", "", ""}},
        {{"upload", "--path", "cat.png", "--name", "Cat", "--title", "T", "--description", "D", "--alt-text", "A",
          "extra"},
         MediaUploadOptions{withArgs({"extra"}), "cat.png", "Cat", "T", "D", "A"}},
        {{"upload", "--name=", "--path", "a.png", "--path", "b.png"}, MediaUploadOptions{{}, "b.png", "", "", "", ""}},
        {{"upload", "-p", "cat.png"}, Refused{"unknown shorthand flag: 'p' in -p"}},
        {{"upload", "-h"}, ShowedHelp{"veltrane upload [flags]"}},
        {{"delete", "m1"}, SiteItemOptions{withArgs({"m1"}), "media", ItemRequest::Delete}},
        {{"delete"}, Refused{"accepts 1 arg(s), received 0"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runLeaves<Received>(addLeaves, c.args), c.expected) << ::testing::PrintToString(c.args);
    }
}

// sites, and the leaves directly under the root: none has flags of its own.
TEST(CommandFlags, SitesVersionAndDoctor) {
    using Received = Outcome<CommandOptions>;
    // These leaves all hand over a plain CommandOptions, so an outcome shows which arguments
    // arrived but not which leaf received them.
    auto addLeaves = [](cli::Command& root, app::Env& env) {
        root.addCommand(newSitesListCmd(env, keep<Received>));
        root.addCommand(newSitesGetCmd(env, keep<Received>));
        root.addCommand(newVersionCmd(env, keep<Received>));
        root.addCommand(newDoctorCmd(env, keep<Received>));
    };
    // List, version and doctor are expected to run without arguments, while get wants exactly one.
    // The --output row is refused because the bare root has no global flags, so nothing but a
    // leaf's own flags is known here.
    const struct {
        cli::Args args;
        Received expected;
    } cases[] = {
        {{"list"}, CommandOptions{}},
        {{"list", "a", "b"}, withArgs({"a", "b"})},
        {{"get", "s1"}, withArgs({"s1"})},
        {{"get"}, Refused{"accepts 1 arg(s), received 0"}},
        {{"get", "-h"}, ShowedHelp{"veltrane get [site-identifier] [flags]"}},
        {{"version", "extra"}, withArgs({"extra"})},
        {{"version", "--output=json"}, Refused{"unknown flag: --output"}},
        {{"doctor"}, CommandOptions{}},
        {{"doctor", "-x"}, Refused{"unknown shorthand flag: 'x' in -x"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runLeaves<Received>(addLeaves, c.args), c.expected) << ::testing::PrintToString(c.args);
    }
}

TEST(CommandFlags, Auth) {
    using Received = Outcome<AuthLoginOptions, CommandOptions>;
    // Login has a record of its own, while logout and whoami share the plain one, since they take
    // no flags besides help.
    auto addLeaves = [](cli::Command& root, app::Env& env) {
        root.addCommand(newAuthLoginCmd(env, keep<Received>));
        root.addCommand(newAuthLogoutCmd(env, keep<Received>));
        root.addCommand(newAuthWhoamiCmd(env, keep<Received>));
    };
    // Neither user name nor password is required at this stage: a missing one arrives as an empty
    // string, and what to do about it is left to the run function. Flags belong to a single leaf,
    // so whoami refuses --username although login next to it knows it.
    const struct {
        cli::Args args;
        Received expected;
    } cases[] = {
        {{"login"}, AuthLoginOptions{{}, "", ""}},
        {{"login", "--username", "ann", "--password=s3cret"}, AuthLoginOptions{{}, "ann", "s3cret"}},
        {{"login", "--password", "a", "--password", "b", "extra"}, AuthLoginOptions{withArgs({"extra"}), "", "b"}},
        {{"login", "--username"}, Refused{"flag needs an argument: --username"}},
        {{"login", "-u", "ann"}, Refused{"unknown shorthand flag: 'u' in -u"}},
        {{"logout"}, CommandOptions{}},
        {{"whoami", "extra"}, withArgs({"extra"})},
        {{"whoami", "--username", "ann"}, Refused{"unknown flag: --username"}},
        {{"whoami", "-h"}, ShowedHelp{"veltrane whoami [flags]"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runLeaves<Received>(addLeaves, c.args), c.expected) << ::testing::PrintToString(c.args);
    }
}

TEST(CommandFlags, Config) {
    using Received = Outcome<ConfigSetOptions, ConfigGetOptions, CommandOptions>;
    // The root here defines no --profile, so the rows that use it prove that set and get declare
    // the flag themselves.
    auto addLeaves = [](cli::Command& root, app::Env& env) {
        root.addCommand(newConfigSetCmd(env, keep<Received>));
        root.addCommand(newConfigGetCmd(env, keep<Received>));
        root.addCommand(newConfigListCmd(env, keep<Received>));
        root.addCommand(newConfigUseCmd(env, keep<Received>));
    };
    // An omitted flag arrives as an empty string, so --base-url on its own leaves the profile
    // empty instead of filling in a default. The profile for use is a positional argument, and
    // exactly one is accepted.
    const struct {
        cli::Args args;
        Received expected;
    } cases[] = {
        {{"set"}, ConfigSetOptions{{}, "", ""}},
        {{"set", "--profile", "prod", "--base-url", "https://cms.example/api"},
         ConfigSetOptions{{}, "prod", "https://cms.example/api"}},
        {{"set", "--base-url=https://a", "--base-url", "https://b"}, ConfigSetOptions{{}, "", "https://b"}},
        {{"set", "--profile"}, Refused{"flag needs an argument: --profile"}},
        {{"get"}, ConfigGetOptions{{}, ""}},
        {{"get", "--profile", "dev", "extra"}, ConfigGetOptions{withArgs({"extra"}), "dev"}},
        {{"get", "--base-url", "https://a"}, Refused{"unknown flag: --base-url"}},
        {{"list"}, CommandOptions{}},
        {{"use", "prod"}, withArgs({"prod"})},
        {{"use", "a", "b"}, Refused{"accepts 1 arg(s), received 2"}},
        {{"use", "-h"}, ShowedHelp{"veltrane use [profile] [flags]"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runLeaves<Received>(addLeaves, c.args), c.expected) << ::testing::PrintToString(c.args);
    }
}

// api request and endpoints, groups, and a command made from the manifest.
TEST(CommandFlags, API) {
    using Received = Outcome<APIRequestOptions, APIEndpointsOptions, OperationOptions, CommandOptions>;
    // The operation command is built from kDeletePost, which gives it its name, its method and its
    // path.
    auto addLeaves = [](cli::Command& root, app::Env& env) {
        root.addCommand(newAPIRequestCmd(env, keep<Received>));
        root.addCommand(newAPIEndpointsCmd(env, keep<Received>));
        root.addCommand(newAPIGroupsCmd(env, keep<Received>));
        root.addCommand(newOperationCmd(env, kDeletePost, keep<Received>));
    };
    // api request's record before any flag, and with every flag given.
    api::requestOptions request;
    // GET and required authentication are the defaults that the command sets. The remaining fields
    // stay as the record initialises them.
    request.Method = "GET";
    request.RequireAuth = true;
    // RequireAuth is not set here because the matching command line passes --auth=false.
    api::requestOptions everyRequestFlag;
    // Stays in lower case: the record holds the method as typed, and it is upper-cased only when
    // the request is made.
    everyRequestFlag.Method = "post";
    everyRequestFlag.Path = "/posts";
    // Each --query adds one entry in the order given, and a comma does not split it: --query=a=1,2
    // stays the single pair a=1,2.
    everyRequestFlag.QueryPairs = {"a=1,2", "b=3"};
    everyRequestFlag.HeaderPairs = {"X-A=1"};
    everyRequestFlag.FormPairs = {"f=1"};
    everyRequestFlag.FieldPairs = {"k=v"};
    // Only the first equals sign of --file=doc=a.txt separates the flag from its value, so the
    // pair keeps its own.
    everyRequestFlag.FilePairs = {"doc=a.txt"};
    everyRequestFlag.JSONBody = "{}";
    everyRequestFlag.JSONFile = "p.json";
    // The operation's, likewise; its path is the row's template, which no flag changes.
    api::requestOptions operation = request;
    // The default method comes from the manifest row rather than from the GET of api request, and
    // --method may still replace it, as the next record expects.
    operation.Method = "DELETE";
    operation.Path = "/{site}/posts/{id}";
    // Copied once all request flags are filled in, so the operation is held to the same values for
    // the flags that both commands share. A field added to everyRequestFlag later than this line
    // would not be carried over.
    api::requestOptions everyOperationFlag = everyRequestFlag;
    everyOperationFlag.Method = "get";
    everyOperationFlag.Path = operation.Path;
    // Only the operation command has --path-param, since only its path is a template. The table
    // checks that api request refuses the flag.
    everyOperationFlag.PathParams = {"site=blog", "id=5"};
    // Flag values with an equals sign and with a space are mixed on purpose, and both forms must
    // give the same record. The boolean --auth accepts 0 as well as false, but not maybe. With
    // --filter given twice the last one counts, unlike the pair flags, which collect.
    const struct {
        cli::Args args;
        Received expected;
    } cases[] = {
        {{"request"}, APIRequestOptions{{}, request}},
        {{"request", "--method=post", "--path=/posts", "--query=a=1,2", "--query=b=3", "--header=X-A=1", "--form=f=1",
          "--field=k=v", "--file=doc=a.txt", "--json={}", "--json-file=p.json", "--auth=false", "extra"},
         APIRequestOptions{withArgs({"extra"}), everyRequestFlag}},
        {{"request", "--auth=maybe"},
         Refused{R"(invalid argument "maybe" for "--auth" flag: strconv.ParseBool: parsing "maybe": invalid syntax)"}},
        {{"request", "--method"}, Refused{"flag needs an argument: --method"}},
        {{"request", "--path-param", "id=1"}, Refused{"unknown flag: --path-param"}},
        {{"endpoints"}, APIEndpointsOptions{{}, ""}},
        {{"endpoints", "--filter", "posts", "--filter=GET"}, APIEndpointsOptions{{}, "GET"}},
        {{"groups", "extra"}, withArgs({"extra"})},
        {{"delete-post"}, OperationOptions{{}, operation}},
        {{"delete-post", "--path-param", "site=blog", "--path-param=id=5", "--method", "get", "--query", "a=1,2",
          "--query=b=3", "--header=X-A=1", "--form=f=1", "--field=k=v", "--file=doc=a.txt", "--json={}",
          "--json-file=p.json", "--auth=0"},
         OperationOptions{{}, everyOperationFlag}},
        {{"delete-post", "--path", "/x"}, Refused{"unknown flag: --path"}},
        {{"delete-post", "-h"}, ShowedHelp{"veltrane delete-post [flags]"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runLeaves<Received>(addLeaves, c.args), c.expected) << ::testing::PrintToString(c.args);
    }
}

// The completion scripts and the manual: each command keeps the tree it describes.
TEST(CommandFlags, CompletionAndDocs) {
    using Received = Outcome<CompletionOptions, DocsGenerateOptions>;
    // One builder makes both shell commands, which differ in their name and in the script function
    // handed over. The documented tree is separate from the root being run, so a record that
    // pointed at the wrong tree would be noticed.
    auto addLeaves = [](cli::Command& root, app::Env& env) {
        root.addCommand(newShellCmd(env, documented, "bash", cli::bashCompletionScript, keep<Received>));
        root.addCommand(newShellCmd(env, documented, "zsh", cli::zshCompletionScript, keep<Received>));
        root.addCommand(newDocsGenerateCmd(env, documented, keep<Received>));
    };
    // The tree is compared by address, which works because documented lives as long as the
    // program. The -- itself is dropped and --words behind it becomes an argument. An explicit
    // --dir= replaces the default docs/cli with an empty string and does not fall back to it.
    const struct {
        cli::Args args;
        Received expected;
    } cases[] = {
        {{"bash"}, CompletionOptions{{}, &documented, cli::bashCompletionScript}},
        {{"zsh", "extra", "--", "--words"},
         CompletionOptions{withArgs({"extra", "--words"}), &documented, cli::zshCompletionScript}},
        {{"bash", "--words"}, Refused{"unknown flag: --words"}},
        {{"zsh", "-h"}, ShowedHelp{"veltrane zsh [flags]"}},
        {{"generate"}, DocsGenerateOptions{{}, "docs/cli", &documented}},
        {{"generate", "--dir", "out/md", "extra"}, DocsGenerateOptions{withArgs({"extra"}), "out/md", &documented}},
        {{"generate", "--dir", "a", "--dir="}, DocsGenerateOptions{{}, "", &documented}},
        {{"generate", "--dir"}, Refused{"flag needs an argument: --dir"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runLeaves<Received>(addLeaves, c.args), c.expected) << ::testing::PrintToString(c.args);
    }
}

}  // namespace
}  // namespace veltrane::testing
