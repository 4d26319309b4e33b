/*
 * Derives the configuration file's path from environment variables, adding context to the error
 * when they give no usable directory.
 */
#include <cstdlib>
#include <string>

#include "config/config.hpp"
#include "core/error.hpp"
#include "core/path.hpp"

namespace veltrane::config {
namespace {

std::string userConfigDir() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // An empty variable counts as unset and falls through to HOME, but a relative one is an error
    // and HOME is not tried.
    if (xdg != nullptr && *xdg != '\0') {
        if (xdg[0] != '/') throw Error("path in $XDG_CONFIG_HOME is relative");
        return xdg;
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') throw Error("neither $XDG_CONFIG_HOME nor $HOME are defined");
    return std::string(home) + "/.config";
}

}  // namespace

std::string ConfigPath() {
    std::string dir;
    try {
        dir = userConfigDir();
    } catch (const Error& e) {
        throw Error::wrap("resolve user config dir", e);
    }
    return cleanPath(dir + "/veltrane/config.yaml");
}

}  // namespace veltrane::config
