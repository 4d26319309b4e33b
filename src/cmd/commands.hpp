#pragma once
// Constructors of the commands below the root, attached by newRootCmd in this order. Each binds
// its commands to env, which outlives the tree.
#include <memory>

#include "app/env.hpp"
#include "cli/command.hpp"

namespace veltrane::cmd {

std::unique_ptr<cli::Command> newVersionCmd(app::Env& env);
std::unique_ptr<cli::Command> newDoctorCmd(app::Env& env);
std::unique_ptr<cli::Command> newConfigCmd(app::Env& env);
std::unique_ptr<cli::Command> newAuthCmd(app::Env& env);
std::unique_ptr<cli::Command> newAPICmd(app::Env& env);
std::unique_ptr<cli::Command> newSitesCmd(app::Env& env);
std::unique_ptr<cli::Command> newPostsCmd(app::Env& env);
std::unique_ptr<cli::Command> newMediaCmd(app::Env& env);

}  // namespace veltrane::cmd
