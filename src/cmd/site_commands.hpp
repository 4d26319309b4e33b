#pragma once
// Pieces of the commands on a site's collections (posts, media): the paging flags of the list
// commands and the commands that get or delete one item.
#include <cstdint>
#include <memory>
#include <string>

#include "app/env.hpp"
#include "cli/command.hpp"
#include "client/query.hpp"
#include "cmd/command_shape.hpp"

namespace veltrane::cmd {

// --page, --size and --search of a list command.
struct PageOptions {
    std::int64_t page = 0;
    std::int64_t size = 0;
    std::string search;
    bool operator==(const PageOptions&) const = default;
};

void bindPageFlags(cli::FlagSet& flags, PageOptions& options);

// page and size when above 0, search when not empty, as given.
client::Query pageQuery(const PageOptions& options);

enum class ItemRequest { Get, Delete };

// The item's collection ("posts", "media") and what to do with it; the one argument is the
// item's identifier, typed as it goes into the path.
struct SiteItemOptions : CommandOptions {
    std::string collection;
    ItemRequest request = ItemRequest::Get;
    bool operator==(const SiteItemOptions&) const = default;
};

void runSiteItem(const SiteItemOptions& options, app::Env& env);

// A command that gets or deletes one item of the site's collection by the identifier given as its
// one argument.
std::unique_ptr<cli::Command> newSiteItemCmd(app::Env& env, std::string use, std::string shortText,
                                             std::string collection, ItemRequest request,
                                             RunFunction<SiteItemOptions> run = runSiteItem);

}  // namespace veltrane::cmd
