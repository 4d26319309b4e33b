/*
 * Supplies the built-in configuration and picks the profile a command works with.
 */
#include "config/config.hpp"

#include "core/error.hpp"
#include "text/quote.hpp"

namespace veltrane::config {

Config defaultConfig() {
    Config config;
    config.CurrentProfile = "dev";
    config.Profiles["dev"] = Profile{std::string(kLocalDevelopmentURL)};
    return config;
}

ResolvedProfile ResolveProfile(const Config& config, std::string_view name) {
    // A given name wins over CurrentProfile, and only when both are empty is the profile reported
    // as empty.
    std::string chosen(name.empty() ? std::string_view(config.CurrentProfile) : name);
    if (chosen.empty()) throw Error("profile is empty");
    const auto it = config.Profiles.find(chosen);
    if (it == config.Profiles.end()) throw Error("profile " + text::quote(chosen) + " does not exist");
    // The iterator points into config.Profiles, so moving chosen leaves it valid.
    return ResolvedProfile{std::move(chosen), it->second};
}

}  // namespace veltrane::config
