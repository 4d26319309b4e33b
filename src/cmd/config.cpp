/*
 * Shows and edits the profiles kept in the file at env.configPath(). set and use make their change
 * in a function passed to config::Update, while get and list only load the configuration. A check
 * that fails inside such a function throws before the function has changed anything, and the
 * success line is printed only once Update has returned.
 */
#include "cmd/config.hpp"

#include <ostream>

#include "cmd/commands.hpp"
#include "config/config.hpp"
#include "core/error.hpp"
#include "text/quote.hpp"

namespace veltrane::cmd {

void runConfigSet(const ConfigSetOptions& options, app::Env& env) {
    // Declared outside the function below because the message after the update needs the name
    // chosen in it.
    std::string name;
    config::Update(env.configPath(), [&](config::Config& cfg) {
        // --profile wins over the current profile. On a configuration with no current profile,
        // --profile staging creates staging if missing and makes it current; without --profile the
        // name stays empty and the command fails.
        name = options.profile.empty() ? cfg.CurrentProfile : options.profile;
        if (name.empty()) throw Error("profile cannot be empty");
        config::Profile& profile = cfg.Profiles[name];  // created when missing
        // An empty --base-url means "leave as it is", so a run without the flag keeps the stored
        // address.
        if (!options.baseURL.empty()) profile.BaseURL = options.baseURL;
        if (cfg.CurrentProfile.empty()) cfg.CurrentProfile = name;
    });
    env.streams.out() << "Updated profile " << text::quote(name) << "\n";
}

void runConfigGet(const ConfigGetOptions& options, app::Env& env) {
    const config::Config cfg = config::Load(env.configPath());
    const config::ResolvedProfile resolved = config::ResolveProfile(cfg, options.profile);
    // Prints the name ResolveProfile settled on, as options.profile is empty when the flag is not
    // given.
    env.streams.out() << "profile: " << resolved.name << "\nbase_url: " << resolved.profile.BaseURL << "\n";
}

void runConfigList(const CommandOptions&, app::Env& env) {
    const config::Config cfg = config::Load(env.configPath());
    std::string lines;
    for (const auto& [name, profile] : cfg.Profiles) {
        // The current profile's line starts with "* " and the others with two spaces, so the names
        // line up. With no profiles nothing is printed.
        lines.append(name == cfg.CurrentProfile ? "*" : " ")
            .append(" ")
            .append(name)
            .append(" -> ")
            .append(profile.BaseURL)
            .append("\n");
    }
    env.streams.out() << lines;
}

void runConfigUse(const CommandOptions& options, app::Env& env) {
    // args[0] exists because newConfigUseCmd accepts exactly one argument.
    const std::string& name = options.args[0];
    config::Update(env.configPath(), [&](config::Config& cfg) {
        // Looked up with count, as Profiles[name] would create the missing profile.
        if (cfg.Profiles.count(name) == 0) throw Error("profile " + text::quote(name) + " does not exist");
        cfg.CurrentProfile = name;
    });
    env.streams.out() << "Current profile set to " << text::quote(name) << "\n";
}

std::unique_ptr<cli::Command> newConfigSetCmd(app::Env& env, RunFunction<ConfigSetOptions> run) {
    auto [cmd, options] = newCommand<ConfigSetOptions>("set", "Set profile settings", env, run);
    // This --profile takes the place of the global one for this command.
    cmd->flags().addString("profile", 0, &options.profile, "", "Profile name to update");
    cmd->flags().addString("base-url", 0, &options.baseURL, "", "API base URL");
    return std::move(cmd);
}

std::unique_ptr<cli::Command> newConfigGetCmd(app::Env& env, RunFunction<ConfigGetOptions> run) {
    auto [cmd, options] = newCommand<ConfigGetOptions>("get", "Get profile settings", env, run);
    cmd->flags().addString("profile", 0, &options.profile, "", "Profile name");
    return std::move(cmd);
}

std::unique_ptr<cli::Command> newConfigListCmd(app::Env& env, RunFunction<CommandOptions> run) {
    // command is a member of a temporary here, so it is moved out without std::move.
    return newCommand<CommandOptions>("list", "List all profiles", env, run).command;
}

std::unique_ptr<cli::Command> newConfigUseCmd(app::Env& env, RunFunction<CommandOptions> run) {
    std::unique_ptr<cli::Command> cmd =
        newCommand<CommandOptions>("use [profile]", "Set active profile", env, run).command;
    cmd->args = cli::exactArgs(1);
    return cmd;
}

std::unique_ptr<cli::Command> newConfigCmd(app::Env& env) {
    auto cmd = std::make_unique<cli::Command>("config", "Manage CLI configuration profiles");
    cmd->addCommand(newConfigSetCmd(env));
    cmd->addCommand(newConfigGetCmd(env));
    cmd->addCommand(newConfigListCmd(env));
    cmd->addCommand(newConfigUseCmd(env));
    return cmd;
}

}  // namespace veltrane::cmd
