#pragma once
// Making directories.
#include <string>

namespace veltrane {

// Creates dir and its missing parents with the given permission bits (less the umask).
// Throws Error "mkdir <dir>: <reason>".
void makeDirectories(const std::string& dir, unsigned mode);

}  // namespace veltrane
