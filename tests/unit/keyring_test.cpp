// The stored record and the collection path matching of the token store.
#include <gtest/gtest.h>

#include "core/error.hpp"
#include "keyring/record.hpp"
#include "keyring/secret_service.hpp"

namespace veltrane::keyring {
namespace {

TEST(Record, EncodesInTheFixedMemberOrder) {
    // The record is compared as exact text, so order and spacing count; "YWJj" is the Base64 form
    // of "abc".
    EXPECT_EQ(encodeRecord("token:dev", "abc"),
              R"({"Key":"token:dev","Data":"YWJj","Label":"","Description":"","KeychainNotTrustApplication":false,)"
              R"("KeychainNotSynchronizable":false})");
    EXPECT_EQ(encodeRecord("token:<a&b>", ""),
              R"({"Key":"token:\u003ca\u0026b\u003e","Data":"","Label":"","Description":"",)"
              R"("KeychainNotTrustApplication":false,"KeychainNotSynchronizable":false})");
    // The last token holds \xff, which is not valid UTF-8; Base64 in Data is what carries such
    // bytes through JSON.
    for (const std::string token : {"", "t", "trailing \t\n", "\u00e9\xff binary \x01"}) {
        EXPECT_EQ(decodeRecord(encodeRecord("token:x", token)), token);
    }
    // Decoding needs only Data: blanks around the object, unknown members and absent ones are
    // accepted.
    EXPECT_EQ(decodeRecord(R"( {"Data": "YWJj", "Other": [1]} )"), "abc");
    EXPECT_EQ(decodeRecord(R"({"Data": ""})"), "");
}

TEST(Record, RejectsBrokenRecords) {
    // Data must be a string of complete Base64: "abc" has three characters where a group takes
    // four.
    for (const char* bad : {"", "null", "[]", "{}", R"({"Data": null})", R"({"Data": 5})", R"({"Data": "abc"})",
                            R"({"Data": "YWJj"} trailing)"}) {
        EXPECT_THROW(decodeRecord(bad), Error) << bad;
    }
}

// An escape is "_" and two hex digits of either case: _2d is "-", and _5f1 is "_" followed by a
// plain 1. One malformed escape leaves the whole path as it was, so /c/a_2dx_y keeps even its
// well-formed _2d.
TEST(SecretService, CollectionPathsAreDecoded) {
    const struct {
        std::string path, decoded;
    } cases[] = {
        {"/org/freedesktop/secrets/collection/veltrane_2dcli", "/org/freedesktop/secrets/collection/veltrane-cli"},
        {"/org/freedesktop/secrets/collection/veltrane_2Dcli", "/org/freedesktop/secrets/collection/veltrane-cli"},
        {"/org/freedesktop/secrets/collection/veltrane_2dcli_5f1",
         "/org/freedesktop/secrets/collection/veltrane-cli_1"},
        {"/org/freedesktop/secrets/collection/login", "/org/freedesktop/secrets/collection/login"},
        {"/c/a_2dx_y", "/c/a_2dx_y"},  // a "_" without two hex digits: left undecoded
        {"/c/a_2", "/c/a_2"},
        {"/c/a_", "/c/a_"},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeObjectPath(c.path), c.decoded) << c.path;
}

}  // namespace
}  // namespace veltrane::keyring
