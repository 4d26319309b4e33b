#pragma once
// veltrane on fakes (cmd_on_fakes.hpp), with profiles of the test's choosing in the configuration
// and the token stored for a profile at hand.
#include <string>
#include <utility>
#include <vector>

#include "cmd_on_fakes.hpp"
#include "keyring/token_store.hpp"
#include "process.hpp"

namespace veltrane::testing {

class ServiceOnFakes : public CommandsOnFakes {
protected:
    // The configuration file with these profiles (name and base URL); current is the one in use.
    void profiles(const std::string& current, const std::vector<std::pair<std::string, std::string>>& named) {
        std::string text = "current_profile: " + current + "\nprofiles:\n";
        for (const auto& [name, url] : named) text += "    " + name + ":\n        base_url: \"" + url + "\"\n";
        writeFile(veltrane.configPath, text);
    }

    std::string storedToken(const std::string& profile) { return keyring::LoadToken(store.opener(), profile); }
};

}  // namespace veltrane::testing
