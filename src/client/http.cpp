#include "client/http.hpp"

#include "client/answer_body.hpp"
#include "client/answer_head.hpp"
#include "client/curl_library.hpp"
#include "client/headers.hpp"
#include "client/origin.hpp"
#include "client/redirects.hpp"
#include "client/transport_failure.hpp"
#include "client/url.hpp"

#include <cstdlib>
#include <exception>
#include <new>
#include <optional>
#include <string_view>
#include <thread>

#include "core/error.hpp"

namespace veltrane::client {
namespace {

struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curlLibrary().slist_free_all(list); }
    void add(const std::string& line) {
        curl_slist* grown = curlLibrary().slist_append(list, line.c_str());
        if (grown == nullptr) throw std::bad_alloc();
        list = grown;
    }
};

// What one exchange learns of the answer while it arrives. Nothing may be thrown through curl:
// what goes wrong is kept here for after the exchange.
struct Exchange {
    Exchange(CURL* handle, const HttpRequest& request, std::string& answer, std::size_t limit)
        : curl(handle),
          askedForGzip(request.askedForGzip),
          endWithHead(request.method == "HEAD" && request.body != nullptr),
          body(answer, limit) {}

    CURL* curl;
    bool askedForGzip;
    bool endWithHead;  // a HEAD that carries a body: curl would wait for a body after the head
    AnswerHead head;
    AnswerBody body;
    bool started = false;       // the body's first bytes have come
    bool redirect = false;      // the answer is a redirect that is followed: its body is dropped
    std::size_t dropped = 0;    // bytes of a redirect's body thrown away
    bool endedEarly = false;    // ended on purpose, with all the exchange needs
    std::exception_ptr broken;  // why the body could not even be started

    long status() const {
        long status = 0;
        curlLibrary().easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        return status;
    }
    // Whether the answer is a redirect the pipeline follows, which needs its head alone.
    bool followedRedirect() const { return isFollowed(static_cast<int>(status()), head.location().value_or("")); }
};

// A redirect's body, which nobody reads, is thrown away up to this much, so that the connection
// can carry the next request; a longer one ends the exchange.
constexpr std::size_t kMaxDroppedBody = 2048;

size_t takeHeadLine(char* data, size_t size, size_t count, void* target) {
    auto& exchange = *static_cast<Exchange*>(target);
    const std::size_t bytes = size * count;
    // The head of an interim answer such as 103 is followed by the final one.
    if (exchange.head.take(std::string_view(data, bytes)) && exchange.endWithHead && exchange.status() >= 200) {
        exchange.endedEarly = true;
        return 0;
    }
    return bytes;
}

void startBody(Exchange& exchange) {
    exchange.started = true;
    exchange.redirect = exchange.followedRedirect();
    if (exchange.redirect) return;
    curl_off_t announced = -1;
    curlLibrary().easy_getinfo(exchange.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    exchange.body.start(announced >= 0 ? std::optional<std::size_t>(static_cast<std::size_t>(announced)) : std::nullopt,
                        exchange.askedForGzip && exchange.head.gzip());
}

size_t takeBody(char* data, size_t size, size_t count, void* target) {
    auto& exchange = *static_cast<Exchange*>(target);
    const std::size_t bytes = size * count;
    if (!exchange.started) {
        try {
            startBody(exchange);
        } catch (...) {
            exchange.broken = std::current_exception();
            return CURL_WRITEFUNC_ERROR;
        }
    }
    if (exchange.redirect) {
        exchange.dropped += bytes;
        if (exchange.dropped <= kMaxDroppedBody) return bytes;
        exchange.endedEarly = true;
        return CURL_WRITEFUNC_ERROR;
    }
    return exchange.body.take(std::string_view(data, bytes)) ? bytes : CURL_WRITEFUNC_ERROR;
}

// Feeds a body that is read while it is sent; an error is kept for after the exchange, since
// nothing may be thrown through curl.
struct BodyFeed {
    const RequestBody& body;
    std::string error;
};

size_t readBody(char* buffer, size_t size, size_t count, void* source) {
    auto& feed = *static_cast<BodyFeed*>(source);
    try {
        return feed.body.read(buffer, size * count);
    } catch (const std::exception& e) {
        feed.error = e.what();
        return CURL_READFUNC_ABORT;
    }
}

int rewindBody(void* source, curl_off_t offset, int origin) {
    if (offset != 0 || origin != SEEK_SET) return CURL_SEEKFUNC_CANTSEEK;
    static_cast<BodyFeed*>(source)->body.rewind();
    return CURL_SEEKFUNC_OK;
}

struct ProgressFeed {
    UploadProgress& progress;
    std::uint64_t total;
};

int reportProgress(void* target, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded) {
    auto& feed = *static_cast<ProgressFeed*>(target);
    feed.progress.sent(static_cast<std::uint64_t>(uploaded), feed.total);
    return 0;
}

// The CA file or directory the environment names instead of curl's own, as OpenSSL-based tools
// take them; an https proxy is checked against the same.
void trustFromEnvironment(CURL* handle) {
    if (const char* file = std::getenv("SSL_CERT_FILE"); file != nullptr && *file != '\0') {
        curlLibrary().easy_setopt(handle, CURLOPT_CAINFO, file);
        curlLibrary().easy_setopt(handle, CURLOPT_PROXY_CAINFO, file);
    }
    if (const char* dir = std::getenv("SSL_CERT_DIR"); dir != nullptr && *dir != '\0') {
        curlLibrary().easy_setopt(handle, CURLOPT_CAPATH, dir);
        curlLibrary().easy_setopt(handle, CURLOPT_PROXY_CAPATH, dir);
    }
}

}  // namespace

void Transport::pause(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

HttpSession::HttpSession(std::size_t maxAnswerBytes)
    : curl_(curlLibrary().easy_init()), maxAnswerBytes_(maxAnswerBytes), proxies_(ProxyVariables::fromEnvironment()) {
    if (curl_ == nullptr) throw Error("could not start the HTTP client");
}

HttpSession::~HttpSession() { curlLibrary().easy_cleanup(curl_); }

HttpResponse HttpSession::send(const HttpRequest& request, std::chrono::milliseconds timeout) {
    const CurlLibrary& curl = curlLibrary();
    curl.easy_reset(curl_);  // keeps the connections of earlier exchanges

    std::optional<Proxy> proxy;
    const std::optional<Origin> target = originOf(request.url);
    try {
        if (target) proxy = proxies_.proxyFor(*target);
    } catch (const Error& e) {
        throw HttpFailure{HttpFailure::Stage::NoAnswer, e.message()};
    }

    HeaderList headers;
    // "Name;" is how curl sends a header with an empty value ("Name:" would remove it).
    for (const auto& [name, value] : request.headers) {
        std::string line = name;
        line.append(value.empty() ? ";" : ": ").append(value);
        headers.add(line);
    }
    // Headers curl would add of its own: Accept */*, a form Content-Type for any body, and Expect,
    // with which it would wait for the server's go-ahead before larger bodies.
    if (!hasHeader(request.headers, "Accept")) headers.add("Accept:");
    if (!hasHeader(request.headers, "Content-Type")) headers.add("Content-Type:");
    if (!hasHeader(request.headers, "Expect")) headers.add("Expect:");

    HttpResponse response;
    char errorText[CURL_ERROR_SIZE] = "";
    curl.easy_setopt(curl_, CURLOPT_URL, request.url.c_str());
    curl.easy_setopt(curl_, CURLOPT_PATH_AS_IS, 1L);  // "/../" goes to the service as typed
    curl.easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are not followed here: the head only tells where one would go.
    curl.easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 0L);
    // Bodies come as they were sent: a gzip one is inflated here, when the request asked for it.
    curl.easy_setopt(curl_, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    trustFromEnvironment(curl_);
    // The proxy is chosen above: "" keeps curl from reading one, or exceptions, from the
    // environment. Its credentials go apart, so that no text of libcurl's made of the address
    // holds them.
    const std::string proxyAddress = proxy ? proxy->curlAddress() : "";
    curl.easy_setopt(curl_, CURLOPT_PROXY, proxyAddress.c_str());
    curl.easy_setopt(curl_, CURLOPT_NOPROXY, "");
    if (proxy && proxy->authenticates) {
        curl.easy_setopt(curl_, CURLOPT_PROXYUSERNAME, proxy->user.c_str());
        curl.easy_setopt(curl_, CURLOPT_PROXYPASSWORD, proxy->password.c_str());
    }
    curl.easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(curl_, CURLOPT_HTTPHEADER, headers.list);
    curl.easy_setopt(curl_, CURLOPT_ERRORBUFFER, errorText);
    Exchange exchange(curl_, request, response.body, maxAnswerBytes_);
    curl.easy_setopt(curl_, CURLOPT_HEADERFUNCTION, takeHeadLine);
    curl.easy_setopt(curl_, CURLOPT_HEADERDATA, &exchange);
    curl.easy_setopt(curl_, CURLOPT_WRITEFUNCTION, takeBody);
    curl.easy_setopt(curl_, CURLOPT_WRITEDATA, &exchange);
    curl.easy_setopt(curl_, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    std::optional<BodyFeed> feed;
    if (request.body != nullptr) {
        curl.easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
        if (const std::string* bytes = request.body->bytes()) {
            curl.easy_setopt(curl_, CURLOPT_POSTFIELDS, bytes->data());
        } else {
            // Files are read as the body goes out; a redirect that sends it again starts it over.
            feed.emplace(BodyFeed{*request.body, {}});
            request.body->rewind();
            curl.easy_setopt(curl_, CURLOPT_POST, 1L);
            curl.easy_setopt(curl_, CURLOPT_READFUNCTION, readBody);
            curl.easy_setopt(curl_, CURLOPT_READDATA, &*feed);
            curl.easy_setopt(curl_, CURLOPT_SEEKFUNCTION, rewindBody);
            curl.easy_setopt(curl_, CURLOPT_SEEKDATA, &*feed);
        }
    } else if (request.method == "POST") {
        curl.easy_setopt(curl_, CURLOPT_POST, 1L);
        curl.easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, 0L);
    }
    std::optional<ProgressFeed> progress;
    if (request.progress != nullptr && request.body != nullptr) {
        progress.emplace(ProgressFeed{*request.progress, request.body->size()});
        curl.easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, reportProgress);
        curl.easy_setopt(curl_, CURLOPT_XFERINFODATA, &*progress);
        curl.easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
    }
    // What curl sends by itself: POST with a body (or when told to), GET without.
    const bool curlsOwnMethod = request.method == "POST" || (request.method == "GET" && !request.body);
    if (request.method == "HEAD" && !request.body) {
        curl.easy_setopt(curl_, CURLOPT_NOBODY, 1L);  // a custom HEAD would wait for a body
    } else if (!curlsOwnMethod) {
        curl.easy_setopt(curl_, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    CURLcode result = curl.easy_perform(curl_);
    const long status = exchange.status();
    // How the body of a redirect that is followed ends does not matter.
    const bool redirect = exchange.followedRedirect();
    if (exchange.endedEarly || redirect) result = CURLE_OK;
    if (exchange.broken) std::rethrow_exception(exchange.broken);
    if (feed && !feed->error.empty()) throw HttpFailure{HttpFailure::Stage::NoAnswer, feed->error};
    // A gzip body cut short reads as such, whether the connection ended early or the answer did.
    const bool cutShort = result == CURLE_PARTIAL_FILE || result == CURLE_RECV_ERROR;
    if (result == CURLE_OK || exchange.body.failed() ||
        (status > 0 && cutShort && exchange.body.inflationUnfinished())) {
        try {
            exchange.body.finish();
        } catch (const Error& e) {
            throw HttpFailure{HttpFailure::Stage::Body, e.message()};
        }
    }
    if (result != CURLE_OK) {
        throw HttpFailure{
            status > 0 ? HttpFailure::Stage::Body : HttpFailure::Stage::NoAnswer,
            failureReason(curl_, result, errorText, {proxy, target && target->scheme == "https", status > 0})};
    }
    response.status = static_cast<int>(status);
    if (redirect) response.redirectTarget = resolveReference(request.url, *exchange.head.location());
    return response;
}

}  // namespace veltrane::client
