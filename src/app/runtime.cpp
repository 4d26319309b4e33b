#include "app/runtime.hpp"

#include "core/error.hpp"
#include "keyring/token_store.hpp"
#include "text/quote.hpp"
#include "text/unicode.hpp"

namespace veltrane::app {

Runtime Build(const Env& env, const std::string& profile, const std::string& site, const std::string& output,
              std::chrono::nanoseconds timeout, bool verbose) {
    Runtime runtime;
    runtime.Config = config::Load(env.configPath());
    config::ResolvedProfile resolved = config::ResolveProfile(runtime.Config, profile);
    if (resolved.profile.BaseURL.empty()) {
        throw Error("profile " + text::quote(resolved.name) + " has no base_url set");
    }
    std::string token = keyring::LoadToken(env.openTokenStore, resolved.name);
    runtime.ProfileName = std::move(resolved.name);
    runtime.Profile = std::move(resolved.profile);
    runtime.Site = std::string(text::trimSpace(site));
    runtime.Output = output;
    runtime.Verbose = verbose;
    constexpr int kRetries = 2;
    runtime.Client = std::make_unique<client::APIClient>(runtime.Profile.BaseURL, timeout, std::move(token), kRetries,
                                                         env.openTransport());
    runtime.Timeout = timeout;
    return runtime;
}

}  // namespace veltrane::app
