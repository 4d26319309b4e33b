// The collection paths of the Secret Service, decoded for matching.
#include "keyring/secret_service.hpp"

#include <gtest/gtest.h>

namespace veltrane::keyring {
namespace {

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
