#include "app/runtime.hpp"

#include <thread>

#include "core/error.hpp"
#include "keyring/token_store.hpp"
#include "text/quote.hpp"
#include "text/unicode.hpp"

namespace veltrane::app {

Runtime Build(const Env& env, const std::string& profile, const std::string& site, output::Format output,
              std::chrono::nanoseconds timeout, bool verbose, TokenNeed token) {
    Runtime runtime;
    runtime.Config = config::Load(env.configPath());
    config::ResolvedProfile resolved = config::ResolveProfile(runtime.Config, profile);
    if (resolved.profile.BaseURL.empty()) {
        throw Error("profile " + text::quote(resolved.name) + " has no base_url set");
    }
    // Loading libcurl and the libraries behind it takes longer than all the token store does: it
    // goes on on a thread of its own from the moment the store's calls are out, when the store's
    // own library is loaded (the dynamic loader loads one library at a time) and nothing will
    // change the environment any more. A failure shows when the transport is asked for again,
    // after any failure of the store, as it would without the overlap.
    std::unique_ptr<client::Transport> transport;
    std::jthread loading;  // joined before transport goes, on every path
    // A thread that cannot start (no room for its stack, say) leaves the loading to this one.
    const auto startLoading = [&]() noexcept {
        try {
            loading = std::jthread([&] {
                try {
                    transport = env.openTransport();
                } catch (...) {
                }
            });
        } catch (...) {
        }
    };
    std::string stored;
    if (token == TokenNeed::Load) stored = keyring::LoadToken(env.openTokenStore, resolved.name, startLoading);
    if (loading.joinable()) loading.join();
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
