#pragma once
// The leaves of "posts": their options records, run functions and constructors.
#include <memory>
#include <string>

#include "app/env.hpp"
#include "cli/command.hpp"
#include "cmd/command_shape.hpp"
#include "cmd/site_commands.hpp"
#include "json/document.hpp"

namespace veltrane::cmd {

struct PostsListOptions : CommandOptions {
    // Paging is held as a member so that the shared flag binding and query building can work on
    // it.
    PageOptions paging;
    bool operator==(const PostsListOptions&) const = default;
};

// create and update; update's one argument is the post's identifier.
struct PostsPayloadOptions : CommandOptions {
    // Path of the JSON payload; empty makes the run function throw.
    std::string file;
    bool operator==(const PostsPayloadOptions&) const = default;
};

// The JSON object in a file: "read file %q: %w", "unmarshal json payload: %w". A file holding
// null gives null.
json::Document readJSONFile(const std::string& path);

void runPostsList(const PostsListOptions& options, app::Env& env);
void runPostsCreate(const PostsPayloadOptions& options, app::Env& env);
void runPostsUpdate(const PostsPayloadOptions& options, app::Env& env);

std::unique_ptr<cli::Command> newPostsListCmd(app::Env& env, RunFunction<PostsListOptions> run = runPostsList);
// Takes SiteItemOptions, whose collection and request kind newSiteItemCmd fills in, so no
// posts-specific run function is needed.
std::unique_ptr<cli::Command> newPostsGetCmd(app::Env& env, RunFunction<SiteItemOptions> run = runSiteItem);
std::unique_ptr<cli::Command> newPostsCreateCmd(app::Env& env, RunFunction<PostsPayloadOptions> run = runPostsCreate);
std::unique_ptr<cli::Command> newPostsUpdateCmd(app::Env& env, RunFunction<PostsPayloadOptions> run = runPostsUpdate);
std::unique_ptr<cli::Command> newPostsDeleteCmd(app::Env& env, RunFunction<SiteItemOptions> run = runSiteItem);

}  // namespace veltrane::cmd
