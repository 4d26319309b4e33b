/*
 * Parses and formats durations in Go's notation, held as a signed 64-bit count of nanoseconds. The
 * tables cover accepted texts, the exact messages for rejected ones, and the canonical form. Each
 * canonical text is parsed again, which ties the two functions together up to both ends of the
 * range.
 */
#include "text/duration.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "core/error.hpp"

namespace veltrane::text {
namespace {

using std::chrono::nanoseconds;

// Gives a text for success too, so an input accepted by mistake shows up as a mismatch with the
// expected message.
std::string parseError(std::string_view s) {
    try {
        parseDuration(s);
    } catch (const Error& e) {
        return e.message();
    }
    return "(no error)";
}

TEST(Duration, ParsesGoDurations) {
    const std::int64_t s = 1000000000;
    // Parts add up: "1h2m3s4ms5us6ns" is 3723 seconds plus 4005006 ns. Digits finer than a
    // nanosecond are cut, not rounded, so 1.0000000019s is one second and 1 ns. Both micro signs,
    // U+00B5 and U+03BC, are accepted beside "us".
    const struct {
        std::string text;
        std::int64_t ns;
    } cases[] = {
        {"0", 0},
        {"-0", 0},
        {"+0", 0},
        {"0s", 0},
        {"30s", 30 * s},
        {"1m30s", 90 * s},
        {"1.5h", 5400 * s},
        {"500ms", 500000000},
        {"-1.5s", -1500000000},
        {"+5s", 5 * s},
        {".5s", 500000000},
        {"5.s", 5 * s},
        {"1ns", 1},
        {"1us", 1000},
        {"1\u00b5s", 1000},
        {"1\u03bcs", 1000},
        {"1h2m3s4ms5us6ns", 3723 * s + 4005006},
        {"0.0000000001s", 0},
        {"1.0000000019s", s + 1},
        {"9223372036854775807ns", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808ns", std::numeric_limits<std::int64_t>::min()},
        {"2562047h47m16.854775807s", std::numeric_limits<std::int64_t>::max()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseDuration(c.text), nanoseconds(c.ns)) << c.text;
    }
}

TEST(Duration, RejectsWithGoMessages) {
    // The unit is everything up to the next digit or dot, so "1 s" has the unit " s" and "1.2.3s"
    // has none after 1.2. Messages write bytes outside ASCII as \x escapes. 3000000h is well
    // formed but comes to about 1.08e19 ns, above the limit of about 9.22e18.
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"", R"(time: invalid duration "")"},
        {"-", R"(time: invalid duration "-")"},
        {"abc", R"(time: invalid duration "abc")"},
        {"1", R"(time: missing unit in duration "1")"},
        {"30", R"(time: missing unit in duration "30")"},
        {"1.2.3s", R"(time: missing unit in duration "1.2.3s")"},
        {".s", R"(time: invalid duration ".s")"},
        {"1x", R"(time: unknown unit "x" in duration "1x")"},
        {"1 s", R"(time: unknown unit " s" in duration "1 s")"},
        {"1S", R"(time: unknown unit "S" in duration "1S")"},
        {"3\u00b5", R"(time: unknown unit "\xc2\xb5" in duration "3\xc2\xb5")"},
        {"1s\"\\", R"(time: unknown unit "s\"\\" in duration "1s\"\\")"},
        {"1\xffs", R"(time: unknown unit "\xffs" in duration "1\xffs")"},
        {"9223372036854775808ns", R"(time: invalid duration "9223372036854775808ns")"},
        {"99999999999999999999s", R"(time: invalid duration "99999999999999999999s")"},
        {"3000000h", R"(time: invalid duration "3000000h")"},
    };
    for (const auto& c : cases) EXPECT_EQ(parseError(c.text), c.message) << c.text;
}

TEST(Duration, FormatsCanonically) {
    const struct {
        std::int64_t ns;
        std::string text;
    } cases[] = {
        {0, "0s"},
        {1, "1ns"},
        {999, "999ns"},
        {1000, "1\u00b5s"},
        {1500, "1.5\u00b5s"},
        {1000000, "1ms"},
        {500000000, "500ms"},
        {1000000000, "1s"},
        {30000000000, "30s"},
        {90000000000, "1m30s"},
        {3600000000000, "1h0m0s"},
        {3723500000000, "1h2m3.5s"},
        {-30000000000, "-30s"},
        {-1, "-1ns"},
        {std::numeric_limits<std::int64_t>::max(), "2562047h47m16.854775807s"},
        {std::numeric_limits<std::int64_t>::min(), "-2562047h47m16.854775808s"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatDuration(nanoseconds(c.ns)), c.text);
        EXPECT_EQ(parseDuration(c.text), nanoseconds(c.ns)) << c.text;  // the text reads back
    }
}

}  // namespace
}  // namespace veltrane::text
