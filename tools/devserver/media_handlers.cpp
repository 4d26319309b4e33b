// Media items of a site: list with filters, show, upload, download, delete.
#include <cctype>

#include "folders.hpp"
#include "handlers.hpp"
#include "media_types.hpp"
#include "state.hpp"

namespace veltrane::devserver {
namespace {

std::int64_t mediaId(const Call& call) { return pathId(call.pathParam("media_id"), "Media"); }

Refusal mediaNotFound() { return Refusal(404, "Media not found"); }

// Shared by the list filter and the upload form, so a bad folder_id gets the same 422 in both.
std::int64_t folderId(const std::string& text) {
    const std::optional<std::int64_t> id = positiveNumber(text);
    if (!id) throw Refusal(422, "folder_id must be a positive whole number");
    return *id;
}

// The text of a plain form field; nothing when it is absent or empty.
std::optional<std::string> field(const Incoming& request, const std::string& name) {
    // A part with a filename is passed over, so an uploaded file cannot stand in for a text field.
    // An empty part does not end the search: a later one of the same name with text still counts.
    for (const Part& part : request.parts) {
        if (part.name == name && part.filename.empty() && !part.content->empty()) return *part.content;
    }
    return std::nullopt;
}

// The result refers into request.parts and is valid only as long as the request.
const Part& filePart(const Incoming& request) {
    if (!request.multipart) throw Refusal(422, "Request body must be multipart/form-data with a part named file");
    // The first part named file wins, with or without a filename and even when its content is
    // empty.
    for (const Part& part : request.parts) {
        if (part.name == "file") return part;
    }
    throw Refusal(422, "Missing multipart part: file");
}

}  // namespace

Answer listMedia(const Call& call) {
    const Site& site = siteOf(call);
    const Incoming& request = call.request;
    MediaQuery query;
    query.paging = pagingOf(request);
    if (const auto folder = request.param("folder_id")) query.folderId = folderId(*folder);
    query.includeSubfolders = flagOf(request, "include_subfolders");
    if (auto type = request.param("file_type")) {
        // The store compares file types exactly, so "Image" has to become "image" first. The cast
        // is needed because tolower is undefined for negative char values.
        for (char& c : *type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!isFileType(*type)) throw Refusal(422, "file_type must be one of image, video, audio, pdf, other");
        query.fileType = *type;
    }
    query.search = request.param("search").value_or("");
    return pageAnswer(call.state.media.list(site.id, query));
}

Answer getMedia(const Call& call) {
    const Site& site = siteOf(call);
    std::optional<json> item = call.state.media.get(site.id, mediaId(call));
    if (!item) throw mediaNotFound();
    return jsonAnswer(200, *item);
}

Answer uploadMedia(const Call& call) {
    const Site& site = siteOf(call);
    const Incoming& request = call.request;
    const Part& file = filePart(request);
    NewMedia upload;
    // With neither a filename nor a name field, both become "file"; that has no extension, so the
    // item is stored as application/octet-stream of type other.
    upload.filename = file.filename.empty() ? "file" : file.filename;
    upload.name = field(request, "name").value_or(upload.filename);
    upload.title = field(request, "title");
    upload.description = field(request, "description");
    upload.altText = field(request, "alt_text");
    if (const auto folder = field(request, "folder_id")) {
        upload.folderId = folderId(*folder);
        // Refused before add is called, so an upload into an unknown folder leaves nothing stored.
        if (!folderExists(*upload.folderId)) throw Refusal(422, "Folder not found");
    }
    upload.bytes = file.content;
    return jsonAnswer(201, call.state.media.add(site, std::move(upload)));
}

Answer downloadMedia(const Call& call) {
    const Site& site = siteOf(call);
    std::optional<MediaFile> file = call.state.media.file(site.id, mediaId(call));
    if (!file) throw mediaNotFound();
    Answer answer;
    // This is the type derived from the filename when the item was added, not the one the upload's
    // part carried.
    answer.contentType = file->contentType;
    answer.blob = file->bytes;
    return answer;
}

Answer deleteMedia(const Call& call) {
    const Site& site = siteOf(call);
    // False covers an unknown id as well as an item of another site, so both get the same 404.
    if (!call.state.media.remove(site.id, mediaId(call))) throw mediaNotFound();
    return emptyAnswer();
}

}  // namespace veltrane::devserver
