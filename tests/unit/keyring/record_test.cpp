// The record the token store keeps for a token.
#include "keyring/record.hpp"

#include <gtest/gtest.h>

#include "core/error.hpp"

namespace veltrane::keyring {
namespace {

TEST(Record, EncodesInTheFixedMemberOrder) {
    EXPECT_EQ(encodeRecord("token:dev", "abc"),
              R"({"Key":"token:dev","Data":"YWJj","Label":"","Description":"","KeychainNotTrustApplication":false,)"
              R"("KeychainNotSynchronizable":false})");
    EXPECT_EQ(encodeRecord("token:<a&b>", ""),
              R"({"Key":"token:\u003ca\u0026b\u003e","Data":"","Label":"","Description":"",)"
              R"("KeychainNotTrustApplication":false,"KeychainNotSynchronizable":false})");
    // Base64 lets a token with the byte 0xff, which is not valid UTF-8, come back unchanged.
    for (const std::string token : {"", "t", "trailing \t\n", "\u00e9\xff binary \x01"}) {
        EXPECT_EQ(decodeRecord(encodeRecord("token:x", token)), token);
    }
    EXPECT_EQ(decodeRecord(R"( {"Data": "YWJj", "Other": [1]} )"), "abc");
    EXPECT_EQ(decodeRecord(R"({"Data": ""})"), "");
}

TEST(Record, RejectsBrokenRecords) {
    // A null or missing Data is an error, unlike an empty one, and "abc" fails because padded
    // base64 comes in groups of four characters.
    for (const char* bad : {"", "null", "[]", "{}", R"({"Data": null})", R"({"Data": 5})", R"({"Data": "abc"})",
                            R"({"Data": "YWJj"} trailing)"}) {
        EXPECT_THROW(decodeRecord(bad), Error) << bad;
    }
}

}  // namespace
}  // namespace veltrane::keyring
