// The choice of profile.
#include "config/config.hpp"

#include <gtest/gtest.h>

#include "error_of.hpp"

namespace veltrane::config {
namespace {

using testing::errorOf;

// An empty argument selects CurrentProfile; a given one has to match exactly, with no trimming or
// change of case.
TEST(ResolveProfile, PicksTheNamedOrCurrentProfile) {
    Config config = defaultConfig();
    config.Profiles["prod"] = Profile{"https://prod/"};
    EXPECT_EQ(ResolveProfile(config, "").name, "dev");
    EXPECT_EQ(ResolveProfile(config, "prod").profile.BaseURL, "https://prod/");
    EXPECT_EQ(errorOf([&] { ResolveProfile(config, "Prod"); }), "profile \"Prod\" does not exist");
    EXPECT_EQ(errorOf([&] { ResolveProfile(config, " prod"); }), "profile \" prod\" does not exist");
    // With both names empty there is nothing to look up, which gets its own message instead of a
    // quoted empty name.
    config.CurrentProfile = "";
    EXPECT_EQ(errorOf([&] { ResolveProfile(config, ""); }), "profile is empty");
    // The fallback name is checked like a given one.
    config.CurrentProfile = "gone";
    EXPECT_EQ(errorOf([&] { ResolveProfile(config, ""); }), "profile \"gone\" does not exist");
}

}  // namespace
}  // namespace veltrane::config
