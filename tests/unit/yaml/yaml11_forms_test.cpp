// Each YAML 1.1 form on its own, at the edges of its pattern: the resolver asks them only after
// the YAML 1.2 forms, which hide most of what these take.
#include "yaml/yaml11_forms.hpp"

#include <gtest/gtest.h>

#include <string>

namespace veltrane::yaml::yaml11 {
namespace {

TEST(YAML11Forms, EachFormTakesWhatPyYAMLTakes) {
    const struct {
        std::string text;
        bool number, base60, timestamp;
    } cases[] = {
        // Integers: underscores anywhere after the first digit, lower-case prefixes, any size.
        {"0b_", true, false, false},
        {"0b", false, false, false},
        {"0B1", false, false, false},
        {"0X1F", false, false, false},
        {"+0x1f", true, false, false},
        {"0xg", false, false, false},
        {"00", true, false, false},
        {"0_7", true, false, false},
        {"08", false, false, false},
        {"1_", true, false, false},
        {"+1_0", true, false, false},
        {"-_1", false, false, false},
        {"_1", false, false, false},
        {"1" + std::string(30, '0'), true, false, false},
        // Floats: a dot always, an exponent only with its sign, no sign before a leading dot.
        {"1.", true, false, false},
        {"1_.5", true, false, false},
        {"_.5", false, false, false},
        {"1e3", false, false, false},
        {"1.e5", false, false, false},
        {"1.5e3", false, false, false},
        {"1.5E-3", true, false, false},
        {"1.5e+", false, false, false},
        {"1.5e+3_", false, false, false},
        {".5_", true, false, false},
        {"+.5", false, false, false},
        {".5e3", false, false, false},
        {".5e+3", true, false, false},
        {"._5", false, false, false},
        {".inf", false, false, false},  // left to the reserved words
        // Base 60: a second digit only after 0 to 5, a fraction but no exponent.
        {"1:2", false, true, false},
        {"1:09", false, true, false},
        {"1:69", false, false, false},
        {"1:009", false, false, false},
        {"1:5_", false, false, false},
        {"1_0:20", false, true, false},
        {"-1:59", false, true, false},
        {"1:20.", false, true, false},
        {"1:20.5_", false, true, false},
        {"1:20.5e+3", false, false, false},
        {"1:20:", false, false, false},
        {"0:30", false, true, false},  // wider than YAML 1.1's own
        {":20", false, false, false},
        // Timestamps: a date alone has all its digits; fields are never checked.
        {"2024-1-15", false, false, false},
        {"2024-01-5", false, false, false},
        {"2024-99-99", false, false, true},
        {"20240-01-15", false, false, false},
        {"2024-001-15T10:00:00", false, false, false},
        {"2024-1-5T1:00:00", false, false, true},
        {"2024-1-5T1:0:00", false, false, false},
        {"2024-1-5T123:00:00", false, false, false},
        {"2024-01-15\t10:00:00", false, false, true},
        {"2024-01-15 T10:00:00", false, false, false},
        {"2024-01-15T10:00:00.", false, false, true},
        {"2024-01-15T10:00:00.5.5", false, false, false},
        {"2024-01-15T10:00:00 Z", false, false, true},
        {"2024-01-15T10:00:00z", false, false, false},
        {"2024-01-15T10:00:00\t\t+5", false, false, true},
        {"2024-01-15T10:00:00+05:3", false, false, false},
        {"2024-01-15T10:00:00+053", false, false, false},
        {"2024-01-15T10:00:00 ", false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isNumber(c.text), c.number) << c.text;
        EXPECT_EQ(isBase60(c.text), c.base60) << c.text;
        EXPECT_EQ(isTimestamp(c.text), c.timestamp) << c.text;
    }
}

}  // namespace
}  // namespace veltrane::yaml::yaml11
