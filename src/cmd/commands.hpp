#pragma once
// Constructors of the commands below the root, attached by newRootCmd in this order.
#include <memory>

#include "cli/command.hpp"

namespace veltrane::cmd {

std::unique_ptr<cli::Command> newVersionCmd();
std::unique_ptr<cli::Command> newDoctorCmd();
std::unique_ptr<cli::Command> newConfigCmd();

}  // namespace veltrane::cmd
