#include "cmd/posts.hpp"

#include "cmd/commands.hpp"
#include "cmd/helpers.hpp"
#include "cmd/service_call.hpp"
#include "core/error.hpp"

namespace veltrane::cmd {
namespace {

// The payload of create and update, read before the deadline starts.
json::Document requiredPayload(const std::string& file) {
    if (file.empty()) throw Error("--file is required");
    return readJSONFile(file);
}

}  // namespace

void runPostsList(const PostsListOptions& options, app::Env& env) {
    SiteCall call(env);
    const client::Query query = pageQuery(options.paging);
    call.send([&](client::APIClient& client, client::Deadline deadline) {
        return client.Get(deadline, call.path("posts"), query, true);
    });
}

void runPostsCreate(const PostsPayloadOptions& options, app::Env& env) {
    SiteCall call(env);
    const json::Document payload = requiredPayload(options.file);
    call.send([&](client::APIClient& client, client::Deadline deadline) {
        return client.Post(deadline, call.path("posts"), payload.root(), true);
    });
}

void runPostsUpdate(const PostsPayloadOptions& options, app::Env& env) {
    SiteCall call(env);
    const json::Document payload = requiredPayload(options.file);
    call.send([&](client::APIClient& client, client::Deadline deadline) {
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
    cmd->args = cli::exactArgs(1);
    cmd->flags().addString("file", 0, &options.file, "", "Path to JSON payload file");
    return std::move(cmd);
}

std::unique_ptr<cli::Command> newPostsDeleteCmd(app::Env& env, RunFunction<SiteItemOptions> run) {
    return newSiteItemCmd(env, "delete [post-id]", "Delete a post", "posts", ItemRequest::Delete, run);
}

std::unique_ptr<cli::Command> newPostsCmd(app::Env& env) {
    auto cmd = std::make_unique<cli::Command>("posts", "Manage posts");
    cmd->addCommand(newPostsListCmd(env));
    cmd->addCommand(newPostsGetCmd(env));
    cmd->addCommand(newPostsCreateCmd(env));
    cmd->addCommand(newPostsUpdateCmd(env));
    cmd->addCommand(newPostsDeleteCmd(env));
    return cmd;
}

}  // namespace veltrane::cmd
