#include "app/runtime.hpp"

#include "core/error.hpp"
#include "keyring/token_store.hpp"
#include "text/quote.hpp"
#include "text/unicode.hpp"

namespace veltrane::app {

Runtime Build(const Env& env, const std::string& profile, const std::string& site, const std::string& output,
              std::chrono::nanoseconds timeout, bool verbose, TokenNeed token) {
    Runtime runtime;
    runtime.Config = config::Load(env.configPath());
    config::ResolvedProfile resolved = config::ResolveProfile(runtime.Config, profile);
    if (resolved.profile.BaseURL.empty()) {
        throw Error("profile " + text::quote(resolved.name) + " has no base_url set");
    }
    // Loading libcurl and the libraries behind it is the longest step of a request: it happens
    // while the token store answers. A failure shows when the transport is asked for again,
    // after any failure of the store, as it would without the overlap.
    std::unique_ptr<client::Transport> transport;
    const auto openTransport = [&] {
        try {
            transport = env.openTransport();
        } catch (const Error&) {
        }
    };
    std::string stored;
    if (token == TokenNeed::Load) stored = keyring::LoadToken(env.openTokenStore, resolved.name, openTransport);
    if (!transport) transport = env.openTransport();
    runtime.ProfileName = std::move(resolved.name);
    runtime.Profile = std::move(resolved.profile);
    runtime.Site = std::string(text::trimSpace(site));
    runtime.Output = output;
    runtime.Verbose = verbose;
    constexpr int kRetries = 2;
    runtime.Client =
        std::make_unique<client::APIClient>(runtime.Profile.BaseURL, std::move(stored), kRetries, std::move(transport));
    runtime.Timeout = timeout;
    return runtime;
}

}  // namespace veltrane::app
