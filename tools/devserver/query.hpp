#pragma once
// Reading the query parameters and path identifiers of the list and item endpoints.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "incoming.hpp"

namespace veltrane::devserver {

struct Paging {
    std::int64_t page = 1;  // from 1
    std::int64_t size = 20;
};

inline constexpr std::int64_t kMaxPage = 1000000;
inline constexpr std::int64_t kMaxPageSize = 1000;

// page (default 1) and size (default 20) from the query; a Refusal with 422 when one is not a
// whole number in range.
Paging pagingOf(const Incoming& request);

// A boolean query parameter: true/false/1/0 in any letter case, false when absent; 422 otherwise.
bool flagOf(const Incoming& request, const std::string& name);

// A whole number made only of digits, from 1 up to 10^15; nothing otherwise.
std::optional<std::int64_t> positiveNumber(std::string_view text);

// The identifier in a path, as positiveNumber, or a Refusal with 422 naming what it identifies.
std::int64_t pathId(std::string_view text, std::string_view what);

bool containsIgnoringCase(std::string_view haystack, std::string_view needle);

// One page of items (already in their order) and how many there are in all.
struct PageOf {
    std::vector<nlohmann::json> items;
    std::size_t total = 0;
};
PageOf pageOf(std::vector<nlohmann::json> all, const Paging& paging);

}  // namespace veltrane::devserver
