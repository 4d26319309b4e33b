#include <ostream>

#include "cmd/commands.hpp"
#include "version/build_info.hpp"

namespace veltrane::cmd {

std::unique_ptr<cli::Command> newVersionCmd() {
    auto cmd = std::make_unique<cli::Command>("version", "Show CLI version");
    cmd->run = [](cli::Command& self, const cli::Args&) {
        self.out() << version::AppName << ' ' << version::Version << " (commit=" << version::Commit
                   << ", date=" << version::Date << ")\n";
    };
    return cmd;
}

}  // namespace veltrane::cmd
