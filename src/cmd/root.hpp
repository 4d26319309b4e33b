#pragma once
// The root command "veltrane" with its global flags.
#include <chrono>
#include <memory>
#include <string>

#include "cli/command.hpp"

namespace veltrane::cmd {

// The values of the global flags for this run.
struct GlobalOptions {
    std::string profile;
    std::string site;
    std::string output;
    bool verbose = false;
    std::chrono::nanoseconds timeout{};
};

GlobalOptions& globalOptions() noexcept;

std::unique_ptr<cli::Command> newRootCmd();

// Builds the tree and runs args (the process arguments after the program name) on it.
// Throws the Error that ended the run, after the report on standard error.
void Execute(const cli::Args& args);

}  // namespace veltrane::cmd
