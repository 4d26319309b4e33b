#include "client/http.hpp"

#include "client/curl_library.hpp"
#include "client/url.hpp"

#include <memory>

#include "core/error.hpp"
#include "text/quote.hpp"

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

size_t appendBody(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

}  // namespace

void checkRequestURL(const std::string& url) { prepareURL(url); }

std::string methodName(const std::string& method) {
    std::string name = method;
    for (std::size_t i = 1; i < name.size(); ++i) {
        if (name[i] >= 'A' && name[i] <= 'Z') name[i] = static_cast<char>(name[i] - 'A' + 'a');
    }
    return name;
}

HttpSession::HttpSession() : curl_(curlLibrary().easy_init()) {
    if (curl_ == nullptr) throw Error("could not start the HTTP client");
}

HttpSession::~HttpSession() { curlLibrary().easy_cleanup(curl_); }

HttpResponse HttpSession::send(const HttpRequest& request, std::chrono::milliseconds timeout) {
    const CurlLibrary& curl = curlLibrary();
    const std::string url = prepareURL(request.url);
    curl.easy_reset(curl_);  // keeps the connections of earlier exchanges

    HeaderList headers;
    for (const auto& [name, value] : request.headers) headers.add(name + ": " + value);
    // curl would add this for larger bodies and wait for the server's go-ahead; send nothing of ours.
    headers.add("Expect:");

    HttpResponse response;
    char errorText[CURL_ERROR_SIZE] = "";
    curl.easy_setopt(curl_, CURLOPT_URL, url.c_str());
    curl.easy_setopt(curl_, CURLOPT_PATH_AS_IS, 1L);  // "/../" goes to the service as typed
    curl.easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(curl_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 1L);
    curl.easy_setopt(curl_, CURLOPT_MAXREDIRS, 10L);
    curl.easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(curl_, CURLOPT_HTTPHEADER, headers.list);
    curl.easy_setopt(curl_, CURLOPT_ERRORBUFFER, errorText);
    curl.easy_setopt(curl_, CURLOPT_WRITEFUNCTION, appendBody);
    curl.easy_setopt(curl_, CURLOPT_WRITEDATA, &response.body);
    curl.easy_setopt(curl_, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    if (request.body) {
        curl.easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
        curl.easy_setopt(curl_, CURLOPT_POSTFIELDS, request.body->data());
    }
    if (request.method != "GET" && request.method != "POST") {
        curl.easy_setopt(curl_, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    } else if (request.method == "POST" && !request.body) {
        curl.easy_setopt(curl_, CURLOPT_POST, 1L);
        curl.easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, 0L);
    }

    const CURLcode result = curl.easy_perform(curl_);
    long status = 0;
    curl.easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
    if (result != CURLE_OK) {
        std::string reason = *errorText != '\0' ? errorText : curl.easy_strerror(result);
        const bool answered = status > 0 && result != CURLE_TOO_MANY_REDIRECTS;
        if (answered) throw HttpFailure{HttpFailure::Stage::Body, reason};
        throw HttpFailure{HttpFailure::Stage::NoAnswer,
                          methodName(request.method) + " " + text::quote(url) + ": " + reason};
    }
    response.status = static_cast<int>(status);
    return response;
}

}  // namespace veltrane::client
