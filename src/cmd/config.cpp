#include <ostream>

#include "cmd/command_shape.hpp"
#include "cmd/commands.hpp"
#include "config/config.hpp"
#include "core/error.hpp"
#include "text/quote.hpp"

namespace veltrane::cmd {
namespace {

struct ConfigSetOptions : CommandOptions {
    std::string profile;
    std::string baseURL;
};

struct ConfigGetOptions : CommandOptions {
    std::string profile;
};

void runConfigSet(const ConfigSetOptions& options, app::Env& env) {
    std::string name;
    config::Update(env.configPath(), [&](config::Config& cfg) {
        name = options.profile.empty() ? cfg.CurrentProfile : options.profile;
        if (name.empty()) throw Error("profile cannot be empty");
        config::Profile& profile = cfg.Profiles[name];  // created when missing
        if (!options.baseURL.empty()) profile.BaseURL = options.baseURL;
        if (cfg.CurrentProfile.empty()) cfg.CurrentProfile = name;
    });
    env.out << "Updated profile " << text::quote(name) << "\n";
}

void runConfigGet(const ConfigGetOptions& options, app::Env& env) {
    const config::Config cfg = config::Load(env.configPath());
    const config::ResolvedProfile resolved = config::ResolveProfile(cfg, options.profile);
    env.out << "profile: " << resolved.name << "\nbase_url: " << resolved.profile.BaseURL << "\n";
}

void runConfigList(const CommandOptions&, app::Env& env) {
    const config::Config cfg = config::Load(env.configPath());
    std::string lines;
    for (const auto& [name, profile] : cfg.Profiles) {
        lines.append(name == cfg.CurrentProfile ? "*" : " ")
            .append(" ")
            .append(name)
            .append(" -> ")
            .append(profile.BaseURL)
            .append("\n");
    }
    env.out << lines;
}

// The one argument is the profile to make current.
void runConfigUse(const CommandOptions& options, app::Env& env) {
    const std::string& name = options.args[0];
    config::Update(env.configPath(), [&](config::Config& cfg) {
        if (cfg.Profiles.count(name) == 0) throw Error("profile " + text::quote(name) + " does not exist");
        cfg.CurrentProfile = name;
    });
    env.out << "Current profile set to " << text::quote(name) << "\n";
}

std::unique_ptr<cli::Command> newConfigSetCmd(app::Env& env) {
    auto [cmd, options] = newCommand<ConfigSetOptions>("set", "Set profile settings", env, runConfigSet);
    // This --profile takes the place of the global one for this command.
    cmd->flags().addString("profile", 0, &options.profile, "", "Profile name to update");
    cmd->flags().addString("base-url", 0, &options.baseURL, "", "API base URL");
    return std::move(cmd);
}

std::unique_ptr<cli::Command> newConfigGetCmd(app::Env& env) {
    auto [cmd, options] = newCommand<ConfigGetOptions>("get", "Get profile settings", env, runConfigGet);
    cmd->flags().addString("profile", 0, &options.profile, "", "Profile name");
    return std::move(cmd);
}

std::unique_ptr<cli::Command> newConfigListCmd(app::Env& env) {
    return newCommand<CommandOptions>("list", "List all profiles", env, runConfigList).command;
}

std::unique_ptr<cli::Command> newConfigUseCmd(app::Env& env) {
    std::unique_ptr<cli::Command> cmd =
        newCommand<CommandOptions>("use [profile]", "Set active profile", env, runConfigUse).command;
    cmd->args = cli::exactArgs(1);
    return cmd;
}

}  // namespace

std::unique_ptr<cli::Command> newConfigCmd(app::Env& env) {
    auto cmd = std::make_unique<cli::Command>("config", "Manage CLI configuration profiles");
    cmd->addCommand(newConfigSetCmd(env));
    cmd->addCommand(newConfigGetCmd(env));
    cmd->addCommand(newConfigListCmd(env));
    cmd->addCommand(newConfigUseCmd(env));
    return cmd;
}

}  // namespace veltrane::cmd
