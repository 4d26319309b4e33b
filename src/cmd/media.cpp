#include "cmd/commands.hpp"
#include "cmd/helpers.hpp"
#include "cmd/root.hpp"
#include "core/error.hpp"
#include "core/path.hpp"

namespace veltrane::cmd {
namespace {

std::string mediaPath(const std::string& site) { return sitePath(site, "media"); }

std::unique_ptr<cli::Command> newMediaListCmd() {
    struct Options {
        std::int64_t page = 0;
        std::int64_t size = 0;
        std::string folderId;
        bool includeSubfolders = false;
        std::string fileType;
        std::string search;
    };
    auto options = std::make_shared<Options>();
    auto cmd = std::make_unique<cli::Command>("list", "List media items");
    cli::FlagSet& flags = cmd->flags();
    flags.addInt("page", 0, &options->page, 1, "Page number");
    flags.addInt("size", 0, &options->size, 20, "Page size");
    flags.addString("folder-id", 0, &options->folderId, "", "Filter by folder ID");
    flags.addBool("include-subfolders", 0, &options->includeSubfolders, false, "Include subfolders");
    flags.addString("file-type", 0, &options->fileType, "", "Filter by file type (image|video|audio|pdf|other)");
    flags.addString("search", 0, &options->search, "", "Search term");
    cmd->run = [options](cli::Command& self, const cli::Args&) {
        const app::Runtime runtime = buildRuntime();
        const std::string& site = requiredSite(runtime.Site);
        client::Query query;
        if (options->page > 0) query["page"] = {std::to_string(options->page)};
        if (options->size > 0) query["size"] = {std::to_string(options->size)};
        if (!options->folderId.empty()) query["folder_id"] = {options->folderId};
        if (options->includeSubfolders) query["include_subfolders"] = {"true"};
        if (!options->fileType.empty()) query["file_type"] = {options->fileType};
        if (!options->search.empty()) query["search"] = {options->search};
        const client::Deadline deadline = withContext(globalOptions().timeout);
        printResult(self, runtime.Client->Get(deadline, mediaPath(site), query, true), runtime.Output);
    };
    return cmd;
}

std::unique_ptr<cli::Command> newMediaGetCmd() {
    return newSiteItemCmd("get [media-id]", "Get one media item", "media", ItemRequest::Get);
}

std::unique_ptr<cli::Command> newMediaUploadCmd() {
    struct Options {
        std::string path;
        std::string name;
        std::string title;
        std::string description;
        std::string altText;
    };
    auto options = std::make_shared<Options>();
    auto cmd = std::make_unique<cli::Command>("upload", "Upload one media file");
    cli::FlagSet& flags = cmd->flags();
    flags.addString("path", 0, &options->path, "", "Path to local file");
    flags.addString("name", 0, &options->name, "", "Media name (defaults to file name)");
    flags.addString("title", 0, &options->title, "", "Optional media title");
    flags.addString("description", 0, &options->description, "", "Optional media description");
    flags.addString("alt-text", 0, &options->altText, "", "Optional alt text");
    cmd->run = [options](cli::Command& self, const cli::Args&) {
        const app::Runtime runtime = buildRuntime();
        const std::string& site = requiredSite(runtime.Site);
        if (options->path.empty()) throw Error("--path is required");
        std::map<std::string, std::string> fields = {
            {"name", options->name.empty() ? baseName(options->path) : options->name}};
        if (!options->title.empty()) fields["title"] = options->title;
        if (!options->description.empty()) fields["description"] = options->description;
        if (!options->altText.empty()) fields["alt_text"] = options->altText;
        // The deadline covers reading the local file too.
        const client::Deadline deadline = withContext(globalOptions().timeout);
        printResult(self, runtime.Client->UploadFile(deadline, mediaPath(site), options->path, fields, true),
                    runtime.Output);
    };
    return cmd;
}

std::unique_ptr<cli::Command> newMediaDeleteCmd() {
    return newSiteItemCmd("delete [media-id]", "Delete one media item", "media", ItemRequest::Delete);
}

}  // namespace

std::unique_ptr<cli::Command> newMediaCmd() {
    auto cmd = std::make_unique<cli::Command>("media", "Manage media items");
    cmd->addCommand(newMediaListCmd());
    cmd->addCommand(newMediaGetCmd());
    cmd->addCommand(newMediaUploadCmd());
    cmd->addCommand(newMediaDeleteCmd());
    return cmd;
}

}  // namespace veltrane::cmd
