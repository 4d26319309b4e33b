#pragma once
// The media folders: the same small fixed tree in every site, so that the folder filters of the
// media list have something to work on. 1 "images" holds 2 "archive"; 3 "documents" stands alone.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace veltrane::devserver {

struct Folder {
    std::int64_t id = 0;
    std::string name;
    std::optional<std::int64_t> parentId;
};

const std::vector<Folder>& folders();
bool folderExists(std::int64_t id);
// id and every folder below it.
std::set<std::int64_t> folderAndBelow(std::int64_t id);
nlohmann::json folderJson(const Folder& folder);

}  // namespace veltrane::devserver
