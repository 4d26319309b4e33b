#include "client/api_client.hpp"

#include <thread>

#include "text/json_parse.hpp"
#include "text/json_writer.hpp"
#include "text/header_value.hpp"
#include "text/unicode.hpp"

namespace veltrane::client {
namespace {

using namespace std::chrono_literals;
constexpr std::chrono::seconds kDefaultTimeout = 30s;

std::chrono::milliseconds roundUp(std::chrono::nanoseconds d) {
    return std::chrono::ceil<std::chrono::milliseconds>(d);
}

bool retryable(int status) { return status == 429 || status >= 500; }

}  // namespace

std::chrono::nanoseconds timeLimit(std::chrono::nanoseconds timeout) {
    return timeout <= 0ns ? std::chrono::nanoseconds(kDefaultTimeout) : timeout;
}

Error apiError(int status, const std::string& body) {
    std::string trimmed(text::trimSpace(body));
    return Error::api("api request failed with status " + std::to_string(status) + ": " + trimmed, status, trimmed);
}

nlohmann::json decodeBody(const std::string& body) {
    try {
        return text::parseJSON(body);
    } catch (const Error&) {
        return {{"raw", body}};
    }
}

APIClient::APIClient(const std::string& baseURL, std::chrono::nanoseconds timeout, std::string token, int retries,
                     std::unique_ptr<Transport> transport)
    : baseURL_(baseURL.substr(0, baseURL.find_last_not_of('/') + 1)),
      timeout_(roundUp(timeLimit(timeout))),
      token_(std::move(token)),
      retries_(retries),
      transport_(std::move(transport)) {}

nlohmann::json APIClient::Get(Deadline deadline, const std::string& path, const std::optional<Query>& query,
                              bool requireAuth) {
    return requestJSON(deadline, "GET", path, query, requireAuth, nullptr);
}

nlohmann::json APIClient::Post(Deadline deadline, const std::string& path, const nlohmann::json& body, bool requireAuth) {
    return requestJSON(deadline, "POST", path, std::nullopt, requireAuth, &body);
}

nlohmann::json APIClient::Patch(Deadline deadline, const std::string& path, const nlohmann::json& body,
                                bool requireAuth) {
    return requestJSON(deadline, "PATCH", path, std::nullopt, requireAuth, &body);
}

nlohmann::json APIClient::Delete(Deadline deadline, const std::string& path, bool requireAuth) {
    return requestJSON(deadline, "DELETE", path, std::nullopt, requireAuth, nullptr);
}

nlohmann::json APIClient::requestJSON(Deadline deadline, const std::string& method, const std::string& path,
                                      const std::optional<Query>& query, bool requireAuth,
                                      const nlohmann::json* body) {
    // Encoded once: every attempt sends the same bytes.
    std::optional<std::string> bytes;
    if (body != nullptr) {
        try {
            bytes = text::toJSON(*body);
        } catch (const Error& e) {
            throw Error::wrap("marshal request body", e);
        }
    }
    std::string url = baseURL_ + path;
    if (query) url += "?" + encodeQuery(*query);

    for (int attempt = 0;; ++attempt) {
        try {
            return doJSON(deadline, method, url, requireAuth, bytes);
        } catch (const Error& e) {
            // Only an overloaded or failing service is asked again, with a growing pause.
            if (!e.is(ErrorCode::API) || !retryable(e.statusCode()) || attempt >= retries_) throw;
        }
        std::this_thread::sleep_for((attempt + 1) * 300ms);
    }
}

std::chrono::milliseconds APIClient::exchangeTime(Deadline deadline, const std::string& method,
                                                  const std::string& url) const {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= 0ns) {
        throw HttpFailure{HttpFailure::Stage::NoAnswer, requestFailureText(method, url, "context deadline exceeded")};
    }
    return std::min(timeout_, roundUp(left));
}

void APIClient::addAuthorization(HttpRequest& request, bool requireAuth) const {
    if (!requireAuth) return;
    if (token_.empty()) throw Error("no token found; run `veltrane auth login`");
    // Sign-in never stores such a token; one put in the store by other means is not sent.
    if (!text::fitsHeaderLine(token_)) throw Error("the stored token holds a line break or NUL byte; run `veltrane auth login`");
    request.headers.emplace_back("Authorization", "Bearer " + token_);
}

HttpResponse APIClient::exchange(Deadline deadline, HttpRequest request, bool requireAuth,
                                 const FailureContext& failures) {
    try {
        checkRequestURL(request.url);
    } catch (const HttpFailure& failure) {
        throw Error::wrap(failures.badURL, Error(failure.message));
    }
    addAuthorization(request, requireAuth);
    try {
        return transport_->send(request, exchangeTime(deadline, request.method, request.url));
    } catch (const HttpFailure& failure) {
        throw Error::wrap(failure.stage == HttpFailure::Stage::Body ? failures.badBody : failures.noAnswer,
                          Error(failure.message));
    }
}

nlohmann::json APIClient::doJSON(Deadline deadline, const std::string& method, const std::string& url,
                                 bool requireAuth, const std::optional<std::string>& body) {
    HttpRequest request{method, url, {{"Accept", "application/json"}}, body};
    if (body) request.headers.emplace_back("Content-Type", "application/json");
    const HttpResponse response =
        exchange(deadline, std::move(request), requireAuth, {"create request", "request failed", "read response body"});
    if (response.status < 200 || response.status > 299) throw apiError(response.status, response.body);
    if (response.body.empty()) return {{"status", "ok"}};
    return decodeBody(response.body);
}

HttpResponse APIClient::PostForm(Deadline deadline, const std::string& path, std::string form,
                                 const FailureContext& failures) {
    HttpRequest request{"POST",
                        baseURL_ + path,
                        {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}},
                        std::move(form)};
    return exchange(deadline, std::move(request), false, failures);
}

}  // namespace veltrane::client
