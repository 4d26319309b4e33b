/*
 * Turns the typed JSON operations into calls on the pipeline and their answers into JSON
 * documents. Get, Post, Patch and Delete differ only in what they hand to requestJSON, which
 * builds the call, sends it and sorts the answer: a failing status becomes an exception through
 * apiError, an empty body a fixed object, and the rest goes through decodeBody.
 */
#include "client/api_client.hpp"

#include "text/excerpt.hpp"
#include "text/json_writer.hpp"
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
text::JSONDocument objectWithText(std::string_view key, std::string_view text) {
    text::JSONDocument::Builder object;
    object.startObject();
    object.key(key);
    object.string(text);
    object.endObject();
    return object.finish();
}

}  // namespace

text::JSONDocument decodeBody(std::string body) {
    // body is not moved into decode, because the fallback below still needs its text.
    if (std::optional<text::JSONDocument> answer = text::JSONDocument::decode(body)) return std::move(*answer);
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

text::JSONDocument APIClient::Get(Deadline deadline, const std::string& path, const std::optional<Query>& query,
                                  bool requireAuth) {
    return requestJSON(deadline, "GET", path, query, requireAuth, nullptr);
}

text::JSONDocument APIClient::Post(Deadline deadline, const std::string& path, const nlohmann::json& body,
                                   bool requireAuth) {
    return requestJSON(deadline, "POST", path, std::nullopt, requireAuth, &body);
}

text::JSONDocument APIClient::Patch(Deadline deadline, const std::string& path, const nlohmann::json& body,
                                    bool requireAuth) {
    return requestJSON(deadline, "PATCH", path, std::nullopt, requireAuth, &body);
}

text::JSONDocument APIClient::Delete(Deadline deadline, const std::string& path, bool requireAuth) {
    return requestJSON(deadline, "DELETE", path, std::nullopt, requireAuth, nullptr);
}

// A null body pointer means that no body is sent; a JSON null passed by reference to Post or Patch
// is still a body.
text::JSONDocument APIClient::requestJSON(Deadline deadline, const std::string& method, const std::string& path,
                                          const std::optional<Query>& query, bool requireAuth,
                                          const nlohmann::json* body) {
    // The base has no trailing "/" and none is inserted here, so path must bring its own leading
    // one.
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
            call.body = RequestBody(text::toJSON(*body));
        } catch (const Error& e) {
            // Thrown before the pipeline is called, so a body that cannot be encoded sends
            // nothing.
            throw Error::wrap("marshal request body", e);
        }
        call.headers.emplace_back("Content-Type", "application/json");
    }
    HttpResponse response = pipeline_.send(call);
    // Checked before the empty-body case, so a 500 without a body is an error and not {"status":
    // "ok"}.
    if (response.status < 200 || response.status > 299) throw apiError(response.status, std::move(response.body));
    // Only a body of zero bytes counts as empty, as with a 204; one of blanks goes on to
    // decodeBody.
    if (response.body.empty()) return objectWithText("status", "ok");
    return decodeBody(std::move(response.body));
}

}  // namespace veltrane::client
