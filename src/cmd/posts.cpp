/*
 * Lists, fetches, creates, updates and deletes the posts of a site. Create and update take their
 * body from a JSON file: requiredPayload checks the flag and readJSONFile reads and checks the
 * file, both before send is called, so a bad file fails with no post request made. Get and delete
 * come from newSiteItemCmd, as they need only an item's ID.
 */
#include "cmd/posts.hpp"

#include "cmd/commands.hpp"
#include "cmd/service_call.hpp"
#include "core/error.hpp"
#include "core/read_file.hpp"
#include "json/read.hpp"
#include "text/quote.hpp"

namespace veltrane::cmd {

json::Document readJSONFile(const std::string& path) {
    std::string content;
    try {
        // Reading and parsing have separate try blocks, so that the message tells an unreadable
        // file from one with bad JSON.
        content = readWholeFile(path, json::kMaxTextBytes);
    } catch (const Error& e) {
        throw Error::wrap("read file " + text::quote(path), e);
    }
    // An optional, so that the document can be declared here and filled inside the try block.
    std::optional<json::Document> value;
    try {
        // content is moved into the parser and must not be used after this.
        value = json::read(std::move(content));
    } catch (const Error& e) {
        throw Error::wrap("unmarshal json payload", e);
    }
    const json::Kind kind = value->root().kind();
    // Only the root is checked: a file holding [1] or "text" is refused, while {} and null pass.
    if (kind != json::Kind::Object && kind != json::Kind::Null) {
        throw Error::wrap("unmarshal json payload", Error("the payload is not a JSON object"));
    }
    // *value is not a plain local name, so std::move is needed to move the document out of the
    // optional.
    return std::move(*value);
}

namespace {

// The payload of create and update, read before the deadline starts.
json::Document requiredPayload(const std::string& file) {
    // Checked here so that a forgotten flag gets its own message and not a failed read of an empty
    // path.
    if (file.empty()) throw Error("--file is required");
    return readJSONFile(file);
}

}  // namespace

void runPostsList(const PostsListOptions& options, app::Env& env) {
    SiteCall call(env);
    // The paging flags are the whole query; there are no filters as in the media list.
    const client::Query query = pageQuery(options.paging);
    call.send([&](client::APIClient& client, client::Deadline deadline) {
        return client.Get(deadline, call.path("posts"), query, true);
    });
}

void runPostsCreate(const PostsPayloadOptions& options, app::Env& env) {
    SiteCall call(env);
    // Kept in a local outside the function below, so that the document behind payload.root() is
    // alive for the whole call.
    const json::Document payload = requiredPayload(options.file);
    call.send([&](client::APIClient& client, client::Deadline deadline) {
        return client.Post(deadline, call.path("posts"), payload.root(), true);
    });
}

void runPostsUpdate(const PostsPayloadOptions& options, app::Env& env) {
    SiteCall call(env);
    const json::Document payload = requiredPayload(options.file);
    call.send([&](client::APIClient& client, client::Deadline deadline) {
        // The ID is appended directly, so the separator before it has to come from call.path.
        return client.Patch(deadline, call.path("posts") + options.args[0], payload.root(), true);
    });
}

std::unique_ptr<cli::Command> newPostsListCmd(app::Env& env, RunFunction<PostsListOptions> run) {
    auto [cmd, options] = newCommand<PostsListOptions>("list", "List posts for a site", env, run);
    bindPageFlags(cmd->flags(), options.paging);
    return std::move(cmd);
}

std::unique_ptr<cli::Command> newPostsGetCmd(app::Env& env, RunFunction<SiteItemOptions> run) {
    return newSiteItemCmd(env, "get [post-id]", "Get one post", "posts", ItemRequest::Get, run);
}

std::unique_ptr<cli::Command> newPostsCreateCmd(app::Env& env, RunFunction<PostsPayloadOptions> run) {
    auto [cmd, options] = newCommand<PostsPayloadOptions>("create", "Create a post using JSON payload", env, run);
    cmd->flags().addString("file", 0, &options.file, "", "Path to JSON payload file");
    return std::move(cmd);
}

std::unique_ptr<cli::Command> newPostsUpdateCmd(app::Env& env, RunFunction<PostsPayloadOptions> run) {
    auto [cmd, options] =
        newCommand<PostsPayloadOptions>("update [post-id]", "Update a post using JSON payload", env, run);
    // runPostsUpdate reads args[0] without a check and relies on this rule.
    cmd->args = cli::exactArgs(1);
    cmd->flags().addString("file", 0, &options.file, "", "Path to JSON payload file");
    return std::move(cmd);
}

std::unique_ptr<cli::Command> newPostsDeleteCmd(app::Env& env, RunFunction<SiteItemOptions> run) {
    // Differs from get only in its texts and the ItemRequest value.
    return newSiteItemCmd(env, "delete [post-id]", "Delete a post", "posts", ItemRequest::Delete, run);
}

std::unique_ptr<cli::Command> newPostsCmd(app::Env& env) {
    // A new posts command has to be added here to be reachable from the command line.
    auto cmd = std::make_unique<cli::Command>("posts", "Manage posts");
    cmd->addCommand(newPostsListCmd(env));
    cmd->addCommand(newPostsGetCmd(env));
    cmd->addCommand(newPostsCreateCmd(env));
    cmd->addCommand(newPostsUpdateCmd(env));
    cmd->addCommand(newPostsDeleteCmd(env));
    return cmd;
}

}  // namespace veltrane::cmd
