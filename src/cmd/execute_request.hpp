#pragma once
// Sending one free-form request (api request and the commands made from the manifest).
#include "api/request_options.hpp"
#include "app/env.hpp"
#include "app/runtime.hpp"

namespace veltrane::cmd {

// Checks the options, builds the URL, headers and body, adds the token when options ask for it,
// and sends the request once over a transport of its own within the --timeout deadline. A 2xx
// JSON answer is printed in the --output format, any other 2xx answer as text and a line feed;
// other statuses fail with "api request failed with status %d: %s". With --verbose the status
// goes to env.err first.
void executeAPIRequest(app::Env& env, const app::Runtime& runtime, const api::requestOptions& options);

}  // namespace veltrane::cmd
