/*
 * Scores a mistyped word against the child names of one command and formats the near ones for an
 * error message. suggestionBlock takes its names from suggestionsFor, which lowers both sides
 * before comparing them, so the distance function itself can stay case-sensitive. Names come out
 * in their own spelling, unranked.
 */
#include "cli/suggest.hpp"

#include <algorithm>
#include <numeric>

#include "text/unicode.hpp"

namespace veltrane::cli {
namespace {

constexpr std::size_t kSuggestionDistance = 2;

// Keeps one row of the edit-distance table: after pass i, row[j] is the distance from the first i
// bytes of a to the first j of b. Swapped letters cost two edits, so "ab" against "ba" gives 2.
std::size_t levenshtein(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    std::iota(row.begin(), row.end(), std::size_t{0});
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Holds the previous pass's row[j - 1], which the inner loop has already overwritten.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const std::size_t substitution = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, substitution});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

std::vector<std::string> suggestionsFor(const Command& cmd, std::string_view typed) {
    const std::string lowerTyped = text::toLower(typed);
    std::vector<std::string> suggestions;
    for (const auto& child : cmd.commands()) {
        if (!child->isAvailableCommand()) continue;
        const std::string lowerName = text::toLower(child->name());
        // The prefix test catches short beginnings: "st" is 4 edits from "status" yet matches. An
        // empty typed word matches every available child.
        if (levenshtein(lowerTyped, lowerName) <= kSuggestionDistance ||
            lowerName.compare(0, lowerTyped.size(), lowerTyped) == 0) {
            suggestions.emplace_back(child->name());
        }
    }
    return suggestions;
}

std::string suggestionBlock(const Command& cmd, std::string_view typed) {
    std::vector<std::string> suggestions = suggestionsFor(cmd, typed);
    if (suggestions.empty()) return {};
    std::string block = "\n\nDid you mean this?\n";
    for (const std::string& s : suggestions) block.append("\t").append(s).append("\n");
    return block;
}

}  // namespace veltrane::cli
