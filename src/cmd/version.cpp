#include <ostream>

#include "cmd/command_shape.hpp"
#include "cmd/commands.hpp"
#include "version/build_info.hpp"

namespace veltrane::cmd {
namespace {

void runVersion(const CommandOptions&, app::Env& env) {
    env.out << version::AppName << ' ' << version::Version << " (commit=" << version::Commit
            << ", date=" << version::Date << ")\n";
}

}  // namespace

std::unique_ptr<cli::Command> newVersionCmd(app::Env& env) {
    return newCommand<CommandOptions>("version", "Show CLI version", env, runVersion).command;
}

}  // namespace veltrane::cmd
