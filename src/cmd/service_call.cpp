/*
 * Turns the global flags into a run-time context and carries one request through it. The
 * constructors make the checks that have to fail before anything is sent; send then opens the
 * deadline, calls the request and prints its answer.
 */
#include "cmd/service_call.hpp"

#include "core/error.hpp"

namespace veltrane::cmd {

namespace {

app::Runtime build(const app::Env& env, app::TokenNeed token, output::Format view) {
    const app::GlobalOptions& global = env.global;
    return app::Build(env, global.profile, global.site, view, global.timeout, global.verbose, token);
}

}  // namespace

// A command that prints no answer never looks at --output, which it leaves unchecked.
app::Runtime buildRuntime(const app::Env& env, app::TokenNeed token) {
    return build(env, token, output::Format::Table);
}

app::Runtime buildPrintingRuntime(const app::Env& env, app::TokenNeed token) {
    // parseFormat is evaluated as an argument, so its error comes before app::Build is entered.
    return build(env, token, output::parseFormat(env.global.output));
}

client::Deadline withContext(std::chrono::nanoseconds timeout) {
    // The steady clock keeps a change of the wall clock from moving the deadline.
    return std::chrono::steady_clock::now() + client::timeLimit(timeout);
}

// Returns a reference to its own argument, so the result must not outlive the string passed in.
const std::string& requiredSite(const std::string& site) {
    if (site.empty()) throw Error("site is required; provide --site");
    return site;
}

void printResult(const app::Env& env, const json::Document& answer, output::Format format) {
    output::Print(env.streams, answer, format);
}

ServiceCall::ServiceCall(app::Env& env) : env_(env), runtime_(buildPrintingRuntime(env)) {}

void ServiceCall::send(const ServiceRequest& request) {
    const client::Deadline deadline = withContext(runtime_.Timeout);
    // When request throws, nothing is printed.
    printResult(env_, request(*runtime_.Client, deadline), runtime_.Output);
}

// Called only for its throw.
SiteCall::SiteCall(app::Env& env) : ServiceCall(env) { requiredSite(runtime().Site); }

std::string SiteCall::path(std::string_view collection) const {
    std::string path = "/";
    path.append(runtime().Site).append("/").append(collection).append("/");
    return path;
}

}  // namespace veltrane::cmd
