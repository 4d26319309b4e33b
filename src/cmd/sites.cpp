/*
 * Builds the sites command with its list and get leaves and runs them. Both run functions only
 * choose a path and hand it to one helper, which makes the request through a ServiceCall.
 */
#include "cmd/sites.hpp"

#include "cmd/commands.hpp"
#include "cmd/service_call.hpp"

namespace veltrane::cmd {
namespace {

// Sends one authenticated GET without a query and prints the answer.
void getAndPrint(app::Env& env, const std::string& path) {
    ServiceCall call(env);
    call.send([&](client::APIClient& client, client::Deadline deadline) {
        return client.Get(deadline, path, std::nullopt, true);
    });
}

}  // namespace

void runSitesList(const CommandOptions&, app::Env& env) { getAndPrint(env, "/sites/"); }

// The element args[0] exists because newSitesGetCmd sets exactArgs(1), so a direct caller must
// supply one argument itself. The identifier abc gives the path /sites/abc.
void runSitesGet(const CommandOptions& options, app::Env& env) { getAndPrint(env, "/sites/" + options.args[0]); }

std::unique_ptr<cli::Command> newSitesListCmd(app::Env& env, RunFunction<CommandOptions> run) {
    return newCommand<CommandOptions>("list", "List sites", env, run).command;
}

std::unique_ptr<cli::Command> newSitesGetCmd(app::Env& env, RunFunction<CommandOptions> run) {
    std::unique_ptr<cli::Command> cmd =
        newCommand<CommandOptions>("get [site-identifier]", "Get one site by identifier", env, run).command;
    // runSitesGet reads args[0] without looking at the count, so it relies on this.
    cmd->args = cli::exactArgs(1);
    return cmd;
}

std::unique_ptr<cli::Command> newSitesCmd(app::Env& env) {
    auto cmd = std::make_unique<cli::Command>("sites", "Manage sites");
    cmd->addCommand(newSitesListCmd(env));
    cmd->addCommand(newSitesGetCmd(env));
    return cmd;
}

}  // namespace veltrane::cmd
