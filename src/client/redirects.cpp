/*
 * Decides whether an answer leads to another request and builds that request. Once isFollowed has
 * said yes, nextHop checks the target's form and scheme, then a step from https to http, then the
 * body, and throws at the first rule broken.
 */
#include "client/redirects.hpp"

#include "client/origin.hpp"
#include "client/url.hpp"
#include "core/error.hpp"
#include "text/quote.hpp"

namespace veltrane::client {
namespace {

[[noreturn]] void refuse(const std::string& target, const std::string& reason) {
    throw Error("redirect to " + text::quote(redactedURL(target)) + " refused: " + reason);
}

}  // namespace

bool isFollowed(int status, const std::string& target) {
    if (target.empty()) return false;
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

Hop nextHop(const Hop& from, int status, const std::string& target) {
    std::string url;
    try {
        url = prepareURL(target);
    } catch (const Error&) {
        refuse(target, "it is not a valid URL");
    }
    const std::optional<Origin> to = originOf(url);
    if (!to || (to->scheme != "http" && to->scheme != "https")) refuse(url, "only http and https are followed");
    const std::optional<Origin> here = originOf(from.url);
    if (here && here->scheme == "https" && to->scheme == "http") refuse(url, "it would go from https to http");

    Hop next{from.method, std::move(url), from.withBody};
    // The body is dropped before origins are compared, so a POST answered with 303 may go to
    // another origin as a GET, while one with a body answered with 307 may not.
    if (status == 301 || status == 302 || status == 303) {
        if (next.method != "GET" && next.method != "HEAD") next.method = "GET";
        next.withBody = false;
    } else if (next.withBody && here != to) {
        // url was moved into next, so the message takes it from there.
        refuse(next.url, "it would send the request body to another origin");
    }
    return next;
}

}  // namespace veltrane::client
