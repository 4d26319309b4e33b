#include <cstdlib>
#include <string>

#include "config/config.hpp"
#include "core/error.hpp"

namespace veltrane::config {
namespace {

// The shortest lexically equivalent path: repeated and trailing separators dropped, "." and
// ".." parts resolved ("/a/./b/../c/" becomes "/a/c").
std::string cleanPath(std::string_view path) {
    const bool rooted = !path.empty() && path[0] == '/';
    std::string out = rooted ? "/" : "";
    const std::size_t floor = out.size();  // ".." never climbs above this
    std::size_t dotdot = floor;             // nor above ".." parts already kept
    std::size_t r = 0;
    while (r < path.size()) {
        const std::size_t end = std::min(path.find('/', r), path.size());
        const std::string_view part = path.substr(r, end - r);
        r = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (out.size() > dotdot) {
                const std::size_t slash = out.rfind('/');
                out.resize(slash == std::string::npos || slash < floor ? floor : slash);
            } else if (!rooted) {
                if (!out.empty()) out.push_back('/');
                out += "..";
                dotdot = out.size();
            }
            continue;
        }
        if (out.size() > floor) out.push_back('/');
        out.append(part);
    }
    return out.empty() ? "." : out;
}

std::string userConfigDir() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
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
