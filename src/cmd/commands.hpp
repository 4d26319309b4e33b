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
// Given the root, so that the scripts and the manual always cover the whole tree.
std::unique_ptr<cli::Command> newCompletionCmd(app::Env& env, const cli::Command& root);
std::unique_ptr<cli::Command> newDocsCmd(app::Env& env, const cli::Command& root);

}  // namespace veltrane::cmd
