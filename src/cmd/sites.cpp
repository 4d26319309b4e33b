#include "cmd/commands.hpp"
#include "cmd/helpers.hpp"
#include "cmd/root.hpp"

namespace veltrane::cmd {
namespace {

// Sends one authenticated GET without a query and prints the answer.
void getAndPrint(cli::Command& self, const std::string& path) {
    const app::Runtime runtime = buildRuntime();
    const client::Deadline deadline = withContext(globalOptions().timeout);
    printResult(self, runtime.Client->Get(deadline, path, std::nullopt, true), runtime.Output);
}

std::unique_ptr<cli::Command> newSitesListCmd() {
    auto cmd = std::make_unique<cli::Command>("list", "List sites");
    cmd->run = [](cli::Command& self, const cli::Args&) { getAndPrint(self, "/sites/"); };
    return cmd;
}

std::unique_ptr<cli::Command> newSitesGetCmd() {
    auto cmd = std::make_unique<cli::Command>("get [site-identifier]", "Get one site by identifier");
    cmd->args = cli::exactArgs(1);
    cmd->run = [](cli::Command& self, const cli::Args& args) { getAndPrint(self, "/sites/" + args[0]); };
    return cmd;
}

}  // namespace

std::unique_ptr<cli::Command> newSitesCmd() {
    auto cmd = std::make_unique<cli::Command>("sites", "Manage sites");
    cmd->addCommand(newSitesListCmd());
    cmd->addCommand(newSitesGetCmd());
    return cmd;
}

}  // namespace veltrane::cmd
