#include "client/http.hpp"

#include "client/curl_library.hpp"
#include "client/headers.hpp"
#include "client/origin.hpp"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <string_view>
#include <thread>

#include "core/error.hpp"
#include "core/huge_pages.hpp"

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

// Where the body of an answer goes while it arrives.
struct BodySink {
    CURL* curl;
    std::string& body;
    std::size_t limit;
    bool tooLarge = false;
    bool outOfMemory = false;  // kept for after the exchange, since nothing may be thrown through curl

    // Room for bytes more: the size the answer announced, when it did, so that the body is
    // never copied to a larger place; else twice what the body has. Without room for an
    // announced size, the body grows as it comes.
    void makeRoom(std::size_t bytes) {
        std::size_t room = std::max(body.size() + bytes, 2 * body.capacity());
        if (body.empty()) {
            curl_off_t announced = -1;
            curlLibrary().easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
            if (announced > 0) room = std::max(bytes, static_cast<std::size_t>(announced));
        }
        room = std::min(room, limit);
        try {
            if (room < 2 * body.capacity()) {
                // reserve would double the room anyway: past the limit, for an answer near it.
                std::string grown;
                grown.reserve(room);
                grown.append(body);
                body.swap(grown);
            } else {
                body.reserve(room);
            }
        } catch (const std::bad_alloc&) {
            return;
        }
        core::adviseHugePages(body.data(), body.capacity());
    }
};

size_t appendBody(char* data, size_t size, size_t count, void* target) {
    auto& sink = *static_cast<BodySink*>(target);
    const std::size_t bytes = size * count;
    if (bytes > sink.limit - sink.body.size()) {
        sink.tooLarge = true;
        return CURL_WRITEFUNC_ERROR;  // ends the exchange
    }
    if (bytes > sink.body.capacity() - sink.body.size()) sink.makeRoom(bytes);
    try {
        sink.body.append(data, bytes);
    } catch (const std::bad_alloc&) {
        sink.outOfMemory = true;
        return CURL_WRITEFUNC_ERROR;
    }
    return bytes;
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

// The answer to a HEAD that carried a body: curl would wait for a body after the head, as after
// any other method, so the head's empty line ends the exchange.
struct HeadOnly {
    CURL* curl;
    bool ended = false;
};

size_t endAfterHead(char* data, size_t size, size_t count, void* target) {
    auto& head = *static_cast<HeadOnly*>(target);
    const std::string_view line(data, size * count);
    if (line == "\r\n" || line == "\n") {
        long status = 0;
        curlLibrary().easy_getinfo(head.curl, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 200) {  // not the head of an interim answer such as 103
            head.ended = true;
            return 0;
        }
    }
    return size * count;
}

// Failures of getting to the proxy at all, which curl words without naming it as one.
bool isProxyFailure(CURLcode result) {
    return result == CURLE_COULDNT_RESOLVE_PROXY || result == CURLE_COULDNT_CONNECT || result == CURLE_PROXY;
}

std::string sizeText(std::size_t bytes) {
    return bytes % (1 << 20) == 0 ? std::to_string(bytes >> 20) + " MiB" : std::to_string(bytes) + " bytes";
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

    std::optional<std::string> proxy;
    try {
        if (const std::optional<Origin> target = originOf(request.url)) proxy = proxies_.proxyFor(*target);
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
    // Redirects are not followed here: libcurl only tells where one would go.
    curl.easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 0L);
    trustFromEnvironment(curl_);
    // The proxy is chosen above: "" keeps curl from reading one, or exceptions, from the environment.
    curl.easy_setopt(curl_, CURLOPT_PROXY, proxy ? proxy->c_str() : "");
    curl.easy_setopt(curl_, CURLOPT_NOPROXY, "");
    if (request.method != "HEAD" && !hasHeader(request.headers, "Accept-Encoding") &&
        !hasHeader(request.headers, "Range")) {
        curl.easy_setopt(curl_, CURLOPT_ACCEPT_ENCODING, "gzip");
    }
    curl.easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(curl_, CURLOPT_HTTPHEADER, headers.list);
    curl.easy_setopt(curl_, CURLOPT_ERRORBUFFER, errorText);
    curl.easy_setopt(curl_, CURLOPT_WRITEFUNCTION, appendBody);
    BodySink sink{curl_, response.body, maxAnswerBytes_};
    curl.easy_setopt(curl_, CURLOPT_WRITEDATA, &sink);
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
    HeadOnly head{curl_};
    if (request.method == "HEAD" && !request.body) {
        curl.easy_setopt(curl_, CURLOPT_NOBODY, 1L);  // a custom HEAD would wait for a body
    } else if (!curlsOwnMethod) {
        curl.easy_setopt(curl_, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    if (request.method == "HEAD" && request.body) {
        curl.easy_setopt(curl_, CURLOPT_HEADERFUNCTION, endAfterHead);
        curl.easy_setopt(curl_, CURLOPT_HEADERDATA, &head);
    }

    CURLcode result = curl.easy_perform(curl_);
    if (head.ended) result = CURLE_OK;
    long status = 0;
    curl.easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
    if (sink.outOfMemory) throw std::bad_alloc();
    if (sink.tooLarge) {
        response.body.clear();
        response.body.shrink_to_fit();
        throw HttpFailure{HttpFailure::Stage::Body, "the answer is larger than " + sizeText(maxAnswerBytes_)};
    }
    if (feed && !feed->error.empty()) throw HttpFailure{HttpFailure::Stage::NoAnswer, feed->error};
    if (result != CURLE_OK) {
        std::string reason = *errorText != '\0' ? errorText : curl.easy_strerror(result);
        if (result == CURLE_BAD_CONTENT_ENCODING) {
            reason = "the answer's gzip encoding is corrupt (" + reason + ")";
        } else if (proxy && status == 0 && isProxyFailure(result)) {
            reason = "cannot reach the proxy " + shownProxy(*proxy) + ": " + reason;
        }
        throw HttpFailure{status > 0 ? HttpFailure::Stage::Body : HttpFailure::Stage::NoAnswer, std::move(reason)};
    }
    response.status = static_cast<int>(status);
    if (status >= 300 && status <= 399) {
        char* target = nullptr;
        curl.easy_getinfo(curl_, CURLINFO_REDIRECT_URL, &target);
        if (target != nullptr) response.redirectTarget = target;
    }
    return response;
}

}  // namespace veltrane::client
