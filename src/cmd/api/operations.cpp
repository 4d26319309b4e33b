/*
 * Turns the rows of the built-in manifest into commands: a group command for each run of rows with
 * the same group name, and under it a command per row. Building is put off twice, since a group
 * makes its operation commands later and a command adds its flags later. When a command runs, its
 * record goes through runOperation, which fills the path template and hands the request to
 * executeAPIRequest.
 */
#include "cmd/api/operations.hpp"

#include <memory>
#include <string>

#include "cmd/api/request.hpp"
#include "cmd/api/request_flags.hpp"
#include "cmd/service_call.hpp"

namespace veltrane::cmd {

// The path template is filled from --path-param only: --site fills nothing.
void runOperation(const OperationOptions& options, app::Env& env) {
    const app::Runtime runtime = buildPrintingRuntime(env, tokenNeed(options.request));
    // options is const, so the template is filled in a copy.
    api::requestOptions request = options.request;
    request.Path = api::applyPathParams(request.Path, request.PathParams);
    executeAPIRequest(env, runtime, request);
}

std::unique_ptr<cli::Command> newOperationCmd(app::Env& env, const manifest::BuiltInOperation& row,
                                              RunFunction<OperationOptions> run) {
    std::string shortText(row.summary);
    if (shortText.empty()) shortText.append(row.method).append(" ").append(row.path);
    auto [cmd, options] = newCommand<OperationOptions>(std::string(row.command), std::move(shortText), env, run);
    cmd->longText.append(row.method).append(" ").append(row.path).append(" (").append(row.operationID).append(")");
    // Set before the flags exist: attachRequestFlags takes the defaults of --method and --auth
    // from this record when the lambda below runs.
    options.request.Method = row.method;
    options.request.Path = row.path;
    options.request.RequireAuth = true;
    api::requestOptions& request = options.request;
    cmd->addFlagsLater([&request](cli::FlagSet& flags) {
        flags.reserve(12);  // the request flags, --path-param and --help
        api::attachRequestFlags(flags, request, api::PathFlag::Left);
        flags.addStringArray("path-param", 0, &request.PathParams, {}, "Path placeholder value key=value (repeatable)");
    });
    // cmd is a structured binding, which a plain return would try to copy, so the move is spelled
    // out.
    return std::move(cmd);
}

void addGeneratedGroupCommands(cli::Command& api, app::Env& env) {
    const std::size_t count = manifest::builtInOperationCount();
    // Rows of one group must be adjacent, since a name that came back after another group would
    // start a second group command. Groups a, a, b give the ranges [0, 2) and [2, 3).
    for (std::size_t first = 0; first < count;) {
        const std::string_view name = manifest::builtInOperation(first).group;
        std::size_t last = first + 1;
        while (last < count && manifest::builtInOperation(last).group == name) ++last;
        auto group = std::make_unique<cli::Command>(
            std::string(name), "OpenAPI group command (" + std::to_string(last - first) + " operations)");
        // The lambda keeps indexes instead of rows and holds env by reference, so env must still
        // exist when the group is built.
        group->addCommandsLater(
            [&env, first, last](cli::Command& self) {
                for (std::size_t i = first; i < last; ++i) {
                    self.addCommand(newOperationCmd(env, manifest::builtInOperation(i)));
                }
            },
            cli::LaterChildren::Runnable);
        api.addCommand(std::move(group));
        first = last;
    }
}

}  // namespace veltrane::cmd
