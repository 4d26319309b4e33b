#pragma once
// The one road of every request the program sends: the typed commands, uploads, sign-in, generic
// and generated requests, and the OpenAPI document. In this order it checks the URL, the token
// and the method, canonicalises and checks the headers, adds User-Agent, then makes the attempts:
// each follows redirects itself, hop by hop, with the token attached only where the base URL's
// origin is and Accept-Encoding: gzip unless the request rules it out, within what is left of
// the deadline. Transport failures come back in the caller's
// words.
#include <memory>
#include <optional>
#include <string>

#include "client/call.hpp"
#include "client/http.hpp"
#include "client/origin.hpp"
#include "client/redirects.hpp"

namespace veltrane::client {

class Pipeline {
public:
    // baseURL: the origin the token belongs to; token: empty when the profile has none.
    Pipeline(std::string baseURL, std::string token, std::unique_ptr<Transport> transport);

    // The answer of the last attempt, whatever its status. Throws Error in the call's words.
    HttpResponse send(const Call& call);

private:
    // One attempt: the first request and the redirects it leads to.
    HttpResponse attempt(const Call& call, const std::string& url, const Headers& headers, bool& methodChanged);
    // The headers of one hop: the token where the base URL's origin is, and no credentials elsewhere.
    Headers hopHeaders(const Call& call, const Headers& headers, const Hop& hop);
    bool atBaseOrigin(const std::string& url);

    std::string baseURL_;
    std::string token_;
    std::unique_ptr<Transport> transport_;
    // Found on first use, with libcurl loaded; none when the base URL does not parse.
    bool baseOriginKnown_ = false;
    std::optional<Origin> baseOrigin_;
};

}  // namespace veltrane::client
