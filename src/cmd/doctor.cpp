#include <ostream>

#include "cmd/commands.hpp"
#include "cmd/root.hpp"
#include "config/config.hpp"
#include "keyring/token_store.hpp"

namespace veltrane::cmd {

std::unique_ptr<cli::Command> newDoctorCmd() {
    auto cmd = std::make_unique<cli::Command>("doctor", "Validate local CLI setup");
    // Each line is out before the next step runs, so a failure shows how far the check got.
    cmd->run = [](cli::Command& self, const cli::Args&) {
        std::ostream& out = self.out();
        const std::string path = config::ConfigPath();  // before anything is written
        out << "config_path: " << path << "\n" << std::flush;
        const config::Config cfg = config::Load();
        const std::string& requested = globalOptions().profile;
        const std::string name = requested.empty() ? cfg.CurrentProfile : requested;
        out << "current_profile: " << name << "\n" << std::flush;
        const config::ResolvedProfile resolved = config::ResolveProfile(cfg, name);
        out << "base_url: " << resolved.profile.BaseURL << "\n" << std::flush;
        // Only whether there is a token is shown, never the token.
        const bool hasToken = !keyring::LoadToken(resolved.name).empty();
        out << "has_token: " << (hasToken ? "yes" : "no") << "\n";
    };
    return cmd;
}

}  // namespace veltrane::cmd
