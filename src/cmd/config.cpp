#include <ostream>

#include "cmd/commands.hpp"
#include "config/config.hpp"
#include "core/error.hpp"
#include "text/quote.hpp"

namespace veltrane::cmd {
namespace {

std::unique_ptr<cli::Command> newConfigSetCmd() {
    struct Options {
        std::string profile;
        std::string baseURL;
    };
    auto options = std::make_shared<Options>();
    auto cmd = std::make_unique<cli::Command>("set", "Set profile settings");
    // This --profile takes the place of the global one for this command.
    cmd->flags().addString("profile", 0, &options->profile, "", "Profile name to update");
    cmd->flags().addString("base-url", 0, &options->baseURL, "", "API base URL");
    cmd->run = [options](cli::Command& self, const cli::Args&) {
        config::Config cfg = config::Load();
        const std::string name = options->profile.empty() ? cfg.CurrentProfile : options->profile;
        if (name.empty()) throw Error("profile cannot be empty");
        config::Profile& profile = cfg.Profiles[name];  // created when missing
        if (!options->baseURL.empty()) profile.BaseURL = options->baseURL;
        if (cfg.CurrentProfile.empty()) cfg.CurrentProfile = name;
        config::Save(cfg);
        self.out() << "Updated profile " << text::quote(name) << "\n";
    };
    return cmd;
}

std::unique_ptr<cli::Command> newConfigGetCmd() {
    auto profileName = std::make_shared<std::string>();
    auto cmd = std::make_unique<cli::Command>("get", "Get profile settings");
    cmd->flags().addString("profile", 0, profileName.get(), "", "Profile name");
    cmd->run = [profileName](cli::Command& self, const cli::Args&) {
        const config::Config cfg = config::Load();
        const config::ResolvedProfile resolved = config::ResolveProfile(cfg, *profileName);
        self.out() << "profile: " << resolved.name << "\nbase_url: " << resolved.profile.BaseURL << "\n";
    };
    return cmd;
}

std::unique_ptr<cli::Command> newConfigListCmd() {
    auto cmd = std::make_unique<cli::Command>("list", "List all profiles");
    cmd->run = [](cli::Command& self, const cli::Args&) {
        const config::Config cfg = config::Load();
        std::string lines;
        for (const auto& [name, profile] : cfg.Profiles) {
            lines.append(name == cfg.CurrentProfile ? "*" : " ")
                .append(" ")
                .append(name)
                .append(" -> ")
                .append(profile.BaseURL)
                .append("\n");
        }
        self.out() << lines;
    };
    return cmd;
}

std::unique_ptr<cli::Command> newConfigUseCmd() {
    auto cmd = std::make_unique<cli::Command>("use [profile]", "Set active profile");
    cmd->args = cli::exactArgs(1);
    cmd->run = [](cli::Command& self, const cli::Args& args) {
        config::Config cfg = config::Load();
        const std::string& name = args[0];
        if (cfg.Profiles.count(name) == 0) throw Error("profile " + text::quote(name) + " does not exist");
        cfg.CurrentProfile = name;
        config::Save(cfg);
        self.out() << "Current profile set to " << text::quote(name) << "\n";
    };
    return cmd;
}

}  // namespace

std::unique_ptr<cli::Command> newConfigCmd() {
    auto cmd = std::make_unique<cli::Command>("config", "Manage CLI configuration profiles");
    cmd->addCommand(newConfigSetCmd());
    cmd->addCommand(newConfigGetCmd());
    cmd->addCommand(newConfigListCmd());
    cmd->addCommand(newConfigUseCmd());
    return cmd;
}

}  // namespace veltrane::cmd
