#pragma once
// The configuration file: named profiles, each the base URL of one service installation, and
// the profile used when a command names none.
#include <functional>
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
// file is created with the default, under the file's lock. Reading takes no lock: the file is
// only ever replaced whole.
Config Load(const std::string& path);

// Writes the whole configuration to path. The file is replaced in one step, so a failure leaves
// the previous file as it was. Takes no lock: a change of what was read goes through Update.
void Save(const std::string& path, const Config& config);

// Loads the configuration at path, lets change alter it and saves it, all under the file's lock
// ("<path>.lock"), so that no other command's update is lost in between. Nothing is saved when
// change throws. Throws "lock config file: timed out after 10s waiting for <path>.lock" when
// another process holds the lock that long, and the errors of Load and Save.
void Update(const std::string& path, const std::function<void(Config&)>& change);

// The named profile, or the current one when name is empty.
ResolvedProfile ResolveProfile(const Config& config, std::string_view name);

}  // namespace veltrane::config
