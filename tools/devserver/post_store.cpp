/*
 * Keeps each post as a JSON object in a map ordered by id, next to a map of serialized sizes and
 * their running total. The methods that change a post must keep the three in step under the mutex,
 * because the byte limit is judged from the total alone. A lookup by id also checks the site, so a
 * post of another site looks the same as a missing one. Callers get copies, which stay valid after
 * the lock is released.
 */
#include "post_store.hpp"

#include "answer.hpp"
#include "clock.hpp"

namespace veltrane::devserver {
namespace {

constexpr std::size_t kMaxPosts = 100000;

bool matches(const json& post, std::string_view search) {
    if (search.empty()) return true;
    // Only string members are searched: get_ref would throw on a title that is null or a number,
    // so the type is tested first.
    for (const char* member : {"title", "body"}) {
        const auto it = post.find(member);
        if (it != post.end() && it->is_string() && containsIgnoringCase(it->get_ref<const std::string&>(), search)) {
            return true;
        }
    }
    return false;
}

bool belongs(const json& post, std::int64_t siteId) { return post.value("site_id", std::int64_t{0}) == siteId; }

}  // namespace

PostStore::PostStore(const std::string& createdAt, std::size_t limitBytes) : limitBytes_(limitBytes) {
    const json seeds[] = {
        {{"title", "Welcome to Veltrane"},
         {"slug", "welcome-to-veltrane"},
         {"body", "This demo blog lives in memory. Everything you change is gone when the service stops."},
         {"status", "published"}},
        {{"title", "Writing your first post"},
         {"slug", "writing-your-first-post"},
         {"body", "Put the post in a JSON file and pass it to posts create with --file."},
         {"status", "draft"}},
    };
    for (const json& seed : seeds) {
        json post = seed;
        post["id"] = nextId_;
        post["site_id"] = 1;
        post["created_at"] = createdAt;
        post["updated_at"] = createdAt;
        // The size is measured once id and time stamps are in, since they count too, and before
        // the post is moved away.
        sizes_[nextId_] = jsonText(post).size();
        bytes_ += sizes_[nextId_];
        posts_.emplace(nextId_++, std::move(post));
    }
}

PageOf PostStore::list(std::int64_t siteId, std::string_view search, const Paging& paging) const {
    std::vector<json> found;
    {
        // The lock covers the scan and the copying only; paging then works on the copies while
        // other threads go on.
        std::lock_guard lock(mutex_);
        for (const auto& [id, post] : posts_) {
            if (belongs(post, siteId) && matches(post, search)) found.push_back(post);
        }
    }
    return pageOf(std::move(found), paging);
}

std::optional<json> PostStore::get(std::int64_t siteId, std::int64_t id) const {
    std::lock_guard lock(mutex_);
    const auto it = posts_.find(id);
    if (it == posts_.end() || !belongs(it->second, siteId)) return std::nullopt;
    return it->second;
}

json PostStore::create(std::int64_t siteId, const json& fields) {
    json post = fields;
    const std::string now = timestamp();
    // Set after the copy, so these values replace members of the same name in fields.
    post["site_id"] = siteId;
    post["created_at"] = now;
    post["updated_at"] = now;
    std::lock_guard lock(mutex_);
    // The id is read under the lock, so two threads cannot take the same one, and before
    // measuring, since its digits add to the size.
    post["id"] = nextId_;
    const std::size_t size = jsonText(post).size();
    // Both limits are tested before anything changes, so a refused post uses up no id and leaves
    // the total as it was.
    if (posts_.size() >= kMaxPosts) throw Refusal(507, "Post storage is full");
    checkRoom(0, size);
    bytes_ += size;
    sizes_[nextId_] = size;
    posts_.emplace(nextId_++, post);
    return post;
}

std::optional<json> PostStore::update(std::int64_t siteId, std::int64_t id, const json& changes) {
    std::lock_guard lock(mutex_);
    const auto it = posts_.find(id);
    if (it == posts_.end() || !belongs(it->second, siteId)) return std::nullopt;
    // Changes go into a copy, so a refusal from checkRoom leaves the stored post untouched.
    json post = it->second;
    // A member is replaced whole: a nested object is not merged, and a null is stored as null
    // rather than removing the member.
    for (const auto& [name, value] : changes.items()) post[name] = value;
    post["updated_at"] = timestamp();
    const std::size_t size = jsonText(post).size();
    checkRoom(sizes_[id], size);
    bytes_ = bytes_ - sizes_[id] + size;
    sizes_[id] = size;
    it->second = post;
    return post;
}

bool PostStore::remove(std::int64_t siteId, std::int64_t id) {
    std::lock_guard lock(mutex_);
    const auto it = posts_.find(id);
    if (it == posts_.end() || !belongs(it->second, siteId)) return false;
    // The size must be read before its entry is erased; afterwards sizes_[id] would insert a zero
    // and the total would stay too high.
    bytes_ -= sizes_[id];
    sizes_.erase(id);
    posts_.erase(it);
    return true;
}

// The caller must hold mutex_, and freed must already be counted in bytes_, or the unsigned
// subtraction wraps. With 1000 bytes stored, replacing 200 by 260 gives 1060: a limit of 1060
// admits it, 1059 does not.
void PostStore::checkRoom(std::size_t freed, std::size_t added) const {
    if (bytes_ - freed + added > limitBytes_) throw Refusal(507, "Post storage is full");
}

}  // namespace veltrane::devserver
