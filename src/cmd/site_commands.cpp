/*
 * Holds what site-scoped commands share: paging flags with their query, and one command shape for
 * fetching or deleting a single item. The collection and request kind are fixed when the command
 * is built, and the run function turns them into a path and a call.
 */
#include "cmd/site_commands.hpp"

#include "cmd/command_shape.hpp"
#include "cmd/service_call.hpp"

namespace veltrane::cmd {

void runSiteItem(const SiteItemOptions& options, app::Env& env) {
    SiteCall call(env);
    const std::string path = call.path(options.collection) + options.args[0];
    call.send([&](client::APIClient& client, client::Deadline deadline) {
        return options.request == ItemRequest::Get ? client.Get(deadline, path, std::nullopt, true)
                                                   : client.Delete(deadline, path, true);
    });
}

void bindPageFlags(cli::FlagSet& flags, PageOptions& options) {
    flags.addInt("page", 0, &options.page, 1, "Page number");
    flags.addInt("size", 0, &options.size, 20, "Page size");
    flags.addString("search", 0, &options.search, "", "Search term");
}

client::Query pageQuery(const PageOptions& options) {
    client::Query query;
    // Non-positive numbers are left out: page 2 with size 0 and no search yields just page=2.
    if (options.page > 0) query["page"] = {std::to_string(options.page)};
    if (options.size > 0) query["size"] = {std::to_string(options.size)};
    if (!options.search.empty()) query["search"] = {options.search};
    return query;
}

std::unique_ptr<cli::Command> newSiteItemCmd(app::Env& env, std::string use, std::string shortText,
                                             std::string collection, ItemRequest request,
                                             RunFunction<SiteItemOptions> run) {
    auto [cmd, options] = newCommand<SiteItemOptions>(std::move(use), std::move(shortText), env, run);
    // Ensures the args[0] that runSiteItem appends to the collection path.
    cmd->args = cli::exactArgs(1);
    options.collection = std::move(collection);
    options.request = request;
    return std::move(cmd);
}

}  // namespace veltrane::cmd
