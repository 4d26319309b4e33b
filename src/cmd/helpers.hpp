#pragma once
// Steps the service commands share: build the run-time context, open the deadline, check the
// site, read a JSON payload file, print the answer.
#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

#include "app/runtime.hpp"
#include "cli/command.hpp"
#include "client/api_client.hpp"

namespace veltrane::cmd {

// Build with the values of the global flags.
app::Runtime buildRuntime();

// A deadline timeout from now (30 seconds when zero or negative).
client::Deadline withContext(std::chrono::nanoseconds timeout);

// site, or "site is required; provide --site" when it is empty.
const std::string& requiredSite(const std::string& site);

// The JSON object in a file: "read file %q: %w", "unmarshal json payload: %w". A file holding
// null gives null.
nlohmann::json readJSONFile(const std::string& path);

// Prints value on the command's output in the given format.
void printResult(const cli::Command& cmd, const nlohmann::json& value, const std::string& format);

}  // namespace veltrane::cmd
