/*
 * Rewrites path text without asking the filesystem, so symbolic links play no part.
 */
#include "core/path.hpp"

#include <algorithm>

namespace veltrane {

std::string cleanPath(std::string_view path) {
    const bool rooted = !path.empty() && path[0] == '/';
    std::string out = rooted ? "/" : "";
    const std::size_t floor = out.size();  // ".." never climbs above this
    // Text before dotdot is fixed: "../a/.." drops a and leaves "..", while a further ".." is
    // appended, giving "../..".
    std::size_t dotdot = floor;            // nor above ".." parts already kept
    std::size_t r = 0;
    while (r < path.size()) {
        const std::size_t end = std::min(path.find('/', r), path.size());
        const std::string_view part = path.substr(r, end - r);
        r = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (out.size() > dotdot) {
                const std::size_t slash = out.rfind('/');
                // For "/a" the slash at 0 lies below floor 1, so out shrinks to "/" instead of to
                // nothing.
                out.resize(slash == std::string::npos || slash < floor ? floor : slash);
            } else if (!rooted) {
                if (!out.empty()) out.push_back('/');
                out += "..";
                dotdot = out.size();
            }
            continue;
        }
        // A rooted out starts as "/", exactly floor long, so the first part gets no second slash.
        if (out.size() > floor) out.push_back('/');
        out.append(part);
    }
    return out.empty() ? "." : out;
}

std::string baseName(std::string_view path) {
    if (path.empty()) return ".";
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    if (path.empty()) return "/";
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Trailing separators are not ignored here, unlike in baseName: "a/b/" gives "a/b".
std::string parentDirectory(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

}  // namespace veltrane
