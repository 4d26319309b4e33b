#pragma once
// The Transport seam: one HTTP exchange, one hop. The request goes out as it is given; the answer
// comes back whole, or as the target of the redirect it is. Nothing here follows a redirect,
// retries, or decides what a request carries: the pipeline does (client/pipeline.hpp).
#include <chrono>
#include <cstddef>
#include <string>

#include "client/call.hpp"
#include "client/proxy.hpp"

typedef void CURL;

namespace veltrane::client {

struct HttpRequest {
    std::string method;                  // GET, POST, PATCH, DELETE, ...
    std::string url;                     // as the pipeline prepared it
    Headers headers;                     // checked and canonical
    const RequestBody* body = nullptr;   // none: no body and no Content-Length
    UploadProgress* progress = nullptr;  // told how the body goes out, when set
    bool askedForGzip = false;           // headers ask for gzip: a gzip answer is inflated
};

struct HttpResponse {
    int status = 0;
    std::string body;
    // The target of a redirect that is followed (client/redirects.hpp): its Location resolved
    // against the request's URL as libcurl resolves it, the text as it came when it does not
    // resolve; empty for any other answer, whose body this is.
    std::string redirectTarget;
};

// Why an exchange failed. Thrown by a Transport and turned into the caller's words by the
// pipeline; nothing outside client/ sees it.
struct HttpFailure {
    enum class Stage {
        NoAnswer,  // no response: connection, name resolution, time limit
        Body,      // a response came but its body could not be read whole
    } stage;
    std::string reason;
};

// What carries exchanges to the service.
class Transport {
public:
    virtual ~Transport() = default;
    // Sends request and reads the answer within timeout. Throws HttpFailure.
    virtual HttpResponse send(const HttpRequest& request, std::chrono::milliseconds timeout) = 0;
    // The pause between two attempts of a call: the program sleeps, a test's transport notes it.
    virtual void pause(std::chrono::milliseconds duration);
};

// The program's transport: one curl handle (and its connections) reused for every exchange of a
// run. Like the standard transport of Go's HTTP client, it inflates a gzip body as it arrives
// when the request asked for gzip, and hands any other body over as it came; drops the body of
// a redirect that is followed; reads a HEAD answer as its head alone; and takes proxies from the
// environment by the rules of client/proxy.hpp, handing a SOCKS5 proxy the names to resolve. It
// checks certificates as curl does, against SSL_CERT_FILE and SSL_CERT_DIR instead of the default
// CA file and directory when those are set.
class HttpSession final : public Transport {
public:
    // maxAnswerBytes: a longer body (inflated, for a gzip one) ends the exchange with a Body
    // failure. The proxy variables are read here, once.
    explicit HttpSession(std::size_t maxAnswerBytes = kMaxAnswerBytes);
    ~HttpSession() override;
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    HttpResponse send(const HttpRequest& request, std::chrono::milliseconds timeout) override;

private:
    CURL* curl_;
    std::size_t maxAnswerBytes_;
    ProxyRules proxies_;
};

}  // namespace veltrane::client
