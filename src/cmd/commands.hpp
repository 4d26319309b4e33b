#pragma once
// Constructors of the commands below the root, attached by newRootCmd in this order. Each binds
// its commands to env, which outlives the tree. version and doctor are leaves themselves, with
// their run functions here; the leaves of a group are in the group's header (posts.hpp, ...).
#include <memory>

#include "app/env.hpp"
#include "cli/command.hpp"
#include "cmd/command_shape.hpp"

namespace veltrane::cmd {

void runVersion(const CommandOptions& options, app::Env& env);
void runDoctor(const CommandOptions& options, app::Env& env);

std::unique_ptr<cli::Command> newVersionCmd(app::Env& env, RunFunction<CommandOptions> run = runVersion);
std::unique_ptr<cli::Command> newDoctorCmd(app::Env& env, RunFunction<CommandOptions> run = runDoctor);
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
