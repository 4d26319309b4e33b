#include "yaml/natural_order.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace veltrane::yaml {
namespace {

struct OrderCase {
    std::string a, b;
    bool aFirst, bFirst;  // naturalLess(a, b) and naturalLess(b, a)
};

TEST(NaturalOrder, ComparesRunsOfDigitsByValue) {
    const OrderCase cases[] = {
        {"env2", "env10", true, false},
        {"x9", "x10", true, false},
        {"v1.9", "v1.10", true, false},
        {"9", "10", true, false},
        {"109", "1005", true, false},  // a zero after a non-zero digit counts
        {"1", "01", true, false},      // equal values: the shorter run first
        {"01", "001", true, false},
        {"a1", "a01", true, false},
        {"x5", "x\u0663", true, false},  // ARABIC-INDIC DIGIT THREE counts as far above 9
        {"a", "b", true, false},
        {"B", "a", true, false},  // letters by code point
        {"z", "\u00e9", true, false},
        {"a", "ab", true, false},
        {"abc", "abc", false, false},
        {"x1a", "x10", true, false},  // after a digit a letter comes first
        {"x0", "xa", true, false},    // elsewhere a letter comes last
        {"_", "a", true, false},
        {"a-", "a1", true, false},               // other runes count as the number 0
        {"a-b", "a_b", true, false},             // then by code point
        {"\xff", "\xef\xbf\xbd", false, false},  // an invalid byte is U+FFFD
        {"\xff", "\xff\xfe", true, false},
    };
    for (const OrderCase& c : cases) {
        EXPECT_EQ(naturalLess(c.a, c.b), c.aFirst) << c.a << " < " << c.b;
        EXPECT_EQ(naturalLess(c.b, c.a), c.bFirst) << c.b << " < " << c.a;
    }
}

TEST(NaturalOrder, SortsKeys) {
    std::vector<std::string> keys = {"env10", "b", "a01", "env2", "_", "B", "a1", "item-2", "item-10"};
    std::stable_sort(keys.begin(), keys.end(),
                     [](const std::string& a, const std::string& b) { return naturalLess(a, b); });
    const std::vector<std::string> expected = {"_", "B", "a1", "a01", "b", "env2", "env10", "item-2", "item-10"};
    EXPECT_EQ(keys, expected);
}

}  // namespace
}  // namespace veltrane::yaml
