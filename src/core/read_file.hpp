#pragma once
// Reading whole files, with errors worded "open|read <path>: <reason>".
#include <cstddef>
#include <limits>
#include <string>

#include "core/unique_fd.hpp"

namespace veltrane {

// Opens path for reading without waiting for a writer: a named pipe that nobody writes to reads
// as empty instead of blocking the run, while one that is being written (a shell's <(...)) is
// read to its end. Throws "open <path>: <reason>".
UniqueFd openForReading(const std::string& path);

// Everything left to read from fd (an empty pipe ends the read). More than limit bytes fail
// with "read <path>: file too large".
std::string readAll(int fd, const std::string& path, std::size_t limit = std::numeric_limits<std::size_t>::max());

// Appends everything left to read from fd to out, with the same limit.
void readAllInto(int fd, const std::string& path, std::string& out,
                 std::size_t limit = std::numeric_limits<std::size_t>::max());

// The whole file at path, with the same limit.
std::string readWholeFile(const std::string& path, std::size_t limit = std::numeric_limits<std::size_t>::max());

}  // namespace veltrane
