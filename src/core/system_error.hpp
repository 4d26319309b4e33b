#pragma once
// Errors from the operating system, worded as "op path: reason" with a lower-case reason
// ("open /x/config.yaml: permission denied").
#include <string>
#include <string_view>

#include "core/error.hpp"

namespace veltrane {

// The reason text of an errno value: the C library's text with a lower-case first letter.
std::string errnoText(int err);

// "op path: reason"; a missing file (ENOENT) carries ErrorCode::FileNotFound.
Error pathError(std::string_view op, std::string_view path, int err);

}  // namespace veltrane
