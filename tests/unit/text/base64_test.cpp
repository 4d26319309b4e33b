/*
 * Checks base64 in both directions against fixed pairs, then the byte offset that decoding reports
 * for bad text.
 */
#include "text/base64.hpp"

#include <gtest/gtest.h>

#include "core/error.hpp"

namespace veltrane::text {
namespace {

TEST(Base64, RoundTrips) {
    const struct {
        std::string bytes, text;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"token with space ", "dG9rZW4gd2l0aCBzcGFjZSA="},
        {std::string("\x00\xff\xfe", 3), "AP/+"},
        {std::string(300, '\xff'), std::string(400, '/')},  // longer than the sink's first room
    };
    for (const auto& c : cases) {
        // Encoding appends, so what the string already held must survive in front.
        std::string encoded = "prefix:";
        appendBase64(encoded, c.bytes);
        EXPECT_EQ(encoded, "prefix:" + c.text);
        EXPECT_EQ(decodeBase64(c.text), c.bytes);
    }
    // Line breaks within the text are skipped, both \r\n and \n.
    EXPECT_EQ(decodeBase64("Zm9v\r\nYmFy\n"), "foobar");
}

TEST(Base64, RejectsIllegalData) {
    const struct {
        std::string text;
        // An incomplete group is reported at its first byte, "Zg" at 0, and data after the padding
        // where it begins, "Zg==Zg==" at 4. The "-" of the URL alphabet is illegal too.
        std::size_t offset;
    } cases[] = {
        {"Zm9v!", 4}, {"Zg", 0}, {"Zg=", 0}, {"Z===", 1}, {"Zm9=x", 4}, {"Zg==Zg==", 4}, {"=", 0}, {"Zm-v", 2},
    };
    for (const auto& c : cases) {
        try {
            decodeBase64(c.text);
            FAIL() << c.text;
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), "illegal base64 data at input byte " + std::to_string(c.offset)) << c.text;
        }
    }
}

}  // namespace
}  // namespace veltrane::text
