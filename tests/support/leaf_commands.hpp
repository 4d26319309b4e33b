#pragma once
// The leaf commands of a family on their own, for the tests of their flags and arguments: each
// command is built with a run function that only keeps the options record its command line made,
// so nothing is sent, no token store is opened and no file is read.
//
//     using Received = Outcome<PostsListOptions, SiteItemOptions>;
//     auto addLeaves = [](cli::Command& root, app::Env& env) {
//         root.addCommand(newPostsListCmd(env, keep<Received>));
//     };
//     const Received outcome = runLeaves<Received>(addLeaves, {"list", "--page", "3"});
#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <tuple>
#include <variant>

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
inline void PrintTo(const requestOptions& o, std::ostream* os) {
    *os << ::testing::PrintToString(std::make_tuple(o.Method, o.Path, o.PathParams, o.QueryPairs, o.HeaderPairs,
                                                    o.FormPairs, o.FieldPairs, o.FilePairs, o.JSONBody, o.JSONFile,
                                                    o.RequireAuth));
}
}  // namespace veltrane::api

namespace veltrane::cmd {
inline void PrintTo(const CommandOptions& o, std::ostream* os) { *os << ::testing::PrintToString(o.args); }
inline void PrintTo(const PageOptions& o, std::ostream* os) {
    *os << ::testing::PrintToString(std::make_tuple(o.page, o.size, o.search));
}
inline void PrintTo(ItemRequest r, std::ostream* os) { *os << (r == ItemRequest::Get ? "Get" : "Delete"); }
inline void PrintTo(const SiteItemOptions& o, std::ostream* os) {
    *os << ::testing::PrintToString(std::make_tuple(o.args, o.collection, o.request));
}
inline void PrintTo(const PostsListOptions& o, std::ostream* os) {
    *os << ::testing::PrintToString(std::make_tuple(o.args, o.paging));
}
inline void PrintTo(const PostsPayloadOptions& o, std::ostream* os) {
    *os << ::testing::PrintToString(std::make_tuple(o.args, o.file));
}
inline void PrintTo(const MediaListOptions& o, std::ostream* os) {
    *os << ::testing::PrintToString(std::make_tuple(o.args, o.paging, o.folderID, o.includeSubfolders, o.fileType));
}
inline void PrintTo(const MediaUploadOptions& o, std::ostream* os) {
    *os << ::testing::PrintToString(std::make_tuple(o.args, o.path, o.name, o.title, o.description, o.altText));
}
inline void PrintTo(const AuthLoginOptions& o, std::ostream* os) {
    *os << ::testing::PrintToString(std::make_tuple(o.args, o.username, o.password));
}
inline void PrintTo(const ConfigSetOptions& o, std::ostream* os) {
    *os << ::testing::PrintToString(std::make_tuple(o.args, o.profile, o.baseURL));
}
inline void PrintTo(const ConfigGetOptions& o, std::ostream* os) {
    *os << ::testing::PrintToString(std::make_tuple(o.args, o.profile));
}
inline void PrintTo(const APIRequestOptions& o, std::ostream* os) {
    *os << ::testing::PrintToString(std::make_tuple(o.args, o.request));
}
inline void PrintTo(const APIEndpointsOptions& o, std::ostream* os) {
    *os << ::testing::PrintToString(std::make_tuple(o.args, o.filter));
}
inline void PrintTo(const OperationOptions& o, std::ostream* os) {
    *os << ::testing::PrintToString(std::make_tuple(o.args, o.request));
}
inline void PrintTo(const CompletionOptions& o, std::ostream* os) {
    *os << ::testing::PrintToString(std::make_tuple(o.args, o.root, o.generate));
}
inline void PrintTo(const DocsGenerateOptions& o, std::ostream* os) {
    *os << ::testing::PrintToString(std::make_tuple(o.args, o.dir, o.root));
}
}  // namespace veltrane::cmd

namespace veltrane::testing {

// The command line was refused with this message; nothing ran.
struct Refused {
    std::string message;
    bool operator==(const Refused&) const = default;
};
inline void PrintTo(const Refused& r, std::ostream* os) { *os << "Refused " << ::testing::PrintToString(r.message); }

// The command printed its help, whose usage line is this, instead of running.
struct ShowedHelp {
    std::string usage;
    bool operator==(const ShowedHelp&) const = default;
};
inline void PrintTo(const ShowedHelp& h, std::ostream* os) {
    *os << "ShowedHelp " << ::testing::PrintToString(h.usage);
}

// What a command line of a family came to: the record one of its run functions received, or why
// none ran.
template <class... Records>
using Outcome = std::variant<Records..., Refused, ShowedHelp>;

// What the run functions of the family whose outcomes are Received got last.
template <class Received>
inline std::optional<Received> received;

template <class Received, class Options>
void keep(const Options& options, app::Env&) {
    received<Received> = options;
}

// The line after "Usage:" in help, without its indent.
inline std::string usageLine(const std::string& help) {
    const std::string mark = "Usage:\n  ";
    const std::size_t start = help.find(mark);
    if (start == std::string::npos) return "";
    return help.substr(start + mark.size(), help.find('\n', start + mark.size()) - start - mark.size());
}

// Runs args on a tree of a bare root (no global flags) and the leaves that addLeaves puts under
// it. The tree is built afresh for every command line, as the program does, so that no value of
// an earlier one is left in a record. argv, when given, stands for the process's argument strings.
template <class Received>
Received runLeaves(void (*addLeaves)(cli::Command&, app::Env&), const cli::Args& args,
                   std::span<char* const> argv = {}) {
    std::ostringstream out, err;
    // Nothing to reach: no configuration, no token store, no transport.
    app::Env env{console::Streams(out, err), app::GlobalOptions{}, nullptr, nullptr, nullptr};
    cli::Command root("veltrane", "The leaves of one family");
    addLeaves(root, env);
    cli::addHelpToTree(root);
    root.setStreams(env.streams);
    received<Received>.reset();
    try {
        cli::runCommandLine(root, args, argv);
    } catch (const Error& e) {
        return Refused{e.message()};
    }
    if (received<Received>) return *received<Received>;
    return ShowedHelp{usageLine(out.str())};
}

inline cmd::CommandOptions withArgs(cli::Args args) { return cmd::CommandOptions{std::move(args)}; }

}  // namespace veltrane::testing
