#pragma once
// What one run of the program works with: where results and errors go, the global flags as
// parsed, and the ways to reach the configuration file, the token store and the service. Passed
// down to every command, so that nothing of a run lives in process-wide state.
#include <chrono>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "client/http.hpp"
#include "console/streams.hpp"
#include "keyring/token_store.hpp"

namespace veltrane::app {

// The values of the global flags, as parsing leaves them.
struct GlobalOptions {
    std::string profile;
    std::string site;
    std::string output;
    bool verbose = false;
    std::chrono::nanoseconds timeout{};
};

struct Env {
    console::Streams streams;  // standard output and error, and what they are
    GlobalOptions global;
    // Where the configuration file is. Throws "resolve user config dir: ..." when that cannot be told.
    std::function<std::string()> configPath;
    // Opens the token store, afresh for every operation.
    keyring::StoreOpener openTokenStore;
    // A transport for one API client.
    std::function<std::unique_ptr<client::Transport>()> openTransport;
};

// The system's, over streams: the configuration file under the user's configuration directory,
// the desktop's secret store and libcurl.
Env systemEnv(console::Streams streams);

}  // namespace veltrane::app
