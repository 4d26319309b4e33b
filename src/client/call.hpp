#pragma once
// One call to the service as its caller describes it: what to send, whether the token goes
// along, how often to try, and the words of the caller's own failure messages. The pipeline does
// the rest (client/pipeline.hpp).
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/request_body.hpp"
#include "core/upload_progress.hpp"

namespace veltrane::client {

// The moment by which a call must be done, every attempt and redirect included.
using Deadline = std::chrono::steady_clock::time_point;

using Headers = std::vector<std::pair<std::string, std::string>>;

// How each way a call can fail is told. The first three are contexts, "<context>: <cause>"; the
// token messages are whole.
struct CallWords {
    std::string badURL{};         // no request can be made: the URL, the method
    std::string noAnswer{};       // no response: connection, name resolution, time, redirects, headers
    std::string badBody{};        // a response came but its body could not be read whole
    std::string missingToken{};   // the token must go along and none is stored
    std::string unusableToken{};  // the stored token cannot stand in a header
};

struct Call {
    // Every member has an initializer, so designated initializers may leave any out.
    std::string method{};  // sent as it is; refused unless it is an HTTP token
    std::string url{};     // the whole URL
    // Names in any letter case, sent in their canonical spelling; of two with the same name the
    // later wins. Content-Length, Transfer-Encoding and Host are the request's own and dropped.
    Headers headers{};
    std::optional<RequestBody> body{};  // none: no body
    bool sendToken = false;             // Authorization: Bearer <token>, to the base URL's origin only
    // Extra attempts after the first, for the answers that say to try again (429, 503; any 5xx
    // when the method may be repeated).
    int retries = 0;
    Deadline deadline{};
    CallWords words{};
    UploadProgress* progress = nullptr;  // told how the body goes out, when set
};

}  // namespace veltrane::client
