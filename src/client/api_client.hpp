#pragma once
// The client through which the typed commands talk to the service's JSON API.
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "client/http.hpp"
#include "client/query.hpp"
#include "core/error.hpp"

namespace veltrane::client {

// The moment by which a command's request must be done.
using Deadline = std::chrono::steady_clock::time_point;

// The time a request may take: timeout, or 30 seconds when that is zero or negative.
std::chrono::nanoseconds timeLimit(std::chrono::nanoseconds timeout);

// What each way an exchange can fail is reported as: "<context>: <cause>".
struct FailureContext {
    std::string_view badURL;    // no request can be built from the URL
    std::string_view noAnswer;  // no response: connection, name resolution, time limit, redirects
    std::string_view badBody;   // a response came but its body could not be read whole
};

class APIClient {
public:
    // baseURL loses its trailing "/"s; timeLimit(timeout) limits each exchange; retries are the
    // extra attempts after the first for 429 and 5xx answers; transport carries the exchanges.
    APIClient(const std::string& baseURL, std::chrono::nanoseconds timeout, std::string token, int retries,
              std::unique_ptr<Transport> transport);

    // Each returns the decoded answer: any JSON value, {"status": "ok"} for an empty body, or
    // {"raw": body} for a body that is not JSON. A status outside 200..299 throws the API error
    // "api request failed with status %d: %s" (ErrorCode::API, with status and trimmed body).
    nlohmann::json Get(Deadline deadline, const std::string& path, const std::optional<Query>& query, bool requireAuth);
    nlohmann::json Post(Deadline deadline, const std::string& path, const nlohmann::json& body, bool requireAuth);
    nlohmann::json Patch(Deadline deadline, const std::string& path, const nlohmann::json& body, bool requireAuth);
    nlohmann::json Delete(Deadline deadline, const std::string& path, bool requireAuth);

    // Sends one local file and text fields as multipart/form-data, in one attempt. The answer
    // is decoded as above, except that an empty body gives {"raw": ""}. progress, when given, is
    // told how the body goes out.
    nlohmann::json UploadFile(Deadline deadline, const std::string& path, const std::string& filePath,
                              const std::map<std::string, std::string>& fields, bool requireAuth,
                              UploadProgress* progress = nullptr);

    // Sends an application/x-www-form-urlencoded body by POST, once and without the token, and
    // returns the answer whatever its status; failures are worded by the caller.
    HttpResponse PostForm(Deadline deadline, const std::string& path, std::string form,
                          const FailureContext& failures);

private:
    nlohmann::json requestJSON(Deadline deadline, const std::string& method, const std::string& path,
                               const std::optional<Query>& query, bool requireAuth, const nlohmann::json* body);
    nlohmann::json doJSON(Deadline deadline, const std::string& method, const std::string& url, bool requireAuth,
                          const std::optional<std::string>& body);
    // One exchange: the URL is checked, then the token added (a missing one found before anything
    // is sent), then the request sent within what is left of the deadline.
    HttpResponse exchange(Deadline deadline, HttpRequest request, bool requireAuth, const FailureContext& failures);
    // The time an exchange may take: the client's limit, cut to what is left of the deadline.
    std::chrono::milliseconds exchangeTime(Deadline deadline, const std::string& method, const std::string& url) const;
    void addAuthorization(HttpRequest& request, bool requireAuth) const;

    std::string baseURL_;
    std::chrono::milliseconds timeout_;
    std::string token_;
    int retries_;
    std::unique_ptr<Transport> transport_;
};

// The error of a status outside 200..299.
Error apiError(int status, const std::string& body);

// An answer body as a value: the JSON it holds, else {"raw": body}.
nlohmann::json decodeBody(const std::string& body);

}  // namespace veltrane::client
