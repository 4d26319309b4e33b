#pragma once
// The posts of every site, in memory, behind one lock: requests arrive on a pool of threads.
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "query.hpp"

namespace veltrane::devserver {

class PostStore {
public:
    // Seeds two posts in site 1, created at createdAt. limitBytes caps the posts' total size.
    PostStore(const std::string& createdAt, std::size_t limitBytes);

    // Posts of the site in order of id whose title or body holds search, any letter case.
    PageOf list(std::int64_t siteId, std::string_view search, const Paging& paging) const;
    std::optional<nlohmann::json> get(std::int64_t siteId, std::int64_t id) const;
    // Stores fields as a new post with id, site_id and time stamps of its own; a Refusal with
    // 507 when the store is full.
    nlohmann::json create(std::int64_t siteId, const nlohmann::json& fields);
    // Sets the members of changes on the post; nothing when there is no such post.
    std::optional<nlohmann::json> update(std::int64_t siteId, std::int64_t id, const nlohmann::json& changes);
    bool remove(std::int64_t siteId, std::int64_t id);

private:
    void checkRoom(std::size_t freed, std::size_t added) const;

    mutable std::mutex mutex_;
    std::map<std::int64_t, nlohmann::json> posts_;
    std::map<std::int64_t, std::size_t> sizes_;  // each post's size as stored, for the limit
    std::size_t bytes_ = 0;
    std::size_t limitBytes_;
    std::int64_t nextId_ = 1;
};

}  // namespace veltrane::devserver
