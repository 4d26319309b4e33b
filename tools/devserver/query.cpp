/*
 * Turns text from a request into page numbers, flags and ids, and cuts a result list down to one
 * page. positiveNumber is the common parser: it reports bad text as an empty result, which
 * boundedParam and pathId turn into a 422 Refusal. The text search and flagOf share one way of
 * folding letter case.
 */
#include "query.hpp"

#include <algorithm>
#include <cctype>

#include "answer.hpp"

namespace veltrane::devserver {
namespace {

// The fallback is for an absent parameter only. One that is present but empty, zero or above most
// is refused rather than clamped: size=1000 passes, size=1001 does not.
std::int64_t boundedParam(const Incoming& request, const std::string& name, std::int64_t fallback, std::int64_t most) {
    const std::optional<std::string> text = request.param(name);
    if (!text) return fallback;
    const std::optional<std::int64_t> value = positiveNumber(*text);
    if (!value || *value > most) {
        throw Refusal(422, name + " must be a whole number from 1 to " + std::to_string(most));
    }
    return *value;
}

// The cast matters for bytes above 127: where char is signed they are negative, and std::tolower
// is undefined for such values.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

Paging pagingOf(const Incoming& request) {
    Paging paging;
    paging.page = boundedParam(request, "page", paging.page, kMaxPage);
    paging.size = boundedParam(request, "size", paging.size, kMaxPageSize);
    return paging;
}

bool flagOf(const Incoming& request, const std::string& name) {
    const std::optional<std::string> text = request.param(name);
    if (!text) return false;
    std::string value = *text;
    for (char& c : value) c = lower(c);
    if (value == "true" || value == "1") return true;
    if (value == "false" || value == "0") return false;
    throw Refusal(422, name + " must be true or false");
}

std::optional<std::int64_t> positiveNumber(std::string_view text) {
    // Sixteen digits are enough for 10^15 and keep the loop below far from overflowing 64 bits.
    // Leading zeros count towards the length, so "007" gives 7 but a number padded to 17 digits is
    // refused.
    if (text.empty() || text.size() > 16) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 1000000000000000) return std::nullopt;
    return value;
}

std::int64_t pathId(std::string_view text, std::string_view what) {
    const std::optional<std::int64_t> id = positiveNumber(text);
    if (!id) throw Refusal(422, std::string(what) + " id must be a positive whole number");
    return *id;
}

bool containsIgnoringCase(std::string_view haystack, std::string_view needle) {
    const auto found = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                                   [](char a, char b) { return lower(a) == lower(b); });
    // With an empty needle std::search returns the beginning, which in an empty haystack is also
    // the end; the second test makes that a match.
    return found != haystack.end() || needle.empty();
}

// paging.page must be at least 1. With 45 items and size 20, page 3 has offset 40 and end min(45,
// 60) = 45, so five items; page 4 starts at 60 and comes back empty, still with total 45.
PageOf pageOf(std::vector<nlohmann::json> all, const Paging& paging) {
    PageOf page;
    page.total = all.size();
    // Both factors are bounded (kMaxPage, kMaxPageSize), so the product cannot overflow.
    const auto offset = static_cast<std::size_t>((paging.page - 1) * paging.size);
    if (offset >= all.size()) return page;
    const std::size_t end = std::min(all.size(), offset + static_cast<std::size_t>(paging.size));
    // The list was passed by value, so its elements can be moved out instead of copied.
    page.items.assign(std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(offset)),
                      std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(end)));
    return page;
}

}  // namespace veltrane::devserver
