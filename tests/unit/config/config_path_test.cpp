// Where the configuration file lives, by the environment.
#include "config/config.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "core/error.hpp"
#include "process.hpp"

namespace veltrane::config {
namespace {

using testing::ScopedEnv;

// An empty variable counts as unset. Paths are cleaned lexically: "/../.." cannot climb above the
// root and vanishes, while the relative "rel/../../r" becomes "../r". A relative HOME is accepted,
// but a relative XDG_CONFIG_HOME is an error and does not fall back to HOME.
TEST(ConfigPath, FromTheEnvironment) {
    const struct {
        std::optional<std::string> xdg, home;
        std::string expected;
    } cases[] = {
        {std::nullopt, "/home/user", "/home/user/.config/veltrane/config.yaml"},
        {"", "/home/user", "/home/user/.config/veltrane/config.yaml"},
        {"/xdg", "/home/user", "/xdg/veltrane/config.yaml"},
        {"/xdg//a/./b/../", std::nullopt, "/xdg/a/veltrane/config.yaml"},
        {std::nullopt, "/home//user/./x/../", "/home/user/.config/veltrane/config.yaml"},
        {std::nullopt, "/../..", "/.config/veltrane/config.yaml"},
        {std::nullopt, "rel/../../r", "../r/.config/veltrane/config.yaml"},
        {"relative/dir", "/home/user", "resolve user config dir: path in $XDG_CONFIG_HOME is relative"},
        {std::nullopt, std::nullopt, "resolve user config dir: neither $XDG_CONFIG_HOME nor $HOME are defined"},
        {"", "", "resolve user config dir: neither $XDG_CONFIG_HOME nor $HOME are defined"},
    };
    for (const auto& c : cases) {
        // Both variables are set or cleared for each row, so the environment the tests are started
        // from cannot decide a result.
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        std::string got;
        // Path and error text share one string, so a single comparison covers both outcomes.
        try {
            got = ConfigPath();
        } catch (const Error& e) {
            got = e.message();
        }
        EXPECT_EQ(got, c.expected);
    }
}

}  // namespace
}  // namespace veltrane::config
