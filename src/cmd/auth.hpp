/*
 * Declares the auth commands; each constructor takes a run function that defaults to the real one
 * beside it, and login alone has a record of its own, for its username and password.
 */
#pragma once
// The leaves of "auth": their options record, run functions and constructors.
#include <memory>
#include <string>

#include "app/env.hpp"
#include "cli/command.hpp"
#include "cmd/command_shape.hpp"

namespace veltrane::cmd {

struct AuthLoginOptions : CommandOptions {
    std::string username;
    std::string password;
    // The comparison takes in the CommandOptions base too, so two records with equal credentials
    // but different args are not equal.
    bool operator==(const AuthLoginOptions&) const = default;
};

void runAuthLogin(const AuthLoginOptions& options, app::Env& env);
void runAuthLogout(const CommandOptions& options, app::Env& env);
void runAuthWhoami(const CommandOptions& options, app::Env& env);

std::unique_ptr<cli::Command> newAuthLoginCmd(app::Env& env, RunFunction<AuthLoginOptions> run = runAuthLogin);
std::unique_ptr<cli::Command> newAuthLogoutCmd(app::Env& env, RunFunction<CommandOptions> run = runAuthLogout);
std::unique_ptr<cli::Command> newAuthWhoamiCmd(app::Env& env, RunFunction<CommandOptions> run = runAuthWhoami);

}  // namespace veltrane::cmd
