#include "cmd/api/api.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <ostream>

#include "client/api_client.hpp"
#include "cmd/api/operations.hpp"
#include "cmd/api/request.hpp"
#include "cmd/api/request_flags.hpp"
#include "cmd/commands.hpp"
#include "cmd/service_call.hpp"
#include "core/error.hpp"
#include "json/read.hpp"
#include "json/skim.hpp"
#include "manifest/manifest.hpp"
#include "text/ascii.hpp"
#include "text/excerpt.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"
#include "text/visible_controls.hpp"

namespace veltrane::cmd {
namespace {

using namespace std::chrono_literals;

// The "paths" of the service's OpenAPI document, fetched without the token and within a fixed
// 30 seconds; none when the document is null or has no such member. Only that member is decoded.
std::optional<json::Document> fetchOpenAPIPaths(const app::Runtime& runtime) {
    const client::Call call{
        .method = "GET",
        .url = runtime.Client->BaseURL() + "/openapi.json",
        .deadline = std::chrono::steady_clock::now() + 30s,
        .words = {
            .badURL = "create openapi request", .noAnswer = "fetch openapi spec", .badBody = "read openapi response"}};
    client::HttpResponse response = runtime.Client->Send(call);
    std::string& body = response.body;
    if (response.status < 200 || response.status > 299) {
        throw Error("openapi request failed with status " + std::to_string(response.status) + ": " +
                    text::excerpt(text::trimSpace(body)));
    }
    try {
        json::check(body);
    } catch (const Error& e) {
        throw Error::wrap("parse openapi json", e);
    }
    const json::Kind kind = json::kindOf(body);
    if (kind != json::Kind::Object && kind != json::Kind::Null) {
        throw Error::wrap("parse openapi json",
                          Error("cannot unmarshal " + std::string(json::kindName(kind)) + " into an object"));
    }
    const std::optional<std::string_view> paths = json::memberText(body, "paths");
    if (!paths) return std::nullopt;
    // The member's text takes the place of the whole body, in place.
    const auto start = static_cast<std::size_t>(paths->data() - body.data());
    body.erase(start + paths->size());
    body.erase(0, start);
    return json::Document::decode(body);
}

// The members of an OpenAPI path item that are operations.
constexpr std::array<std::string_view, 8> kOperationMembers = {"get",     "put",  "post",  "delete",
                                                               "options", "head", "patch", "trace"};

// text padded with blanks to width runes; never cut.
std::string padded(std::string text, std::size_t width) {
    const std::size_t runes = text::runeCount(text);
    if (runes < width) text.append(width - runes, ' ');
    return text;
}

}  // namespace

void runAPIRequest(const APIRequestOptions& options, app::Env& env) {
    const app::Runtime runtime = buildPrintingRuntime(env, tokenNeed(options.request));
    // Here, before the method: an operation of the manifest always has its path.
    if (options.request.Path.empty()) throw Error("--path is required");
    executeAPIRequest(env, runtime, options.request);
}

void runAPIEndpoints(const APIEndpointsOptions& options, app::Env& env) {
    const app::Runtime runtime = buildRuntime(env, app::TokenNeed::Skip);
    const std::optional<json::Document> paths = fetchOpenAPIPaths(runtime);
    if (!paths || !paths->root().isObject()) throw Error("openapi spec has no valid paths node");
    const std::string filter = text::toLower(options.filter);
    std::vector<std::string> lines;
    for (const auto& [path, item] : paths->root().members()) {
        if (!item.isObject()) continue;
        // Only the operations: a path item also holds parameters, a summary, servers, extensions.
        for (const std::string_view method : kOperationMembers) {
            if (!item.find(method)) continue;
            std::string line = padded(text::upperASCII(method), 6);
            line.append(" ").append(path);
            if (filter.empty() || text::toLower(line).find(filter) != std::string::npos)
                lines.push_back(std::move(line));
        }
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& line : lines) out.append(line).append("\n");
    out.append("\nTotal endpoints: ").append(std::to_string(lines.size())).append("\n");
    // Paths are the service's text: on a terminal their control characters show, not act.
    env.streams.writeShown(out);
}

void runAPIGroups(const CommandOptions&, app::Env& env) {
    const manifest::operationsManifest loaded = manifest::loadOperationsManifest();
    std::map<std::string, std::size_t> counts;
    for (const manifest::operationDefinition& row : loaded.Operations) ++counts[row.Group];
    std::string out;
    for (const auto& [group, count] : counts) {
        out.append(padded(group, 30)).append(" ").append(std::to_string(count)).append(" operations\n");
    }
    out.append("\nTotal groups: ").append(std::to_string(counts.size())).append("\n");
    out.append("Generated operations: ").append(std::to_string(loaded.OperationCount)).append("\n");
    env.streams.out() << out;
}

std::unique_ptr<cli::Command> newAPIRequestCmd(app::Env& env, RunFunction<APIRequestOptions> run) {
    auto [cmd, options] = newCommand<APIRequestOptions>("request", "Execute an arbitrary API request", env, run);
    cmd->longText = "Supports JSON, form-urlencoded, and multipart uploads so every endpoint can be called.";
    options.request.Method = "GET";
    options.request.RequireAuth = true;
    api::attachRequestFlags(cmd->flags(), options.request, api::PathFlag::Bound);
    return std::move(cmd);
}

std::unique_ptr<cli::Command> newAPIEndpointsCmd(app::Env& env, RunFunction<APIEndpointsOptions> run) {
    auto [cmd, options] = newCommand<APIEndpointsOptions>("endpoints", "List endpoints from OpenAPI spec", env, run);
    cmd->flags().addString("filter", 0, &options.filter, "", "Filter by method/path substring");
    return std::move(cmd);
}

std::unique_ptr<cli::Command> newAPIGroupsCmd(app::Env& env, RunFunction<CommandOptions> run) {
    return newCommand<CommandOptions>("groups", "List generated API groups", env, run).command;
}

std::unique_ptr<cli::Command> newAPICmd(app::Env& env) {
    auto cmd =
        std::make_unique<cli::Command>("api", "Full Veltrane API access",
                                       "Use generic requests or generated endpoint-group subcommands from OpenAPI.");
    // Made when api is reached; the manifest was decoded when the program was built.
    cmd->addCommandsLater(
        [&env](cli::Command& self) {
            self.addCommand(newAPIRequestCmd(env));
            self.addCommand(newAPIEndpointsCmd(env));
            self.addCommand(newAPIGroupsCmd(env));
            addGeneratedGroupCommands(self, env);
        },
        cli::LaterChildren::Runnable);
    return cmd;
}

}  // namespace veltrane::cmd
