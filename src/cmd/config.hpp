/*
 * Declares what the profile commands exchange: flags fill an options record, and the run function
 * receives it with the environment. Commands without flags of their own use plain CommandOptions.
 */
#pragma once
// The leaves of "config": their options records, run functions and constructors.
#include <memory>
#include <string>

#include "app/env.hpp"
#include "cli/command.hpp"
#include "cmd/command_shape.hpp"

namespace veltrane::cmd {

struct ConfigSetOptions : CommandOptions {
    std::string profile;
    // Empty leaves the profile's stored base URL unchanged.
    std::string baseURL;
    // The defaulted comparison includes the CommandOptions base, so two records with different
    // arguments there are not equal.
    bool operator==(const ConfigSetOptions&) const = default;
};

struct ConfigGetOptions : CommandOptions {
    std::string profile;
    bool operator==(const ConfigGetOptions&) const = default;
};

void runConfigSet(const ConfigSetOptions& options, app::Env& env);
void runConfigGet(const ConfigGetOptions& options, app::Env& env);
void runConfigList(const CommandOptions& options, app::Env& env);
// The one argument is the profile to make current.
void runConfigUse(const CommandOptions& options, app::Env& env);

// The run parameter defaults to the real action; passing another function keeps the same flags but
// changes what is executed.
std::unique_ptr<cli::Command> newConfigSetCmd(app::Env& env, RunFunction<ConfigSetOptions> run = runConfigSet);
std::unique_ptr<cli::Command> newConfigGetCmd(app::Env& env, RunFunction<ConfigGetOptions> run = runConfigGet);
std::unique_ptr<cli::Command> newConfigListCmd(app::Env& env, RunFunction<CommandOptions> run = runConfigList);
std::unique_ptr<cli::Command> newConfigUseCmd(app::Env& env, RunFunction<CommandOptions> run = runConfigUse);

}  // namespace veltrane::cmd
