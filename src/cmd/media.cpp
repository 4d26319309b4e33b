/*
 * Lists, fetches, uploads and deletes the media items of a site. List and upload first build a
 * SiteCall, then prepare a query or form fields, and hand send a function that makes the one
 * client call with the deadline it is given. Get and delete have no run function here;
 * newSiteItemCmd builds both, told apart by their ItemRequest value.
 */
#include "cmd/media.hpp"

#include "cmd/commands.hpp"
#include "cmd/service_call.hpp"
#include "core/error.hpp"
#include "core/path.hpp"

namespace veltrane::cmd {

void runMediaList(const MediaListOptions& options, app::Env& env) {
    SiteCall call(env);
    client::Query query = pageQuery(options.paging);
    // A filter left empty is not put in the query at all, so the service does not receive an empty
    // value for it.
    if (!options.folderID.empty()) query["folder_id"] = {options.folderID};
    // Sent only when set; false is expressed by leaving the parameter out.
    if (options.includeSubfolders) query["include_subfolders"] = {"true"};
    // Passed on as typed; the list of types in the flag's help is not checked here.
    if (!options.fileType.empty()) query["file_type"] = {options.fileType};
    call.send([&](client::APIClient& client, client::Deadline deadline) {
        return client.Get(deadline, call.path("media"), query, true);
    });
}

void runMediaUpload(const MediaUploadOptions& options, app::Env& env) {
    SiteCall call(env);
    // Comes after the SiteCall is built, so an error from that is reported before a missing
    // --path.
    if (options.path.empty()) throw Error("--path is required");
    std::map<std::string, std::string> fields = {
        {"name", options.name.empty() ? baseName(options.path) : options.name}};
    if (!options.title.empty()) fields["title"] = options.title;
    if (!options.description.empty()) fields["description"] = options.description;
    if (!options.altText.empty()) fields["alt_text"] = options.altText;
    // The deadline covers reading the local file too.
    call.send([&](client::APIClient& client, client::Deadline deadline) {
        const std::unique_ptr<console::ProgressLine> progress =
            env.streams.progressLine();  // wiped before the answer prints
        // The client gets a borrowed pointer; progress is destroyed when this function returns,
        // after the upload has ended.
        return client.UploadFile(deadline, call.path("media"), options.path, fields, true, progress.get());
    });
}

std::unique_ptr<cli::Command> newMediaListCmd(app::Env& env, RunFunction<MediaListOptions> run) {
    auto [cmd, options] = newCommand<MediaListOptions>("list", "List media items", env, run);
    cli::FlagSet& flags = cmd->flags();
    // The flags write through pointers into the record, which the command's run function owns, so
    // they stay valid after this constructor returns.
    bindPageFlags(flags, options.paging);
    flags.addString("folder-id", 0, &options.folderID, "", "Filter by folder ID");
    flags.addBool("include-subfolders", 0, &options.includeSubfolders, false, "Include subfolders");
    flags.addString("file-type", 0, &options.fileType, "", "Filter by file type (image|video|audio|pdf|other)");
    return std::move(cmd);
}

std::unique_ptr<cli::Command> newMediaGetCmd(app::Env& env, RunFunction<SiteItemOptions> run) {
    // "media" is the same collection name the list and upload calls pass to call.path.
    return newSiteItemCmd(env, "get [media-id]", "Get one media item", "media", ItemRequest::Get, run);
}

std::unique_ptr<cli::Command> newMediaUploadCmd(app::Env& env, RunFunction<MediaUploadOptions> run) {
    auto [cmd, options] = newCommand<MediaUploadOptions>("upload", "Upload one media file", env, run);
    cli::FlagSet& flags = cmd->flags();
    flags.addString("path", 0, &options.path, "", "Path to local file");
    flags.addString("name", 0, &options.name, "", "Media name (defaults to file name)");
    flags.addString("title", 0, &options.title, "", "Optional media title");
    flags.addString("description", 0, &options.description, "", "Optional media description");
    flags.addString("alt-text", 0, &options.altText, "", "Optional alt text");
    return std::move(cmd);
}

std::unique_ptr<cli::Command> newMediaDeleteCmd(app::Env& env, RunFunction<SiteItemOptions> run) {
    return newSiteItemCmd(env, "delete [media-id]", "Delete one media item", "media", ItemRequest::Delete, run);
}

std::unique_ptr<cli::Command> newMediaCmd(app::Env& env) {
    auto cmd = std::make_unique<cli::Command>("media", "Manage media items");
    // The leaves are built without a run argument, so each uses its default; a test that wants
    // another calls the leaf's constructor itself.
    cmd->addCommand(newMediaListCmd(env));
    cmd->addCommand(newMediaGetCmd(env));
    cmd->addCommand(newMediaUploadCmd(env));
    cmd->addCommand(newMediaDeleteCmd(env));
    return cmd;
}

}  // namespace veltrane::cmd
