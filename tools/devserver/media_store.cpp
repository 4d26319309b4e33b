/*
 * Keeps each item's metadata as the JSON object that clients receive, next to a shared pointer to
 * its bytes. Filters read that JSON directly, so the member names written in add must match those
 * read in matches, get, file and remove. The operations take mutex_ themselves; it is not
 * recursive, so one must not call another while holding it. bytes_ is the sum of the stored sizes
 * and has to change together with items_.
 */
#include "media_store.hpp"

#include <set>

#include "answer.hpp"
#include "clock.hpp"
#include "folders.hpp"
#include "media_types.hpp"

namespace veltrane::devserver {
namespace {

// Bounds the count as well, since empty files would never reach the byte limit.
constexpr std::size_t kMaxItems = 100000;

// Absent text is stored as null, so the member is present in the answer either way.
json optionalText(const std::optional<std::string>& text) { return text ? json(*text) : json(nullptr); }

// The is_string test comes before get_ref, which throws on another kind; title, for one, may be
// null.
bool textHolds(const json& meta, const char* member, std::string_view search) {
    const auto it = meta.find(member);
    return it != meta.end() && it->is_string() && containsIgnoringCase(it->get_ref<const std::string&>(), search);
}

// The filters are combined with "and", while the search needs only one of the five text members to
// hold it.
bool matches(const json& meta, const MediaQuery& query, const std::set<std::int64_t>& folderIds) {
    if (query.folderId) {
        const json& folder = meta.at("folder_id");
        // An item outside any folder has null here and fails every folder filter.
        if (!folder.is_number_integer() || folderIds.count(folder.get<std::int64_t>()) == 0) return false;
    }
    if (query.fileType && meta.at("file_type") != *query.fileType) return false;
    if (query.search.empty()) return true;
    for (const char* member : {"name", "filename", "title", "description", "alt_text"}) {
        if (textHolds(meta, member, query.search)) return true;
    }
    return false;
}

}  // namespace

PageOf MediaStore::list(std::int64_t siteId, const MediaQuery& query) const {
    // Worked out before the lock is taken; it stays empty and unread when no folder is asked for.
    std::set<std::int64_t> folderIds;
    if (query.folderId)
        folderIds = query.includeSubfolders ? folderAndBelow(*query.folderId) : std::set{*query.folderId};
    std::vector<json> found;
    {
        std::lock_guard lock(mutex_);
        // The map is ordered by id, which gives the list its order.
        for (const auto& [id, item] : items_) {
            if (item.meta.at("site_id") == siteId && matches(item.meta, query, folderIds)) found.push_back(item.meta);
        }
    }
    // Works on copies, so paging needs no lock.
    return pageOf(std::move(found), query.paging);
}

std::optional<json> MediaStore::get(std::int64_t siteId, std::int64_t id) const {
    std::lock_guard lock(mutex_);
    const auto it = items_.find(id);
    if (it == items_.end() || it->second.meta.at("site_id") != siteId) return std::nullopt;
    return it->second.meta;
}

std::optional<MediaFile> MediaStore::file(std::int64_t siteId, std::int64_t id) const {
    std::lock_guard lock(mutex_);
    const auto it = items_.find(id);
    if (it == items_.end() || it->second.meta.at("site_id") != siteId) return std::nullopt;
    return MediaFile{it->second.meta.at("content_type").get<std::string>(), it->second.bytes};
}

json MediaStore::add(const Site& site, NewMedia upload) {
    const MediaKind kind = mediaKindOf(upload.filename);
    const std::string now = timestamp();
    // Read now, because the pointer is moved away further down.
    const std::size_t size = upload.bytes->size();
    json meta = {{"site_id", site.id},
                 {"folder_id", upload.folderId ? json(*upload.folderId) : json(nullptr)},
                 {"name", upload.name},
                 {"title", optionalText(upload.title)},
                 {"description", optionalText(upload.description)},
                 {"alt_text", optionalText(upload.altText)},
                 {"filename", upload.filename},
                 {"content_type", kind.contentType},
                 {"file_type", kind.fileType},
                 {"size", size},
                 {"created_at", now},
                 {"updated_at", now}};
    std::lock_guard lock(mutex_);
    // Written as a subtraction so that a huge size cannot overflow a sum; bytes_ never exceeds
    // limitBytes_, so it does not wrap. With a limit of 100 and 90 used, 10 bytes fit and 11 are
    // refused.
    if (items_.size() >= kMaxItems || size > limitBytes_ - bytes_) {
        throw Refusal(507, "Media storage is full: " + std::to_string(bytes_) + " of " + std::to_string(limitBytes_) +
                               " bytes used");
    }
    // Taken only after the limit check and never given back, so a deleted item's id is not reused.
    const std::int64_t id = nextId_++;
    meta["id"] = id;
    meta["url"] = "/" + site.identifier + "/media/" + std::to_string(id) + "/file";
    bytes_ += size;
    items_.emplace(id, Item{meta, std::move(upload.bytes)});
    return meta;
}

bool MediaStore::remove(std::int64_t siteId, std::int64_t id) {
    std::lock_guard lock(mutex_);
    const auto it = items_.find(id);
    if (it == items_.end() || it->second.meta.at("site_id") != siteId) return false;
    // Must come before erase, which ends the item's hold on the bytes.
    bytes_ -= it->second.bytes->size();
    items_.erase(it);
    return true;
}

}  // namespace veltrane::devserver
