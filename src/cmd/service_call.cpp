/*
 * Builds the run-time context once, then times and prints the request a command supplies.
 */
#include "cmd/service_call.hpp"

#include "cmd/helpers.hpp"

namespace veltrane::cmd {

ServiceCall::ServiceCall(app::Env& env) : env_(env), runtime_(buildPrintingRuntime(env)) {}

void ServiceCall::send(const ServiceRequest& request) {
    const client::Deadline deadline = withContext(runtime_.Timeout);
    printResult(env_, request(*runtime_.Client, deadline), runtime_.Output);
}

SiteCall::SiteCall(app::Env& env) : ServiceCall(env) { requiredSite(runtime().Site); }

// Site "blog" and collection "posts" give "/blog/posts/"; the final slash lets callers append an
// identifier directly.
std::string SiteCall::path(std::string_view collection) const {
    std::string path = "/";
    path.append(runtime().Site).append("/").append(collection).append("/");
    return path;
}

}  // namespace veltrane::cmd
