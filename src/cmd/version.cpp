/*
 * Prints the build's name, version, commit and date on one line; it builds no run-time context, so
 * it runs without reading the configuration or needing a site.
 */
#include <ostream>

#include "cmd/commands.hpp"
#include "version/build_info.hpp"

namespace veltrane::cmd {

void runVersion(const CommandOptions&, app::Env& env) {
    env.streams.out() << version::AppName << ' ' << version::Version << " (commit=" << version::Commit
                      << ", date=" << version::Date << ")\n";
}

std::unique_ptr<cli::Command> newVersionCmd(app::Env& env, RunFunction<CommandOptions> run) {
    return newCommand<CommandOptions>("version", "Show CLI version", env, run).command;
}

}  // namespace veltrane::cmd
