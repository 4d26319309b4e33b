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
    std::ostream& out;  // results, fixed messages, help
    std::ostream& err;  // errors and usage after an error
    GlobalOptions global;
    // Where the configuration file is. Throws "resolve user config dir: ..." when that cannot be told.
    std::function<std::string()> configPath;
    // Opens the token store, afresh for every operation.
    keyring::StoreOpener openTokenStore;
    // A transport for one API client.
    std::function<std::unique_ptr<client::Transport>()> openTransport;
    // Whether err is a terminal, where an upload may show its progress. Control characters in
    // the error line are then shown visibly.
    bool errIsTerminal = false;
    // Whether out is a terminal; control characters in a printed answer are then shown visibly.
    bool outIsTerminal = false;
    // The width in columns of the terminal that err is, asked afresh each time since the window
    // may change; 0 when it cannot be told.
    std::function<std::size_t()> errColumns = [] { return std::size_t{0}; };
};

// The system's: the configuration file under the user's configuration directory, the desktop's
// secret store and libcurl.
Env systemEnv(std::ostream& out, std::ostream& err);

}  // namespace veltrane::app
