/*
 * Declares three api commands in pairs: a constructor that builds the command and a run function
 * that receives the filled options record and env. Each constructor's run argument defaults to the
 * matching run function, so a caller can pass another one and look at the record instead.
 */
#pragma once
// The leaves of "api" that the manifest does not make: their options records, run functions and
// constructors.
#include <memory>
#include <string>

#include "app/env.hpp"
#include "cli/command.hpp"
#include "cmd/api/request_options.hpp"
#include "cmd/command_shape.hpp"

namespace veltrane::cmd {

struct APIRequestOptions : CommandOptions {
    api::requestOptions request;
    // Compares the CommandOptions part too, so that base must stay comparable or this operator is
    // deleted.
    bool operator==(const APIRequestOptions&) const = default;
};

struct APIEndpointsOptions : CommandOptions {
    std::string filter;
    bool operator==(const APIEndpointsOptions&) const = default;
};

void runAPIRequest(const APIRequestOptions& options, app::Env& env);
void runAPIEndpoints(const APIEndpointsOptions& options, app::Env& env);
void runAPIGroups(const CommandOptions& options, app::Env& env);

std::unique_ptr<cli::Command> newAPIRequestCmd(app::Env& env, RunFunction<APIRequestOptions> run = runAPIRequest);
std::unique_ptr<cli::Command> newAPIEndpointsCmd(app::Env& env, RunFunction<APIEndpointsOptions> run = runAPIEndpoints);
std::unique_ptr<cli::Command> newAPIGroupsCmd(app::Env& env, RunFunction<CommandOptions> run = runAPIGroups);

}  // namespace veltrane::cmd
