#include "client/pipeline.hpp"

#include "client/header_value.hpp"
#include "client/headers.hpp"
#include "client/redirects.hpp"
#include "client/url.hpp"
#include "core/error.hpp"
#include "text/quote.hpp"
#include "version/build_info.hpp"

namespace veltrane::client {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kRetryPause = 300ms;

// A method the service may be asked to repeat: one that changes nothing, or the same thing again.
bool repeatable(const std::string& method) { return method != "POST" && method != "PATCH"; }

// 429 and 503 say the request was not taken; any other 5xx may come after the service acted on it.
bool tryAgain(const std::string& method, int status) {
    return status == 429 || status == 503 || (status >= 500 && repeatable(method));
}

// Whether the pipeline asks for gzip on its own, as the standard transport does: not for a HEAD,
// nor for a request that names an encoding or a range of its own (an empty value names none).
bool asksForGzip(const std::string& method, const Headers& headers) {
    for (const auto& [name, value] : headers) {
        if (!value.empty() && (sameHeaderName(name, "Accept-Encoding") || sameHeaderName(name, "Range"))) return false;
    }
    return method != "HEAD";
}

// "veltrane/<version>", the User-Agent of every request unless a generic one names its own.
std::string userAgent() { return std::string("veltrane/").append(version::Version); }

}  // namespace

Pipeline::Pipeline(std::string baseURL, std::string token, std::unique_ptr<Transport> transport)
    : baseURL_(std::move(baseURL)), token_(std::move(token)), transport_(std::move(transport)) {}

HttpResponse Pipeline::send(const Call& call) {
    std::string url;
    try {
        url = prepareURL(call.url);
    } catch (const Error& e) {
        throw Error::wrap(call.words.badURL, e);
    }
    if (call.sendToken) {
        if (token_.empty()) throw Error(call.words.missingToken);
        // Sign-in never stores such a token; one put in the store by other means is not sent.
        if (!client::validHeaderValue(token_)) throw Error(call.words.unusableToken);
    }
    if (!isHTTPToken(call.method)) {
        throw Error::wrap(call.words.badURL, Error("net/http: invalid method " + text::quote(call.method)));
    }
    Headers headers = canonicalHeaders(call.headers);
    if (const std::string refusal = headerRefusal(headers); !refusal.empty()) {
        throw Error::wrap(call.words.noAnswer, Error(requestFailureText(call.method, url, refusal)));
    }
    if (!hasHeader(headers, "User-Agent")) headers.emplace_back("User-Agent", userAgent());

    for (int attemptIndex = 0;; ++attemptIndex) {
        bool methodChanged = false;
        HttpResponse response = attempt(call, url, headers, methodChanged);
        // A call a redirect turned into another method was taken by the service: never again.
        if (attemptIndex >= call.retries || methodChanged || !tryAgain(call.method, response.status)) return response;
        transport_->pause((attemptIndex + 1) * kRetryPause);
    }
}

HttpResponse Pipeline::attempt(const Call& call, const std::string& url, const Headers& headers, bool& methodChanged) {
    const auto fail = [&](const std::string& reason) {
        return Error::wrap(call.words.noAnswer, Error(requestFailureText(call.method, url, reason)));
    };
    Hop hop{call.method, url, call.body.has_value()};
    for (int redirects = 0;; ++redirects) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(call.deadline - std::chrono::steady_clock::now());
        if (left <= 0ms) throw fail("context deadline exceeded");
        Headers sent = hopHeaders(call, headers, hop);
        const bool gzip = asksForGzip(hop.method, sent);
        if (gzip) setHeader(sent, "Accept-Encoding", "gzip");
        const HttpRequest request{hop.method,
                                  hop.url,
                                  std::move(sent),
                                  hop.withBody ? &*call.body : nullptr,
                                  hop.withBody ? call.progress : nullptr,
                                  gzip};
        HttpResponse response;
        try {
            response = transport_->send(request, left);
        } catch (const HttpFailure& failure) {
            if (failure.stage == HttpFailure::Stage::Body) throw Error::wrap(call.words.badBody, Error(failure.reason));
            throw fail(failure.reason);
        }
        if (!isFollowed(response.status, response.redirectTarget)) return response;
        if (redirects == kMaxRedirects) throw fail("stopped after " + std::to_string(kMaxRedirects) + " redirects");
        try {
            hop = nextHop(hop, response.status, response.redirectTarget);
        } catch (const Error& refusal) {
            throw fail(refusal.message());
        }
        methodChanged = methodChanged || hop.method != call.method;
    }
}

Headers Pipeline::hopHeaders(const Call& call, const Headers& headers, const Hop& hop) {
    Headers out = headers;
    if (!hop.withBody && call.body) removeHeader(out, "Content-Type");  // the body was dropped
    if (!atBaseOrigin(hop.url)) {
        removeHeader(out, "Authorization");
        removeHeader(out, "Cookie");
    } else if (call.sendToken) {
        setHeader(out, "Authorization", "Bearer " + token_);
    }
    return out;
}

bool Pipeline::atBaseOrigin(const std::string& url) {
    if (!baseOriginKnown_) {
        baseOrigin_ = originOf(baseURL_);
        baseOriginKnown_ = true;
    }
    const std::optional<Origin> origin = originOf(url);
    return baseOrigin_ && origin && *baseOrigin_ == *origin;
}

}  // namespace veltrane::client
