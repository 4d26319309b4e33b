#include "client/api_client.hpp"

#include <new>

#include "json/write.hpp"
#include "text/excerpt.hpp"
#include "text/unicode.hpp"

namespace veltrane::client {
namespace {

using namespace std::chrono_literals;
constexpr std::chrono::seconds kDefaultTimeout = 30s;

}  // namespace

std::chrono::nanoseconds timeLimit(std::chrono::nanoseconds timeout) {
    return timeout <= 0ns ? std::chrono::nanoseconds(kDefaultTimeout) : timeout;
}

Error apiError(int status, std::string body) {
    const std::string_view trimmed = text::trimSpace(body);
    // Built before body is cut, because trimmed is a view into body and the edits below would
    // change the bytes it shows.
    std::string message = "api request failed with status " + std::to_string(status) + ": " + text::excerpt(trimmed);
    // Trimmed in place: an answer may be large, and is kept once.
    if (trimmed.empty()) {
        body.clear();
    } else {
        const auto start = static_cast<std::size_t>(trimmed.data() - body.data());
        // The tail goes first, while start still counts from the old beginning. For "  no\n",
        // start is 2 and the trimmed size 2: erasing from 4 leaves "  no", then dropping 2 bytes
        // leaves "no".
        body.erase(start + trimmed.size());
        body.erase(0, start);
    }
    return Error::api(std::move(message), status, std::move(body));
}

namespace {

// {key: text}
json::Document objectWithText(std::string_view key, std::string_view text) {
    json::Document::Builder object;
    object.startObject();
    object.key(key);
    object.string(text);
    object.endObject();
    return object.finish();
}

}  // namespace

std::optional<json::Document> decodeAnswer(std::string& body) {
    try {
        return json::Document::decode(body);
    } catch (const std::bad_alloc&) {
        throw Error::wrap("read response body", Error("out of memory reading the answer"));
    }
}

json::Document decodeBody(std::string body) {
    if (std::optional<json::Document> answer = decodeAnswer(body)) return std::move(*answer);
    return objectWithText("raw", body);
}

CallWords jsonCallWords() {
    return {.badURL = "create request",
            .noAnswer = "request failed",
            .badBody = "read response body",
            .missingToken = "no token found; run `veltrane auth login`",
            .unusableToken = "the stored token holds a control character; run `veltrane auth login`"};
}

APIClient::APIClient(const std::string& baseURL, std::string token, int retries, std::unique_ptr<Transport> transport)
    : baseURL_(baseURL.substr(0, baseURL.find_last_not_of('/') + 1)),
      retries_(retries),
      pipeline_(baseURL_, std::move(token), std::move(transport)) {}

json::Document APIClient::Get(Deadline deadline, const std::string& path, const std::optional<Query>& query,
                              bool requireAuth) {
    return requestJSON(deadline, "GET", path, query, requireAuth, nullptr);
}

json::Document APIClient::Post(Deadline deadline, const std::string& path, json::Value body, bool requireAuth) {
    return requestJSON(deadline, "POST", path, std::nullopt, requireAuth, &body);
}

json::Document APIClient::Patch(Deadline deadline, const std::string& path, json::Value body, bool requireAuth) {
    return requestJSON(deadline, "PATCH", path, std::nullopt, requireAuth, &body);
}

json::Document APIClient::Delete(Deadline deadline, const std::string& path, bool requireAuth) {
    return requestJSON(deadline, "DELETE", path, std::nullopt, requireAuth, nullptr);
}

json::Document APIClient::requestJSON(Deadline deadline, const std::string& method, const std::string& path,
                                      const std::optional<Query>& query, bool requireAuth, const json::Value* body) {
    Call call{.method = method,
              .url = baseURL_ + path,
              .headers = {{"Accept", "application/json"}},
              .sendToken = requireAuth,
              .retries = retries_,
              .deadline = deadline,
              .words = jsonCallWords()};
    if (query) call.url.append("?").append(encodeQuery(*query));
    // Encoded once: every attempt sends the same bytes.
    if (body != nullptr) {
        try {
            call.body = RequestBody(json::toText(*body));
        } catch (const Error& e) {
            throw Error::wrap("marshal request body", e);
        }
        call.headers.emplace_back("Content-Type", "application/json");
    }
    HttpResponse response = pipeline_.send(call);
    if (response.status < 200 || response.status > 299) throw apiError(response.status, std::move(response.body));
    if (response.body.empty()) return objectWithText("status", "ok");
    return decodeBody(std::move(response.body));
}

}  // namespace veltrane::client
