#pragma once
// Constructors of the commands below the root, attached by newRootCmd in this order.
#include <memory>

#include "cli/command.hpp"

namespace veltrane::cmd {

std::unique_ptr<cli::Command> newVersionCmd();
std::unique_ptr<cli::Command> newDoctorCmd();
std::unique_ptr<cli::Command> newConfigCmd();
std::unique_ptr<cli::Command> newAuthCmd();
std::unique_ptr<cli::Command> newSitesCmd();
std::unique_ptr<cli::Command> newPostsCmd();
std::unique_ptr<cli::Command> newMediaCmd();

}  // namespace veltrane::cmd
