#pragma once
// What a saved configuration reads back as, for the targets that save one and read it again.
#include "config/config.hpp"

namespace veltrane::fuzz {

// The configuration saved, as the reading rules give it back: a file is read on top of the
// default, so a default profile it lacks (no file can say "none") comes back, and so does the
// default's current profile when it names none.
inline config::Config expectedReadBack(config::Config saved) {
    const config::Config defaults = config::defaultConfig();
    for (const auto& [name, profile] : defaults.Profiles) saved.Profiles.try_emplace(name, profile);
    if (saved.CurrentProfile.empty()) saved.CurrentProfile = defaults.CurrentProfile;
    return saved;
}

inline bool sameConfig(const config::Config& a, const config::Config& b) {
    if (a.CurrentProfile != b.CurrentProfile || a.Profiles.size() != b.Profiles.size()) return false;
    for (auto i = a.Profiles.begin(), j = b.Profiles.begin(); i != a.Profiles.end(); ++i, ++j) {
        if (i->first != j->first || i->second.BaseURL != j->second.BaseURL) return false;
    }
    return true;
}

}  // namespace veltrane::fuzz
