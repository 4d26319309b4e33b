/*
 * Builds group and operation commands from manifest rows that the caller passes in. The rows are
 * sorted by group and command, cut into runs of equal group names, and kept in one shared vector
 * from which each group later builds its own commands. A command that runs fills its path template
 * in runOperation and hands the request to executeAPIRequest.
 */
#include "cmd/api_generated.hpp"

#include <algorithm>
#include <memory>
#include <vector>

#include "api/request_flags.hpp"
#include "cmd/command_shape.hpp"
#include "cmd/execute_request.hpp"
#include "cmd/helpers.hpp"

namespace veltrane::cmd {
namespace {

using manifest::BuiltInOperation;

struct OperationOptions : CommandOptions {
    api::requestOptions request;
};

// The path template is filled from --path-param only: --site fills nothing.
void runOperation(const OperationOptions& options, app::Env& env) {
    // Built the same way whatever RequireAuth says; that choice travels in the request to
    // executeAPIRequest.
    const app::Runtime runtime = buildRuntime(env);
    api::requestOptions request = options.request;
    request.Path = api::applyPathParams(request.Path, request.PathParams);
    executeAPIRequest(env, runtime, request);
}

std::unique_ptr<cli::Command> newOperationCmd(app::Env& env, const BuiltInOperation& row) {
    std::string shortText(row.summary);
    // A row without a summary is described by its method and path, as in "GET /items".
    if (shortText.empty()) shortText.append(row.method).append(" ").append(row.path);
    auto [cmd, options] = newCommand<OperationOptions>(std::string(row.command), std::move(shortText), env, runOperation);
    cmd->longText.append(row.method).append(" ").append(row.path).append(" (").append(row.operationID).append(")");
    // These presets must come before attachRequestFlags, which takes the current values of the
    // record as flag defaults.
    options.request.Method = row.method;
    options.request.Path = row.path;
    options.request.RequireAuth = true;
    cmd->flags().reserve(12);  // the request flags, --path-param and --help
    api::attachRequestFlags(cmd->flags(), options.request, false);
    cmd->flags().addStringArray("path-param", 0, &options.request.PathParams, {},
                                "Path placeholder value key=value (repeatable)");
    return std::move(cmd);
}

bool byGroupThenCommand(const BuiltInOperation& a, const BuiltInOperation& b) {
    // The group decides first, so group a with command z sorts before group b with command a.
    return a.group != b.group ? a.group < b.group : a.command < b.command;
}

}  // namespace

void addGeneratedGroupCommands(cli::Command& api, app::Env& env, std::vector<BuiltInOperation> rows) {
    // The rows, sorted, shared by the groups' builders; the texts they view outlive the tree (the
    // built-in ones are static).
    auto all = std::make_shared<std::vector<BuiltInOperation>>(std::move(rows));
    // Rows that are already in order skip the sort. The stable sort keeps rows with equal group
    // and command in the order they were given.
    if (!std::is_sorted(all->begin(), all->end(), byGroupThenCommand)) {
        std::stable_sort(all->begin(), all->end(), byGroupThenCommand);
    }
    // Relies on the sort: each run of equal names becomes one group. last starts at first, whose
    // row matches itself, so a range holds at least one row and the loop moves on.
    for (std::size_t first = 0; first < all->size();) {
        std::size_t last = first;
        while (last < all->size() && (*all)[last].group == (*all)[first].group) ++last;
        auto group = std::make_unique<cli::Command>(std::string((*all)[first].group),
                                                    "OpenAPI group command (" + std::to_string(last - first) + " operations)");
        // all is captured by value, so every waiting builder keeps the vector alive after this
        // function returns. env is held by reference and must outlive the commands.
        group->addCommandsLater(
            [&env, all, first, last](cli::Command& self) {
                for (std::size_t i = first; i < last; ++i) self.addCommand(newOperationCmd(env, (*all)[i]));
            },
            true);
        api.addCommand(std::move(group));
        first = last;
    }
}

}  // namespace veltrane::cmd
