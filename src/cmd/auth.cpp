#include <ostream>

#include "client/http.hpp"
#include "client/query.hpp"
#include "cmd/commands.hpp"
#include "cmd/helpers.hpp"
#include "cmd/root.hpp"
#include "config/config.hpp"
#include "core/error.hpp"
#include "keyring/token_store.hpp"
#include "text/inline_format.hpp"
#include "text/json_parse.hpp"
#include "text/quote.hpp"

namespace veltrane::cmd {
namespace {

using namespace std::chrono_literals;

// The sign-in exchange, sent once with a client of its own and no bearer token.
nlohmann::json requestLogin(const app::Runtime& runtime, const std::string& username, const std::string& password) {
    const std::string form = client::encodeQuery({{"grant_type", {"password"}}, {"password", {password}}, {"username", {username}}});
    const std::chrono::nanoseconds timeout = globalOptions().timeout;
    const client::Deadline deadline = withContext(timeout);
    const std::string url = runtime.Client->baseURL() + "/auth/login";
    client::HttpRequest request{
        "POST", url, {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}}, form};

    client::HttpResponse response;
    try {
        client::checkRequestURL(url);
    } catch (const client::HttpFailure& failure) {
        throw Error::wrap("create login request", Error(failure.message));
    }
    try {
        // Without a --timeout the client has no limit of its own; the deadline still holds.
        auto limit = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (timeout > 0ns) limit = std::min(limit, std::chrono::ceil<std::chrono::milliseconds>(timeout));
        client::HttpSession http;
        response = http.send(request, std::max(limit, 1ms));
    } catch (const client::HttpFailure& failure) {
        throw Error::wrap(failure.stage == client::HttpFailure::Stage::Body ? "decode login response" : "login request failed",
                          Error(failure.message));
    }

    nlohmann::json answer;
    try {
        answer = text::parseFirstJSON(response.body);
    } catch (const Error& e) {
        throw Error::wrap("decode login response", e);
    }
    if (answer.is_null()) answer = nlohmann::json::object();
    if (!answer.is_object()) throw Error::wrap("decode login response", Error("the answer is not a JSON object"));
    if (response.status < 200 || response.status > 299) {
        throw Error("login failed with status " + std::to_string(response.status) + ": " + text::inlineText(answer));
    }
    return answer;
}

std::unique_ptr<cli::Command> newAuthLoginCmd() {
    struct Options {
        std::string username;
        std::string password;
    };
    auto options = std::make_shared<Options>();
    auto cmd = std::make_unique<cli::Command>("login", "Login and store access token");
    cmd->flags().addString("username", 0, &options->username, "", "Username");
    cmd->flags().addString("password", 0, &options->password, "", "Password");
    cmd->run = [options](cli::Command& self, const cli::Args&) {
        const app::Runtime runtime = buildRuntime();
        if (options->username.empty() || options->password.empty()) {
            throw Error("username and password are required");
        }
        const nlohmann::json answer = requestLogin(runtime, options->username, options->password);
        const auto token = answer.find("access_token");
        if (token == answer.end()) throw Error("access_token missing in response");
        if (!token->is_string() || token->get_ref<const std::string&>().empty()) {
            throw Error("access_token in response is invalid");
        }
        keyring::SaveToken(runtime.ProfileName, token->get<std::string>());

        config::Config cfg = config::Load();
        cfg.CurrentProfile = runtime.ProfileName;
        config::Save(cfg);
        self.out() << "Login successful for profile " << text::quote(runtime.ProfileName) << "\n";
    };
    return cmd;
}

std::unique_ptr<cli::Command> newAuthLogoutCmd() {
    auto cmd = std::make_unique<cli::Command>("logout", "Remove token from secure store");
    cmd->run = [](cli::Command& self, const cli::Args&) {
        const app::Runtime runtime = buildRuntime();
        keyring::DeleteToken(runtime.ProfileName);
        self.out() << "Logged out profile " << text::quote(runtime.ProfileName) << "\n";
    };
    return cmd;
}

std::unique_ptr<cli::Command> newAuthWhoamiCmd() {
    auto cmd = std::make_unique<cli::Command>("whoami", "Show current authenticated user");
    cmd->run = [](cli::Command& self, const cli::Args&) {
        const app::Runtime runtime = buildRuntime();
        const client::Deadline deadline = withContext(globalOptions().timeout);
        const nlohmann::json user = runtime.Client->Get(deadline, "/auth/currentuser", std::nullopt, true);
        printResult(self, user, runtime.Output);
    };
    return cmd;
}

}  // namespace

std::unique_ptr<cli::Command> newAuthCmd() {
    auto cmd = std::make_unique<cli::Command>("auth", "Authentication commands");
    cmd->addCommand(newAuthLoginCmd());
    cmd->addCommand(newAuthLogoutCmd());
    cmd->addCommand(newAuthWhoamiCmd());
    return cmd;
}

}  // namespace veltrane::cmd
