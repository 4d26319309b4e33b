#include <ostream>

#include "cmd/commands.hpp"
#include "config/config.hpp"
#include "keyring/token_store.hpp"

namespace veltrane::cmd {

// Each line is out before the next step runs, so a failure shows how far the check got.
void runDoctor(const CommandOptions&, app::Env& env) {
    std::ostream& out = env.streams.out();
    const std::string path = env.configPath();  // before anything is written
    out << "config_path: " << path << "\n" << std::flush;
    const config::Config cfg = config::Load(path);
    const std::string& requested = env.global.profile;
    const std::string name = requested.empty() ? cfg.CurrentProfile : requested;
    out << "current_profile: " << name << "\n" << std::flush;
    const config::ResolvedProfile resolved = config::ResolveProfile(cfg, name);
    out << "base_url: " << resolved.profile.BaseURL << "\n" << std::flush;
    // Only whether there is a token is shown, never the token.
    const bool hasToken = !keyring::LoadToken(env.openTokenStore, resolved.name).empty();
    out << "has_token: " << (hasToken ? "yes" : "no") << "\n";
}

std::unique_ptr<cli::Command> newDoctorCmd(app::Env& env, RunFunction<CommandOptions> run) {
    return newCommand<CommandOptions>("doctor", "Validate local CLI setup", env, run).command;
}

}  // namespace veltrane::cmd
