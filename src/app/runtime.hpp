#pragma once
// What a service command needs for one run: configuration, profile, site, output format and a
// client carrying the profile's token.
#include <chrono>
#include <memory>
#include <string>

#include "app/env.hpp"
#include "client/api_client.hpp"
#include "config/config.hpp"
#include "output/print.hpp"

namespace veltrane::app {

// Whether a command's run-time context reads the profile's token. Only commands that never send
// it skip the store, so that they work where no store is usable.
enum class TokenNeed { Load, Skip };

struct Runtime {
    config::Config Config;
    std::string ProfileName;
    config::Profile Profile;                        // as stored, trailing "/"s and all
    std::string Site;                               // trimmed of white space; may be empty
    output::Format Output = output::Format::Table;  // the view of --output, for commands that print
    bool Verbose = false;
    std::unique_ptr<client::APIClient> Client;  // with the token, unless it was skipped
    // The --timeout value: the client's time limit, and the deadline of the command's request
    // (30 seconds when zero or negative).
    std::chrono::nanoseconds Timeout{};
};

// Loads the configuration, resolves the profile (the current one when profile is empty),
// requires its base URL ("profile %q has no base_url set") and loads its token unless token is
// Skip, all through env. Nothing is sent.
Runtime Build(const Env& env, const std::string& profile, const std::string& site, output::Format output,
              std::chrono::nanoseconds timeout, bool verbose, TokenNeed token = TokenNeed::Load);

}  // namespace veltrane::app
