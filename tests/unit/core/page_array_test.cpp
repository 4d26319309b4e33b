// The growing array behind decoded documents: what it holds survives every way of growing, from
// the heap into pages of its own and then by remapping them.
#include "core/page_array.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace veltrane::core {
namespace {

TEST(PageArray, KeepsEverythingWhileItGrows) {
    // 2^23 words: well past the size from which the storage is mapped, and moved several times.
    constexpr std::uint32_t kCount = 1U << 23;
    for (const std::size_t reserved : {std::size_t{0}, std::size_t{300'000}}) {
        PageArray<std::uint32_t> words;
        words.reserve(reserved);
        for (std::uint32_t i = 0; i < kCount / 2; ++i) words.push_back(i * 7);
        const std::uint32_t tail[] = {1, 2, 3};
        for (std::uint32_t i = kCount / 2; i < kCount; i += 4) {
            words.append(tail, 3);
            words.push_back(i);
        }
        ASSERT_EQ(words.size(), kCount);
        std::uint32_t wrong = 0;
        for (std::uint32_t i = 0; i < kCount / 2; ++i) wrong += words[i] != i * 7;
        for (std::uint32_t i = kCount / 2; i < kCount; i += 4) {
            wrong += words[i] != 1 || words[i + 1] != 2 || words[i + 2] != 3 || words[i + 3] != i;
        }
        EXPECT_EQ(wrong, 0u) << "reserved " << reserved;
        words.pop_back(kCount - 1);
        EXPECT_EQ(words.size(), 1u);
        EXPECT_EQ(words.back(), 0u);
    }
}

TEST(PageArray, MovesWithItsStorage) {
    PageArray<std::uint32_t> first;
    for (std::uint32_t i = 0; i < 1'000'000; ++i) first.push_back(i);
    PageArray<std::uint32_t> second = std::move(first);
    EXPECT_EQ(second.size(), 1'000'000u);
    EXPECT_EQ(first.size(), 0u);  // NOLINT(bugprone-use-after-move): a moved-from array is empty
    first.push_back(5);
    EXPECT_EQ(first[0], 5u);
    EXPECT_EQ(second[999'999], 999'999u);
    first = std::move(second);
    EXPECT_EQ(first.size(), 1'000'000u);
    EXPECT_EQ(first[123], 123u);
}

}  // namespace
}  // namespace veltrane::core
