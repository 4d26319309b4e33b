/*
 * Parses boolean and integer option values by Go's strconv rules, with errors that name the Go
 * function, quote the input and end in the reason.
 */
#include "text/option_value.hpp"

#include <gtest/gtest.h>

#include "core/error.hpp"
#include "error_of.hpp"

namespace veltrane::text {
namespace {

using testing::errorOf;

TEST(Parse, Booleans) {
    // These spellings are the whole set: mixed case such as "tRUE" and surrounding spaces are
    // refused.
    for (const char* t : {"1", "t", "T", "TRUE", "true", "True"}) EXPECT_TRUE(parseBool(t)) << t;
    for (const char* f : {"0", "f", "F", "FALSE", "false", "False"}) EXPECT_FALSE(parseBool(f)) << f;
    for (const char* bad : {"", "yes", "tRUE", " true", "2"}) {
        EXPECT_EQ(errorOf([&] { parseBool(bad); }),
                  std::string("strconv.ParseBool: parsing \"") + bad + "\": invalid syntax");
    }
}

TEST(Parse, IntegersWithBasePrefixes) {
    // A leading 0 alone means octal, so "017" is 15. An underscore may stand between digits or
    // right after a base prefix: "-0b1_0" is -2.
    const struct {
        std::string text;
        std::int64_t value;
    } cases[] = {
        {"0", 0},
        {"42", 42},
        {"-5", -5},
        {"+7", 7},
        {"0x1F", 31},
        {"0X1f", 31},
        {"0o17", 15},
        {"017", 15},
        {"0b101", 5},
        {"1_000", 1000},
        {"0x_1F", 31},
        {"-0b1_0", -2},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(parseInt(c.text), c.value) << c.text;
}

TEST(Parse, IntegerErrors) {
    // "08" fails because 8 is no octal digit. The range is not symmetric: 9223372036854775808 fits
    // only with a minus sign. In the last case the overflow is reported although an "x" follows,
    // so it takes precedence over the bad character behind it.
    const struct {
        std::string text;
        std::string reason;
    } cases[] = {
        {"", "invalid syntax"},
        {"-", "invalid syntax"},
        {"abc", "invalid syntax"},
        {"1.5", "invalid syntax"},
        {"08", "invalid syntax"},
        {"0x", "invalid syntax"},
        {"_1", "invalid syntax"},
        {"1__0", "invalid syntax"},
        {"1_", "invalid syntax"},
        {"1 ", "invalid syntax"},
        {"--1", "invalid syntax"},
        {"9223372036854775808", "value out of range"},
        {"-9223372036854775809", "value out of range"},
        {"99999999999999999999999x", "value out of range"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorOf([&] { parseInt(c.text); }), "strconv.ParseInt: parsing \"" + c.text + "\": " + c.reason);
    }
}

}  // namespace
}  // namespace veltrane::text
