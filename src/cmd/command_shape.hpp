#pragma once
// The shape of every command: an options record, a constructor that binds the command's flags to
// the record, and a run function run(options, env) that holds the logic. The family's header
// declares all three; the constructor takes the run function, the real one by default, so that a
// test can build the command with one that only keeps the record its flags made. The example to
// follow is posts create: PostsPayloadOptions, runPostsCreate and newPostsCreateCmd in posts.hpp
// and posts.cpp.
//
// Group commands have no options and no run function: a plain cli::Command.
#include <memory>
#include <string>

#include "app/env.hpp"
#include "cli/command.hpp"

namespace veltrane::cmd {

// What every options record holds besides the values of its flags: the positional arguments,
// once the command's argument rule has accepted them.
// Records compare member by member, so that a test can check the whole record a command line makes.
struct CommandOptions {
    cli::Args args;
    bool operator==(const CommandOptions&) const = default;
};

template <class Options>
using RunFunction = void (*)(const Options&, app::Env&);

template <class Options>
struct NewCommand {
    std::unique_ptr<cli::Command> command;
    Options& options;  // lives as long as command
};

// A command whose run function calls run(options, env) on a record of its own.
template <class Options>
NewCommand<Options> newCommand(std::string use, std::string shortText, app::Env& env, RunFunction<Options> run) {
    auto options = std::make_shared<Options>();
    Options& record = *options;
    auto command = std::make_unique<cli::Command>(std::move(use), std::move(shortText));
    command->run = [options = std::move(options), &env, run](cli::Command&, const cli::Args& args) {
        options->args = args;
        run(*options, env);
    };
    return {std::move(command), record};
}

}  // namespace veltrane::cmd
