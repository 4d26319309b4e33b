#pragma once
// The frame every command that talks to the service runs: the run-time context from the global
// flags first, then the command's own checks, then one request under the deadline, whose answer
// is printed in the --output format; and the steps of that frame for the commands that take them
// one by one (the api family, sign-in and sign-out). runPostsCreate in posts.cpp is the frame as
// it stands: SiteCall (run-time context, then the site), the payload read, then send with one
// APIClient::Post.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/env.hpp"
#include "app/runtime.hpp"
#include "client/api_client.hpp"
#include "json/document.hpp"
#include "output/print.hpp"

namespace veltrane::cmd {

// Build with the environment and the values of its global flags.
app::Runtime buildRuntime(const app::Env& env, app::TokenNeed token = app::TokenNeed::Load);

// The same for a command that prints its answer in the --output view: a view that does not
// exist fails first, before the configuration is read and before anything is sent.
app::Runtime buildPrintingRuntime(const app::Env& env, app::TokenNeed token = app::TokenNeed::Load);

// A deadline timeout from now (30 seconds when zero or negative). Callers pass Runtime::Timeout.
client::Deadline withContext(std::chrono::nanoseconds timeout);

// site, or "site is required; provide --site" when it is empty.
const std::string& requiredSite(const std::string& site);

// Prints a decoded answer on the environment's output in the given format.
void printResult(const app::Env& env, const json::Document& answer, output::Format format);

// One request through the run-time context's client; returns the decoded answer.
using ServiceRequest = std::function<json::Document(client::APIClient&, client::Deadline)>;

class ServiceCall {
public:
    // Builds the run-time context, after checking the --output view; their errors come first.
    explicit ServiceCall(app::Env& env);

    const app::Runtime& runtime() const noexcept { return runtime_; }

    // Opens the deadline, sends request and prints the answer. The deadline covers only the
    // request: nothing of the command's own preparation counts against it.
    void send(const ServiceRequest& request);

private:
    app::Env& env_;
    app::Runtime runtime_;
};

// A command scoped to the --site site: the site is required right after the run-time context.
class SiteCall : public ServiceCall {
public:
    // "site is required; provide --site" when --site is empty or only blanks.
    explicit SiteCall(app::Env& env);

    // The path of a collection of the site, "/<site>/<collection>/".
    std::string path(std::string_view collection) const;
};

}  // namespace veltrane::cmd
