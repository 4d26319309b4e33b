#pragma once
// The configuration file: named profiles, each the base URL of one service installation, and
// the profile used when a command names none.
#include <map>
#include <string>
#include <string_view>

namespace veltrane::config {

// The address of a service running on this machine, the base URL of the built-in profile.
inline constexpr std::string_view kLocalDevelopmentURL = "http://localhost:8000";

struct Profile {
    std::string BaseURL;
};

struct Config {
    std::string CurrentProfile;
    std::map<std::string, Profile> Profiles;
};

struct ResolvedProfile {
    std::string name;
    Profile profile;
};

// current_profile dev, with the one profile dev at the local development URL.
Config defaultConfig();

// $XDG_CONFIG_HOME/veltrane/config.yaml, or $HOME/.config/veltrane/config.yaml.
// Throws "resolve user config dir: ..." when neither can be used.
std::string ConfigPath();

// Reads the file at path (ConfigPath(), or another place) on top of the default; a missing
// file is created with the default.
Config Load(const std::string& path);

// Writes the whole configuration to path. The file is replaced in one step, so a failure leaves
// the previous file as it was.
void Save(const std::string& path, const Config& config);

// The named profile, or the current one when name is empty.
ResolvedProfile ResolveProfile(const Config& config, std::string_view name);

}  // namespace veltrane::config
