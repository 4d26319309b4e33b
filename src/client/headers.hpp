#pragma once
// The header lines of a request: their names in canonical spelling, and what may stand in them.
#include <string>
#include <string_view>

#include "client/call.hpp"

namespace veltrane::client {

// Whether s is an HTTP token (a method, a header name): one or more of the letters, digits and
// !#$%&'*+-.^_`|~.
bool isHTTPToken(std::string_view s);

// "content-type" as Content-Type: the first letter and each one after "-" upper-case, the others
// lower-case. A name that is not a token stays as it is (and is refused by headerRefusal).
std::string canonicalHeaderName(std::string name);

bool sameHeaderName(std::string_view a, std::string_view b);

// headers under their canonical names, each name once (the later value wins), in the order each
// name first came; without Content-Length, Transfer-Encoding and Host, which only the request's
// own framing sets.
Headers canonicalHeaders(const Headers& headers);

// Why headers cannot go out: "net/http: invalid header field name %q" for a name that is not a
// token, "net/http: invalid header field value for %q" for a value holding a control character
// other than the horizontal tab; empty when they can.
std::string headerRefusal(const Headers& headers);

// Sets name to value, replacing every header of that name.
void setHeader(Headers& headers, std::string_view name, std::string value);
void removeHeader(Headers& headers, std::string_view name);
bool hasHeader(const Headers& headers, std::string_view name);

}  // namespace veltrane::client
