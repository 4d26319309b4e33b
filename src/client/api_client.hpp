#pragma once
// The client through which the commands talk to the service: the typed JSON operations and the
// upload, and any other call, all through the one pipeline of the run.
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "client/call.hpp"
#include "client/pipeline.hpp"
#include "client/query.hpp"
#include "core/error.hpp"
#include "json/document.hpp"

namespace veltrane::client {

// The time a request may take: timeout, or 30 seconds when that is zero or negative.
std::chrono::nanoseconds timeLimit(std::chrono::nanoseconds timeout);

class APIClient {
public:
    // baseURL loses its trailing "/"s; retries are the extra attempts of the JSON operations;
    // transport carries the exchanges.
    APIClient(const std::string& baseURL, std::string token, int retries, std::unique_ptr<Transport> transport);

    // The base URL without its trailing "/"s.
    const std::string& BaseURL() const noexcept { return baseURL_; }

    // Each returns the decoded answer: any JSON value, {"status": "ok"} for an empty body, or
    // {"raw": body} for a body that is not JSON. A status outside 200..299 throws the API error
    // "api request failed with status %d: %s" (ErrorCode::API, with status and trimmed body).
    // The whole call, retries included, ends by deadline.
    json::Document Get(Deadline deadline, const std::string& path, const std::optional<Query>& query, bool requireAuth);
    json::Document Post(Deadline deadline, const std::string& path, json::Value body, bool requireAuth);
    json::Document Patch(Deadline deadline, const std::string& path, json::Value body, bool requireAuth);
    json::Document Delete(Deadline deadline, const std::string& path, bool requireAuth);

    // Sends one local file and text fields as multipart/form-data, in one attempt. The answer
    // is decoded as above, except that an empty body gives {"raw": ""}. progress, when given, is
    // told how the body goes out.
    json::Document UploadFile(Deadline deadline, const std::string& path, const std::string& filePath,
                              const std::map<std::string, std::string>& fields, bool requireAuth,
                              UploadProgress* progress = nullptr);

    // Any other call, as its caller describes it; the answer whatever its status.
    HttpResponse Send(const Call& call) { return pipeline_.send(call); }

private:
    json::Document requestJSON(Deadline deadline, const std::string& method, const std::string& path,
                               const std::optional<Query>& query, bool requireAuth, const json::Value* body);

    std::string baseURL_;
    int retries_;
    Pipeline pipeline_;
};

// The error of a status outside 200..299; its message quotes the trimmed body up to 64 KiB.
Error apiError(int status, std::string body);

// The JSON an answer body holds, decoded in place; none when it holds none. Memory that runs out while decoding is
// the answer's too: Error "read response body: out of memory reading the answer".
std::optional<json::Document> decodeAnswer(std::string& body);

// An answer body as a value: the JSON it holds, else {"raw": body}.
json::Document decodeBody(std::string body);

// The words of the typed operations' failures: "create request: %w", "request failed: %w",
// "read response body: %w", "no token found; run `veltrane auth login`".
CallWords jsonCallWords();

}  // namespace veltrane::client
