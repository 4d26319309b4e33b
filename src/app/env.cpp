#include "app/env.hpp"

#include <unistd.h>

#include "config/config.hpp"

namespace veltrane::app {

Env systemEnv(std::ostream& out, std::ostream& err) {
    return Env{out,
               err,
               GlobalOptions{},
               config::ConfigPath,
               keyring::openStore,
               [] { return std::make_unique<client::HttpSession>(); },
               isatty(STDERR_FILENO) == 1,
               isatty(STDOUT_FILENO) == 1};
}

}  // namespace veltrane::app
