/*
 * Writes doubles with the fewest digits that read back as the same value, in two styles that
 * differ in when they turn to an exponent and how they write it.
 */
#include "text/number_format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace veltrane::text {
namespace {

TEST(NumberFormat, GoStyleShortest) {
    // Plain digits reach from 0.0001 to below 1000000, and the exponent has at least two digits,
    // as in 1e-05. The literal 9007199254740993 is 2^53 + 1, which a double cannot hold, so it is
    // already ...992 before formatting.
    const struct {
        double value;
        std::string text;
    } cases[] = {
        {0, "0"},
        {-0.0, "-0"},
        {7, "7"},
        {-42, "-42"},
        {0.5, "0.5"},
        {999999, "999999"},
        {1000000, "1e+06"},
        {1234567, "1.234567e+06"},
        {1500000, "1.5e+06"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {0.1 + 0.2, "0.30000000000000004"},
        {123456.5, "123456.5"},
        {1e21, "1e+21"},
        {1e100, "1e+100"},
        {5e-324, "5e-324"},
        {9007199254740993.0, "9.007199254740992e+15"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::infinity(), "+Inf"},
        {-std::numeric_limits<double>::infinity(), "-Inf"},
        {std::nan(""), "NaN"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatFloat(c.value), c.text);
}

TEST(NumberFormat, JSONStyle) {
    // Here plain digits reach from 0.000001 to below 1e21, and a small exponent is not padded:
    // 1e-7. Infinities and NaN are absent, as JSON has no numbers for them.
    const struct {
        double value;
        std::string text;
    } cases[] = {
        {0, "0"},
        {-0.0, "-0"},
        {42, "42"},
        {0.5, "0.5"},
        {1234567, "1234567"},
        {1500000, "1500000"},
        {1e20, "100000000000000000000"},
        {1e21, "1e+21"},
        {1.5e300, "1.5e+300"},
        {0.000001, "0.000001"},
        {0.0000001, "1e-7"},
        {-1.25e-10, "-1.25e-10"},
        {1e-100, "1e-100"},
        {9007199254740993.0, "9007199254740992"},
        {0.1 + 0.2, "0.30000000000000004"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatJSONNumber(c.value), c.text);
}

}  // namespace
}  // namespace veltrane::text
