#pragma once
// Steps the service commands share: build the run-time context, open the deadline, check the
// site, read a JSON payload file, print the answer.
#include <chrono>
#include <memory>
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

// The path of a collection of a site: "/<site>/<collection>/".
std::string sitePath(const std::string& site, const std::string& collection);

enum class ItemRequest { Get, Delete };

// A command that gets or deletes one item of a site's collection ("posts", "media") by the
// identifier given as its one argument, typed as it goes into the path.
std::unique_ptr<cli::Command> newSiteItemCmd(std::string use, std::string shortText, std::string collection,
                                             ItemRequest request);

// Prints value on the command's output in the given format.
void printResult(const cli::Command& cmd, const nlohmann::json& value, const std::string& format);

}  // namespace veltrane::cmd
