#pragma once
// The fuzz input as a list of words: its bytes split at every NUL, so that a word may hold any
// other byte and a seed file reads like a command line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::fuzz {

inline std::vector<std::string> splitWords(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> words;
    std::size_t start = 0;
    for (std::size_t nul; (nul = input.find('\0', start)) != std::string_view::npos; start = nul + 1) {
        words.emplace_back(input.substr(start, nul - start));
    }
    if (start < input.size()) words.emplace_back(input.substr(start));
    return words;
}

}  // namespace veltrane::fuzz
