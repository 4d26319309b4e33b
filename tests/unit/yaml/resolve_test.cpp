// The YAML 1.2 forms as yaml.v3 reads them, where no YAML 1.1 form takes the text as well: only
// these show whether that half of the resolver answers right.
#include "yaml/resolve.hpp"

#include <gtest/gtest.h>

#include <string>

namespace veltrane::yaml {
namespace {

TEST(YAMLResolve, PlainScalarsOnlyYAML12ReadsAsOtherTypes) {
    const struct {
        std::string plain;
        bool text;
    } cases[] = {
        // Integers: prefixes in either case, every underscore dropped first, a sign after 0b or
        // 0o, and 64 bits at most, signed ones with a sign.
        {"0X1F", false},
        {"0B101", false},
        {"0O17", false},
        {"0_x1F", false},
        {"+_1", false},
        {"0o8", true},
        {"0o_", true},
        {"0o-17", false},
        {"-0o-17", true},
        {"-0b-1", true},
        {"0o1777777777777777777777", false},  // the largest unsigned
        {"0o2000000000000000000000", true},
        {"+0o777777777777777777777", false},  // the largest signed
        {"+0o1000000000000000000000", true},
        {"-0o1000000000000000000000", false},  // the smallest signed
        {"-0o1000000000000000000001", true},
        // Floats: an exponent without its sign, digits with leading zeros; after a sign the
        // underscores go, before a leading dot they count.
        {"1.e5", false},
        {"1e+5", false},
        {"08", false},
        {"+._5", false},
        {"-._5", false},
        {"._5", true},
        {".5e_3", true},
        // Dates with one-digit fields, real calendar days only.
        {"2000-2-29", false},
        {"1900-2-29", true},
        {"2024-4-30", false},
        {"2024-4-31", true},
        {"2024-0-1", true},
        {"2024-13-1", true},
        // Times with one-digit fields: in range, any run of spaces before them, a fraction after a
        // period or a comma, and with T a zone of two-digit fields up to 24:60.
        {"2024-1-2 23:59:0", false},
        {"2024-1-2 24:0:0", true},
        {"2024-1-2 23:60:0", true},
        {"2024-1-2 0:0:60", true},
        {"2024-1-2   3:4:5", false},
        {"2024-1-2\t3:4:5", true},
        {"2024-1-2 3:4:5,5", false},
        {"2024-1-2 3:4:5.", true},
        {"2024-1-2 3:4:5Z", true},
        {"2024-1-5T1:2:3.999999999999Z", false},
        {"2024-1-5t1:2:3Z", false},
        {"2024-1-5T1:2:3", true},
        {"2024-1-5T1:2:3+24:60", false},
        {"2024-1-5T1:2:3+25:00", true},
        {"2024-1-5T1:2:3+24:61", true},
        {"2024-1-5T1:2:3+5:30", true},
        // The reserved words in their three spellings only.
        {"NULL", false},
        {"ON", false},
        {"+.Inf", false},
        {"NuLL", true},
        {"yES", true},
        {".Nan", true},
        {"+.nan", true},
        {"<<<", true},
        {"-", true},
        {".", true},
    };
    for (const auto& c : cases) EXPECT_EQ(resolvesToText(c.plain), c.text) << c.plain;
}

}  // namespace
}  // namespace veltrane::yaml
