#pragma once
// Pieces of the commands on a site's collections (posts, media): the paging flags of the list
// commands and the commands that get or delete one item.
#include <cstdint>
#include <memory>
#include <string>

#include "app/env.hpp"
#include "cli/command.hpp"
#include "client/query.hpp"

namespace veltrane::cmd {

// --page, --size and --search of a list command.
struct PageOptions {
    std::int64_t page = 0;
    std::int64_t size = 0;
    std::string search;
};

void bindPageFlags(cli::FlagSet& flags, PageOptions& options);

// page and size when above 0, search when not empty, as given.
client::Query pageQuery(const PageOptions& options);

enum class ItemRequest { Get, Delete };

// A command that gets or deletes one item of the site's collection ("posts", "media") by the
// identifier given as its one argument, typed as it goes into the path.
std::unique_ptr<cli::Command> newSiteItemCmd(app::Env& env, std::string use, std::string shortText,
                                             std::string collection, ItemRequest request);

}  // namespace veltrane::cmd
