#pragma once
// The root command "veltrane" with its global flags.
#include <memory>

#include "app/env.hpp"
#include "cli/command.hpp"

namespace veltrane::cmd {

// The whole tree, help included; the global flags are bound to env.global.
std::unique_ptr<cli::Command> newRootCmd(app::Env& env);

// The tree that runs args (the process arguments after the program name), writing to env's
// streams.
std::unique_ptr<cli::Command> newTreeFor(const cli::Args& args, app::Env& env);

// Builds the tree for args and runs them on it. Throws the Error that ended the run, after the
// report on env.streams.err().
void Execute(const cli::Args& args, app::Env& env);

}  // namespace veltrane::cmd
