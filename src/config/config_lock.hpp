#pragma once
// The steps that read, change and write the configuration file, each under its lock, so that
// commands running at the same time serialise and no update overwrites another.
#include <string>

#include "config/config.hpp"
#include "config/file_lock.hpp"

namespace veltrane::config {

// Creates the file's directory and waits up to 10 seconds for the lock "<path>.lock".
// Throws "create config directory: ..." or "lock config file: ...".
FileLock lockConfig(const std::string& path);

// With the lock held: the configuration at path, or the default, which is then written there.
Config loadLocked(const std::string& path);

// With the lock held: writes config to path, first removing what interrupted writes left behind.
void saveLocked(const std::string& path, const Config& config);

// The directory of path and its missing parents. Throws "create config directory: ...".
void makeConfigDirectory(const std::string& path);

}  // namespace veltrane::config
