/*
 * Holds the fixed folder tree as a flat list linked by parentId and answers lookups by scanning
 * it.
 */
#include "folders.hpp"

namespace veltrane::devserver {

const std::vector<Folder>& folders() {
    // Built once on first use and never changed, so callers may keep the reference.
    static const std::vector<Folder> tree = {
        {1, "images", std::nullopt},
        {2, "archive", 1},
        {3, "documents", std::nullopt},
    };
    return tree;
}

bool folderExists(std::int64_t id) {
    for (const Folder& folder : folders()) {
        if (folder.id == id) return true;
    }
    return false;
}

// An unknown id still comes back as a set of itself.
std::set<std::int64_t> folderAndBelow(std::int64_t id) {
    std::set<std::int64_t> found = {id};
    // The tree is tiny: repeat until no folder joins any more.
    for (bool grew = true; grew;) {
        grew = false;
        for (const Folder& folder : folders()) {
            // Only a new insertion sets grew, which ends the loop. From 1, the first pass adds 2,
            // the second adds nothing.
            if (folder.parentId && found.count(*folder.parentId) != 0 && found.insert(folder.id).second) grew = true;
        }
    }
    return found;
}

nlohmann::json folderJson(const Folder& folder) {
    return {{"id", folder.id},
            {"name", folder.name},
            {"parent_id", folder.parentId ? nlohmann::json(*folder.parentId) : nlohmann::json(nullptr)}};
}

}  // namespace veltrane::devserver
