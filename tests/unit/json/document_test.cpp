// Documents built value by value: numbers come back bit for bit, and each object holds its
// members in byte order of their keys, the last of equal keys winning, however the texts around
// it grow.
#include "json/document.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "json_text.hpp"

namespace veltrane::json {
namespace {

using Members = std::vector<std::pair<std::string, int>>;

void addObject(Document::Builder& builder, const Members& members) {
    builder.startObject();
    for (const auto& [key, value] : members) {
        builder.key(key);
        builder.number(value);
    }
    builder.endObject();
}

TEST(DocumentBuilder, NumbersComeBackBitForBit) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const double numbers[] = {0.0,
                              -0.0,
                              0.5,
                              -0.25,
                              4.5,
                              0.1,
                              1e300,
                              -5e-324,
                              134217727,
                              -134217727,
                              134217728,
                              -134217728,
                              2.5e9,
                              kInfinity,
                              -kInfinity,
                              std::nan(""),
                              std::bit_cast<double>(std::uint64_t{0x7FF0000000000001})};
    Document::Builder builder;
    builder.startArray();
    for (const double n : numbers) builder.number(n);
    builder.endArray();
    const Document document = builder.finish();
    std::vector<std::uint64_t> read;
    for (const Value n : document.root().elements()) read.push_back(std::bit_cast<std::uint64_t>(n.number()));
    std::vector<std::uint64_t> written;
    for (const double n : numbers) written.push_back(std::bit_cast<std::uint64_t>(n));
    EXPECT_EQ(read, written);
    EXPECT_TRUE(document.hasNonFiniteNumber());
}

// Objects one after another, as the rows of a list: each next to the last of those with the
// same count of keys, which it may take its order from, and with long texts between them.
TEST(DocumentBuilder, MembersInByteOrderTheLastOfEqualKeysWinning) {
    const auto inOrder = [](int count) {
        Members members;
        for (int i = 0; i < count; ++i) members.emplace_back("k" + std::to_string(100 + i), i);
        return members;
    };
    Members shuffled = inOrder(3000);
    for (int i = 0; i < 500; ++i) shuffled.emplace_back("k" + std::to_string(100 + i * 5), -i);
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    const Members objects[] = {
        {{"b", 1}, {"a", 2}},
        {{"b", 3}, {"a", 4}},  // the same keys in the same order
        {{"c", 5}, {"b", 6}},  // as many keys, others
        {{"b", 7}, {"a", 8}},
        {{"a", 1}, {"a", 2}},
        {{"b", 1}, {"a", 2}, {"b", 3}},
        {{"b", 4}, {"a", 5}, {"b", 6}},
        {{"\xff", 1}, {"", 2}, {"\x7f", 3}, {"\xc3\xa9", 4}},
        inOrder(16),
        inOrder(17),
        shuffled,
        shuffled,
    };
    Document::Builder builder;
    builder.startArray();
    for (const Members& members : objects) {
        builder.string(std::string(50'000, 'x'));
        addObject(builder, members);
    }
    builder.endArray();
    const Document document = builder.finish();

    std::size_t i = 0;
    for (const Value element : document.root().elements()) {
        if (element.isString()) continue;
        ASSERT_LT(i, std::size(objects));
        std::map<std::string, int> expected;
        for (const auto& [key, value] : objects[i]) expected[key] = value;
        Members read;
        for (const auto [key, value] : element.members()) read.emplace_back(key, static_cast<int>(value.number()));
        EXPECT_EQ(read, Members(expected.begin(), expected.end())) << "object " << i;
        EXPECT_EQ(element.size(), expected.size());
        for (const auto& [key, value] : expected) {
            const std::optional<Value> found = element.find(key);
            ASSERT_TRUE(found) << key;
            EXPECT_EQ(found->number(), value) << key;
        }
        EXPECT_FALSE(element.find("k")) << "object " << i;
        ++i;
    }
    EXPECT_EQ(i, std::size(objects));
}

// The order found for an object's keys outlives a text long enough to move every text before it.
TEST(DocumentBuilder, KeyOrderOutlivesTextsThatMove) {
    Document::Builder builder;
    builder.startArray();
    builder.string(std::string(100, 'x'));
    addObject(builder, {{"b", 1}, {"a", 2}});
    builder.string(std::string(100'000, 'y'));
    addObject(builder, {{"b", 3}, {"a", 4}});
    builder.endArray();
    EXPECT_EQ(testing::compact(builder.finish()), "[\"" + std::string(100, 'x') + R"(",{"a":2,"b":1},")" +
                                                      std::string(100'000, 'y') + R"(",{"a":4,"b":3}])");
}

}  // namespace
}  // namespace veltrane::json
