#pragma once
// An exclusive advisory lock (flock) on a file kept for that purpose, held for the object's life.
#include <chrono>
#include <string>

#include "core/unique_fd.hpp"

namespace veltrane::config {

class FileLock {
public:
    // Creates path when missing and waits up to wait for the lock on it. The file is never
    // removed: a removal could let two processes lock different files of the same name.
    // Throws Error "open|flock <path>: <reason>" or "timed out after <wait> waiting for <path>".
    FileLock(const std::string& path, std::chrono::milliseconds wait);

private:
    UniqueFd fd_;  // closing it releases the lock
};

}  // namespace veltrane::config
