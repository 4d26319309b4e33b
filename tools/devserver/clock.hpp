#pragma once
// Time stamps in the answers.
#include <string>

namespace veltrane::devserver {

// The current time in UTC, ISO 8601 with milliseconds: 2026-03-01T09:30:00.123Z.
std::string timestamp();

}  // namespace veltrane::devserver
