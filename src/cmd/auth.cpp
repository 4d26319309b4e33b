/*
 * Implements the auth commands: signing in, signing out and showing the current user. Login posts
 * the credentials through requestLogin, checks the token in the answer, stores it under the
 * profile's name and then makes that profile current. Logout and whoami work on the profile that
 * the run-time context resolves, logout through the token store and whoami through a ServiceCall.
 * The constructors at the end bind flags to the option records and gather the commands under auth.
 */
#include "cmd/auth.hpp"

#include <ostream>

#include "client/api_client.hpp"
#include "client/header_value.hpp"
#include "client/query.hpp"
#include "cmd/commands.hpp"
#include "cmd/service_call.hpp"
#include "config/config.hpp"
#include "core/error.hpp"
#include "json/inline_text.hpp"
#include "json/read.hpp"
#include "keyring/token_store.hpp"
#include "text/excerpt.hpp"
#include "text/quote.hpp"

namespace veltrane::cmd {
namespace {

// The sign-in exchange: sent once, without a bearer token; the answer must be a JSON object
// whatever its status (null counts as one without members).
json::Document requestLogin(const app::Runtime& runtime, const std::string& username, const std::string& password) {
    // The credentials go in the form body, not in the URL, and encodeQuery escapes them, so a
    // password may hold "&" or "=".
    const client::Call call{
        .method = "POST",
        .url = runtime.Client->BaseURL() + "/auth/login",
        .headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}},
        .body = client::encodeQuery({{"grant_type", {"password"}}, {"password", {password}}, {"username", {username}}}),
        .deadline = withContext(runtime.Timeout),
        .words = {
            .badURL = "create login request", .noAnswer = "login request failed", .badBody = "decode login response"}};
    client::HttpResponse response = runtime.Client->Send(call);
    std::optional<json::Document> answer;
    try {
        answer = json::read(std::move(response.body), json::Extent::First);
    } catch (const Error& e) {
        // Uses the same words as .badBody above, so a body that cannot be read and one that cannot
        // be parsed are reported alike.
        throw Error::wrap("decode login response", e);
    }
    const json::Kind kind = answer->root().kind();
    if (kind != json::Kind::Object && kind != json::Kind::Null) {
        throw Error::wrap("decode login response", Error("the answer is not a JSON object"));
    }
    // Checked after decoding, so an error page in HTML, say with status 502, is reported as
    // "decode login response" and not by its status.
    if (response.status < 200 || response.status > 299) {
        // Stands for a null answer, which has no members to show: "login failed with status 500:
        // map[]".
        std::string shown = "map[]";
        if (kind == json::Kind::Object) {
            shown = text::collectExcerpt([&](text::TextSink& out) { json::writeInline(out, answer->root()); });
        }
        throw Error("login failed with status " + std::to_string(response.status) + ": " + shown);
    }
    // answer is an optional, so the document inside has to be moved out explicitly.
    return std::move(*answer);
}

}  // namespace

void runAuthLogin(const AuthLoginOptions& options, app::Env& env) {
    const app::Runtime runtime = buildRuntime(env);
    // Stops before any request is sent when either value is empty.
    if (options.username.empty() || options.password.empty()) throw Error("username and password are required");
    const json::Document answer = requestLogin(runtime, options.username, options.password);
    const std::optional<json::Value> token = answer.root().find("access_token");
    if (!token) throw Error("access_token missing in response");
    // A token that could not stand in a header line would add lines of its own to every request.
    if (!token->isString() || token->string().empty() || !client::validHeaderValue(token->string())) {
        throw Error("access_token in response is invalid");
    }
    // Stored before the config is touched: if saving throws, the current profile stays as it was.
    // If the config update below throws instead, the token is already stored and no success line
    // is printed.
    keyring::SaveToken(env.openTokenStore, runtime.ProfileName, std::string(token->string()));

    // Signing in also switches profiles: the profile used here becomes the current one, even if
    // another was current before.
    config::Update(env.configPath(), [&](config::Config& cfg) { cfg.CurrentProfile = runtime.ProfileName; });
    env.streams.out() << "Login successful for profile " << text::quote(runtime.ProfileName) << "\n";
}

void runAuthLogout(const CommandOptions&, app::Env& env) {
    const app::Runtime runtime = buildRuntime(env);
    // Nothing is sent to the service and the config is not edited here, so the profile itself
    // remains.
    keyring::DeleteToken(env.openTokenStore, runtime.ProfileName);
    env.streams.out() << "Logged out profile " << text::quote(runtime.ProfileName) << "\n";
}

void runAuthWhoami(const CommandOptions&, app::Env& env) {
    ServiceCall call(env);
    // ServiceCall supplies the client and the deadline; the lambda adds just the path and
    // arguments of this one request.
    call.send([](client::APIClient& client, client::Deadline deadline) {
        return client.Get(deadline, "/auth/currentuser", std::nullopt, true);
    });
}

std::unique_ptr<cli::Command> newAuthLoginCmd(app::Env& env, RunFunction<AuthLoginOptions> run) {
    auto [cmd, options] = newCommand<AuthLoginOptions>("login", "Login and store access token", env, run);
    cmd->flags().addString("username", 0, &options.username, "", "Username");
    // addString returns a reference to the new flag, so secret is set on the flag inside the set
    // and not on a copy.
    cmd->flags().addString("password", 0, &options.password, "", "Password").secret = true;
    return std::move(cmd);
}

std::unique_ptr<cli::Command> newAuthLogoutCmd(app::Env& env, RunFunction<CommandOptions> run) {
    // The command is a member of a temporary, so it is moved out without std::move, unlike the
    // structured binding in newAuthLoginCmd.
    return newCommand<CommandOptions>("logout", "Remove token from secure store", env, run).command;
}

std::unique_ptr<cli::Command> newAuthWhoamiCmd(app::Env& env, RunFunction<CommandOptions> run) {
    return newCommand<CommandOptions>("whoami", "Show current authenticated user", env, run).command;
}

std::unique_ptr<cli::Command> newAuthCmd(app::Env& env) {
    auto cmd = std::make_unique<cli::Command>("auth", "Authentication commands");
    // No run function is passed to these constructors, so each command gets its default one.
    cmd->addCommand(newAuthLoginCmd(env));
    cmd->addCommand(newAuthLogoutCmd(env));
    cmd->addCommand(newAuthWhoamiCmd(env));
    return cmd;
}

}  // namespace veltrane::cmd
