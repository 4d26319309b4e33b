#pragma once
// Steps the service commands share: build the run-time context, open the deadline, check the
// site, read a JSON payload file, show an upload's progress, print the answer.
#include <chrono>
#include <memory>
#include <string>

#include "app/env.hpp"
#include "app/runtime.hpp"
#include "client/api_client.hpp"
#include "json/document.hpp"
#include "output/print.hpp"
#include "output/progress_line.hpp"

namespace veltrane::cmd {

// Build with the environment and the values of its global flags.
app::Runtime buildRuntime(const app::Env& env, app::TokenNeed token = app::TokenNeed::Load);

// The same for a command that prints its answer in the --output view: a view that does not
// exist fails first, before the configuration is read and before anything is sent.
app::Runtime buildPrintingRuntime(const app::Env& env, app::TokenNeed token = app::TokenNeed::Load);

// A deadline timeout from now (30 seconds when zero or negative). Callers pass Runtime::Timeout.
client::Deadline withContext(std::chrono::nanoseconds timeout);

// site, or "site is required; provide --site" when it is empty.
const std::string& requiredSite(const std::string& site);

// The JSON object in a file: "read file %q: %w", "unmarshal json payload: %w". A file holding
// null gives null.
json::Document readJSONFile(const std::string& path);

// The progress line for an upload when the error stream is a terminal; nullptr otherwise. It is
// wiped when it goes, so it must go before anything else is printed.
std::unique_ptr<output::ProgressLine> uploadProgress(const app::Env& env);

// Prints a decoded answer on the environment's output in the given format.
void printResult(const app::Env& env, const json::Document& answer, output::Format format);

}  // namespace veltrane::cmd
