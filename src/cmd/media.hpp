/*
 * Declares the records and constructors for working with a site's media. Listing and uploading
 * have run functions of their own, while get and delete default to the shared runSiteItem.
 */
#pragma once
// The leaves of "media": their options records, run functions and constructors.
#include <memory>
#include <string>

#include "app/env.hpp"
#include "cli/command.hpp"
#include "cmd/command_shape.hpp"
#include "cmd/site_commands.hpp"

namespace veltrane::cmd {

struct MediaListOptions : CommandOptions {
    PageOptions paging;
    // Empty means no folder filter.
    std::string folderID;
    bool includeSubfolders = false;
    std::string fileType;
    bool operator==(const MediaListOptions&) const = default;
};

struct MediaUploadOptions : CommandOptions {
    // Required: runMediaUpload throws when it is empty.
    std::string path;
    // Empty falls back to the last component of path.
    std::string name;
    std::string title;
    std::string description;
    // Like title and description, left out of the upload's fields when empty.
    std::string altText;
    bool operator==(const MediaUploadOptions&) const = default;
};

void runMediaList(const MediaListOptions& options, app::Env& env);
void runMediaUpload(const MediaUploadOptions& options, app::Env& env);

std::unique_ptr<cli::Command> newMediaListCmd(app::Env& env, RunFunction<MediaListOptions> run = runMediaList);
std::unique_ptr<cli::Command> newMediaGetCmd(app::Env& env, RunFunction<SiteItemOptions> run = runSiteItem);
std::unique_ptr<cli::Command> newMediaUploadCmd(app::Env& env, RunFunction<MediaUploadOptions> run = runMediaUpload);
std::unique_ptr<cli::Command> newMediaDeleteCmd(app::Env& env, RunFunction<SiteItemOptions> run = runSiteItem);

}  // namespace veltrane::cmd
