#pragma once
// Reading whole files, with errors worded "open|read <path>: <reason>".
#include <cstddef>
#include <limits>
#include <string>

namespace veltrane {

// Everything left to read from fd (an empty pipe ends the read). More than limit bytes fail
// with "read <path>: file too large".
std::string readAll(int fd, const std::string& path, std::size_t limit = std::numeric_limits<std::size_t>::max());

// Appends everything left to read from fd to out, with the same limit.
void readAllInto(int fd, const std::string& path, std::string& out,
                 std::size_t limit = std::numeric_limits<std::size_t>::max());

// The whole file at path.
std::string readWholeFile(const std::string& path);

}  // namespace veltrane
