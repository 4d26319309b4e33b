#pragma once
// One HTTP exchange over libcurl: the request goes out whole, the response comes back whole.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/request_body.hpp"

typedef void CURL;

namespace veltrane::client {

// Told, while a request goes out, how much of its body has been sent.
class UploadProgress {
public:
    virtual ~UploadProgress() = default;
    // Called often during the exchange; must not throw. A redirect that sends the body again
    // starts again from 0.
    virtual void sent(std::uint64_t bytes, std::uint64_t total) noexcept = 0;
};

struct HttpRequest {
    std::string method;  // GET, POST, PATCH, DELETE, ...
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<RequestBody> body;  // none: no body and no Content-Length
    UploadProgress* progress = nullptr;  // told how the body goes out, when set
};

struct HttpResponse {
    int status = 0;
    std::string body;
};

// Where an exchange failed, so that callers can word it.
struct HttpFailure {
    enum class Stage {
        BadURL,    // the request could not be built from the URL
        NoAnswer,  // no response: connection, name resolution, time limit, redirects
        Body,      // a response came but its body could not be read whole
    } stage;
    std::string message;
};

// What carries a client's exchanges to the service.
class Transport {
public:
    virtual ~Transport() = default;
    // Sends request and reads the answer, within timeout (none when zero). Throws HttpFailure.
    virtual HttpResponse send(const HttpRequest& request, std::chrono::milliseconds timeout) = 0;
};

// The program's transport: one curl handle (and its connections) reused for every exchange of a
// client. Follows up to 10 redirects, but none from https to http and none that would send the
// request's body to another origin; uses proxies from the environment and checks certificates,
// as curl does, against SSL_CERT_FILE and SSL_CERT_DIR instead of the default CA file and
// directory when those are set.
class HttpSession final : public Transport {
public:
    // The most an answer's body may hold: far beyond any answer of the service (a page of 10,000
    // posts is about 4 MB), small enough that an endless or runaway body cannot exhaust memory.
    static constexpr std::size_t kMaxAnswerBytes = std::size_t{256} << 20;

    // maxAnswerBytes: a longer body ends the exchange with a Body failure.
    explicit HttpSession(std::size_t maxAnswerBytes = kMaxAnswerBytes);
    ~HttpSession() override;
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    HttpResponse send(const HttpRequest& request, std::chrono::milliseconds timeout) override;

private:
    CURL* curl_;
    std::size_t maxAnswerBytes_;
};

// Whether s is an HTTP token (a method, a header name): one or more of the letters, digits and
// !#$%&'*+-.^_`|~.
bool isHTTPToken(std::string_view s);

// Throws HttpFailure (BadURL) when no request can be built from url.
void checkRequestURL(const std::string& url);

// "Get", "Post", ...: the method as Go-style messages name it.
std::string methodName(const std::string& method);

// How a failed exchange is told: "Get \"<url>\": <reason>", the URL's password masked.
std::string requestFailureText(const std::string& method, const std::string& url, const std::string& reason);

}  // namespace veltrane::client
