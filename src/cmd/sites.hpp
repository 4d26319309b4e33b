#pragma once
// The leaves of "sites": their run functions and constructors. Neither has flags of its own.
#include <memory>

#include "app/env.hpp"
#include "cli/command.hpp"
#include "cmd/command_shape.hpp"

namespace veltrane::cmd {

void runSitesList(const CommandOptions& options, app::Env& env);
// The one argument is the site's identifier, typed as it goes into the path.
void runSitesGet(const CommandOptions& options, app::Env& env);

std::unique_ptr<cli::Command> newSitesListCmd(app::Env& env, RunFunction<CommandOptions> run = runSitesList);
std::unique_ptr<cli::Command> newSitesGetCmd(app::Env& env, RunFunction<CommandOptions> run = runSitesGet);

}  // namespace veltrane::cmd
