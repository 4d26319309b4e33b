#include "cmd/commands.hpp"
#include "cmd/helpers.hpp"
#include "cmd/root.hpp"
#include "core/error.hpp"

namespace veltrane::cmd {
namespace {

std::string postsPath(const std::string& site) { return sitePath(site, "posts"); }

// The payload of create and update, read before the deadline starts.
nlohmann::json requiredPayload(const std::string& file) {
    if (file.empty()) throw Error("--file is required");
    return readJSONFile(file);
}

std::unique_ptr<cli::Command> newPostsListCmd() {
    struct Options {
        std::int64_t page = 0;
        std::int64_t size = 0;
        std::string search;
    };
    auto options = std::make_shared<Options>();
    auto cmd = std::make_unique<cli::Command>("list", "List posts for a site");
    cmd->flags().addInt("page", 0, &options->page, 1, "Page number");
    cmd->flags().addInt("size", 0, &options->size, 20, "Page size");
    cmd->flags().addString("search", 0, &options->search, "", "Search term");
    cmd->run = [options](cli::Command& self, const cli::Args&) {
        const app::Runtime runtime = buildRuntime();
        const std::string& site = requiredSite(runtime.Site);
        client::Query query;
        if (options->page > 0) query["page"] = {std::to_string(options->page)};
        if (options->size > 0) query["size"] = {std::to_string(options->size)};
        if (!options->search.empty()) query["search"] = {options->search};
        const client::Deadline deadline = withContext(globalOptions().timeout);
        printResult(self, runtime.Client->Get(deadline, postsPath(site), query, true), runtime.Output);
    };
    return cmd;
}

std::unique_ptr<cli::Command> newPostsGetCmd() {
    return newSiteItemCmd("get [post-id]", "Get one post", "posts", ItemRequest::Get);
}

std::unique_ptr<cli::Command> newPostsCreateCmd() {
    auto file = std::make_shared<std::string>();
    auto cmd = std::make_unique<cli::Command>("create", "Create a post using JSON payload");
    cmd->flags().addString("file", 0, file.get(), "", "Path to JSON payload file");
    cmd->run = [file](cli::Command& self, const cli::Args&) {
        const app::Runtime runtime = buildRuntime();
        const std::string& site = requiredSite(runtime.Site);
        const nlohmann::json payload = requiredPayload(*file);
        const client::Deadline deadline = withContext(globalOptions().timeout);
        printResult(self, runtime.Client->Post(deadline, postsPath(site), payload, true), runtime.Output);
    };
    return cmd;
}

std::unique_ptr<cli::Command> newPostsUpdateCmd() {
    auto file = std::make_shared<std::string>();
    auto cmd = std::make_unique<cli::Command>("update [post-id]", "Update a post using JSON payload");
    cmd->args = cli::exactArgs(1);
    cmd->flags().addString("file", 0, file.get(), "", "Path to JSON payload file");
    cmd->run = [file](cli::Command& self, const cli::Args& args) {
        const app::Runtime runtime = buildRuntime();
        const std::string& site = requiredSite(runtime.Site);
        const nlohmann::json payload = requiredPayload(*file);
        const client::Deadline deadline = withContext(globalOptions().timeout);
        printResult(self, runtime.Client->Patch(deadline, postsPath(site) + args[0], payload, true), runtime.Output);
    };
    return cmd;
}

std::unique_ptr<cli::Command> newPostsDeleteCmd() {
    return newSiteItemCmd("delete [post-id]", "Delete a post", "posts", ItemRequest::Delete);
}

}  // namespace

std::unique_ptr<cli::Command> newPostsCmd() {
    auto cmd = std::make_unique<cli::Command>("posts", "Manage posts");
    cmd->addCommand(newPostsListCmd());
    cmd->addCommand(newPostsGetCmd());
    cmd->addCommand(newPostsCreateCmd());
    cmd->addCommand(newPostsUpdateCmd());
    cmd->addCommand(newPostsDeleteCmd());
    return cmd;
}

}  // namespace veltrane::cmd
