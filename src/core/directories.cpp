/*
 * Creates a directory path from the top down by recursing into the parent before making the
 * directory itself.
 */
#include "core/directories.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "core/path.hpp"
#include "core/system_error.hpp"

namespace veltrane {

void makeDirectories(const std::string& dir, unsigned mode) {
    struct stat info {};
    if (stat(dir.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return;
        throw pathError("mkdir", dir, ENOTDIR);
    }
    const std::string parent = parentDirectory(dir);
    // The recursion ends at an existing directory, or where the parent is the root, the current
    // directory or dir itself.
    if (parent != dir && parent != "." && parent != "/") makeDirectories(parent, mode);
    if (mkdir(dir.c_str(), mode) != 0) {
        // Saved because the lstat below can overwrite errno.
        const int err = errno;
        // Someone else may have made it in the meantime.
        if (lstat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return;
        throw pathError("mkdir", dir, err);
    }
}

}  // namespace veltrane
