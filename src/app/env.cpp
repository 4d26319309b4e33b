/*
 * Fills an Env with the real system's means, and asks the terminal for its width.
 */
#include "app/env.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include "config/config.hpp"

namespace veltrane::app {
namespace {

std::size_t columnsOfStandardError() {
    winsize size{};
    return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

}  // namespace

Env systemEnv(std::ostream& out, std::ostream& err) {
    // The openers are stored, not called, so nothing is opened here; only the two isatty answers
    // are fixed now.
    return Env{out,
               err,
               GlobalOptions{},
               config::ConfigPath,
               keyring::openStore,
               [] { return std::make_unique<client::HttpSession>(); },
               isatty(STDERR_FILENO) == 1,
               isatty(STDOUT_FILENO) == 1,
               columnsOfStandardError};
}

}  // namespace veltrane::app
