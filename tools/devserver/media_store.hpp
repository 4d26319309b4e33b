#pragma once
// The media items of every site with their bytes, in memory, behind one lock. The bytes are
// shared read-only, so a download can go on after the lock is released or the item deleted.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "query.hpp"
#include "sites.hpp"

namespace veltrane::devserver {

struct NewMedia {
    std::string filename;
    std::string name;
    std::optional<std::string> title;
    std::optional<std::string> description;
    std::optional<std::string> altText;
    std::optional<std::int64_t> folderId;
    std::shared_ptr<const std::string> bytes;
};

struct MediaQuery {
    Paging paging;
    std::optional<std::int64_t> folderId;
    bool includeSubfolders = false;
    std::optional<std::string> fileType;
    std::string search;
};

struct MediaFile {
    std::string contentType;
    std::shared_ptr<const std::string> bytes;
};

class MediaStore {
public:
    // limitBytes caps the bytes of all stored files together.
    explicit MediaStore(std::size_t limitBytes) : limitBytes_(limitBytes) {}

    // Items of the site in order of id that pass every filter of query.
    PageOf list(std::int64_t siteId, const MediaQuery& query) const;
    std::optional<nlohmann::json> get(std::int64_t siteId, std::int64_t id) const;
    std::optional<MediaFile> file(std::int64_t siteId, std::int64_t id) const;
    // Stores the upload as a new item; a Refusal with 507 when it does not fit under the limit.
    nlohmann::json add(const Site& site, NewMedia upload);
    bool remove(std::int64_t siteId, std::int64_t id);

private:
    struct Item {
        nlohmann::json meta;
        std::shared_ptr<const std::string> bytes;
    };

    mutable std::mutex mutex_;
    std::map<std::int64_t, Item> items_;
    std::size_t bytes_ = 0;
    std::size_t limitBytes_;
    std::int64_t nextId_ = 1;
};

}  // namespace veltrane::devserver
