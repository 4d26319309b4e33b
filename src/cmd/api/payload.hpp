#pragma once
// The body of a free-form request: multipart from --field and --file items, else a form from
// --form items, else JSON from --json or --json-file, else none. Built whole in memory.
#include <optional>
#include <string>
#include <vector>

#include "client/request_body.hpp"
#include "cmd/api/request_options.hpp"

namespace veltrane::api {

struct Payload {
    std::optional<client::RequestBody> body;  // none: no body
    std::string contentType;                  // empty when there is no body
};

// Chosen by how many items of each kind were given, not by what they hold.
Payload buildPayload(const requestOptions& options);

// "use either --json or --json-file, not both" when both are given.
void requireOneJSONSource(const std::string& inlineJSON, const std::string& file);

// The JSON body's bytes as typed or as the file holds them, once they read as one JSON value of
// any kind; none when neither is given. Throws "use either --json or --json-file, not both",
// "invalid --json payload: %w", "read json file: %w" or "invalid json file payload: %w".
std::optional<std::string> resolveJSONPayload(const std::string& inlineJSON, const std::string& file);

// Text parts (one per key of fieldItems) before file parts (one per fileItems item, in order).
// Throws "invalid --file %q, expected field=path", "open upload file %q: %w", "copy file %q: %w".
Payload buildMultipartPayload(const std::vector<std::string>& fileItems, const std::vector<std::string>& fieldItems);

}  // namespace veltrane::api
