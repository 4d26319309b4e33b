// JSON reading: numbers as doubles, the first value or exactly one, and what is refused.
#include "json/read.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "core/error.hpp"
#include "error_of.hpp"
#include "json_text.hpp"

namespace veltrane::json {
namespace {

using testing::compact;
using testing::errorOf;

// Checks read, which turns text into a Document, and check, which judges the same text without
// returning one. Accepted text is compared through its numbers or its compact form, refused text
// through the Error thrown. With Extent::First whatever follows the first value is ignored; by
// default it is an error. Both functions must refuse the same texts with the same message.
TEST(JSONRead, NumbersAreDoubles) {
    // 9007199254740993 is 2^53 + 1, halfway between two doubles, and goes to the even one, 2^53;
    // 18446744073709551615 is 2^64 - 1 and rounds up to 2^64.
    const Document value =
        read(R"([7, -3, 9007199254740993, 18446744073709551615, 123456789012345678901234567890, 0.5, -0, 1e5])");
    std::vector<double> numbers;
    for (const Value n : value.root().elements()) {
        ASSERT_EQ(n.kind(), Kind::Number);
        numbers.push_back(n.number());
    }
    EXPECT_EQ(numbers, (std::vector<double>{7.0, -3.0, 9007199254740992.0,  // rounds to the nearest double
                                            18446744073709551616.0, 1.2345678901234568e29, 0.5, -0.0, 1e5}));
    // The vector comparison cannot tell -0.0 from 0.0, as they compare equal, so the sign is
    // checked on its own.
    EXPECT_TRUE(std::signbit(numbers[6]));
    EXPECT_EQ(compact(read(R"({"a": {"b": [1]}})")), R"({"a":{"b":[1]}})");
}

TEST(JSONRead, FirstValueIgnoresWhatFollows) {
    EXPECT_EQ(compact(read(R"({"access_token": "t"} trailing text)", Extent::First)), R"({"access_token":"t"})");
    EXPECT_EQ(compact(read("[1] [2]", Extent::First)), "[1]");
    EXPECT_EQ(read("7 x", Extent::First).root().number(), 7.0);
    // Even here one whole value must come first: blank text has none, and an object cut short
    // after its colon is not one.
    for (const char* bad : {"", "  ", "<html>", "{\"a\":"}) EXPECT_THROW(read(bad, Extent::First), Error) << bad;
}

TEST(JSONRead, RejectsWhatIsNotOneValue) {
    EXPECT_EQ(compact(read("  [1]\n")), "[1]");
    // "[1] x" fails only for what follows the value, and "1e400" fits the grammar but overflows a
    // double.
    for (const char* bad : {"", "   ", "[1] x", "{", "nul", "[1,]", "1e400"}) {
        EXPECT_THROW(read(bad), Error) << bad;
        EXPECT_THROW(check(bad), Error) << bad;
    }
    const std::string deep = std::string(kMaxDepth + 1, '[') + std::string(kMaxDepth + 1, ']');
    // The unary plus turns each lambda into a plain function pointer; without it the two would
    // have different types and could not share one braced list.
    for (const auto& reader : {+[](const std::string& t) { read(t); }, +[](const std::string& t) { check(t); }}) {
        try {
            reader(deep);
            // Without this a reader that accepts the text would pass, since the message is checked
            // only in the handler.
            FAIL() << "deep nesting accepted";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), "exceeded max depth");
        }
    }
    // Exactly kMaxDepth levels must pass, which together with the case above pins the limit from
    // both sides.
    const std::string allowed = std::string(kMaxDepth, '[') + std::string(kMaxDepth, ']');
    EXPECT_NO_THROW(compact(read(allowed)));
    EXPECT_NO_THROW(check(allowed));
    try {
        read("{\"a\" 1}");
        FAIL();
    } catch (const Error& e) {
        // rfind from position 0 can match only at the start, so this is a prefix check. Columns
        // count from 1: in {"a" 1} the stray 1 is the sixth character.
        EXPECT_EQ(std::string(e.message()).rfind("parse error at line 1, column 6", 0), 0u) << e.message();
    }
}

// What is not JSON gets nlohmann's message, the same from read and check.
TEST(JSONRead, MessagesShowTheFaultAtItsPlace) {
    using namespace std::string_literals;
    const std::string kPrefix = "parse error at line 1, column ";
    const std::string digits(100000, '1');
    // Shown text is cut at 65536 bytes. Of 100000 digits 34464 remain; "-1." takes three bytes of
    // the second text, so 65533 digits are shown and 100004 - 65536 = 34468 bytes remain. Its
    // column, 100005, is one past the end, where the exponent's digits are missing.
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"[1] \x01", kPrefix + "5: syntax error while parsing value - invalid literal; last read: '1] <U+0001>'; "
                               "expected end of input"},
        // A NUL is a stray character like that one, although nlohmann's reader stops at it.
        {"[1]\0"s, kPrefix + "4: syntax error while parsing value - invalid literal; last read: '1]<U+0000>'; expected "
                             "end of input"},
        {"\0"s, kPrefix + "1: syntax error while parsing value - invalid literal; last read: '<U+0000>'"},
        {"[\"\\\"\",\0]"s,
         kPrefix + "7: syntax error while parsing value - invalid literal; last read: '\"\\\"\",<U+0000>'"},
        {"tr\0e"s, kPrefix + "3: syntax error while parsing value - invalid literal; last read: 'tr<U+0000>'"},
        {"[\"a\0\"]"s, kPrefix + "4: syntax error while parsing value - invalid string: control character U+0000 (NUL) "
                                 "must be escaped to \\u0000; last read: '\"a<U+0000>'"},
        // A number too long to show is cut as a quoted answer is.
        {digits, "number overflow parsing '" + digits.substr(0, 65536) + " ... (34464 more bytes)'"},
        {"-1." + digits + "e",
         kPrefix +
             "100005: syntax error while parsing value - invalid number; expected '+', '-', or digit after "
             "exponent; last read: '-1." +
             digits.substr(0, 65533) + " ... (34468 more bytes)'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorOf([&] { read(c.text); }), c.message) << c.text.substr(0, 20);
        EXPECT_EQ(errorOf([&] { check(c.text); }), c.message) << c.text.substr(0, 20);
    }
}

}  // namespace
}  // namespace veltrane::json
