#pragma once
// Sending one free-form request (api request and the commands made from the manifest).
#include "app/env.hpp"
#include "app/runtime.hpp"
#include "cmd/api/request_options.hpp"

namespace veltrane::cmd {

// Checks the options, builds the URL, headers and body, and sends the request once through the
// run-time context's client, with its token when options ask for it, within the --timeout deadline. A 2xx
// JSON answer is printed in the --output format, any other 2xx answer as text and a line feed;
// other statuses fail with "api request failed with status %d: %s". With --verbose the status
// goes to env.streams.err() first.
// Whether a request's run-time context reads the token: only when the request sends it.
app::TokenNeed tokenNeed(const api::requestOptions& options);

void executeAPIRequest(app::Env& env, const app::Runtime& runtime, const api::requestOptions& options);

}  // namespace veltrane::cmd
