#pragma once
// Turning the text of a URL into the URL a request goes to.
#include <string>
#include <string_view>

namespace veltrane::client {

// The URL as it is sent: control characters are refused, the fragment ("#...") is dropped,
// a path that is not validly percent-encoded (blanks, non-ASCII bytes, quotes...) is encoded
// with upper-case hex while a valid encoding is kept as typed, blanks and non-ASCII bytes in the
// query are encoded, and a "?" with an empty query stays. Scheme, host and port are checked.
// Throws HttpFailure (BadURL) with "parse \"<url>\": <reason>".
std::string prepareURL(const std::string& url);

// url as messages show it: the password of its user information ("scheme://user:password@host")
// reads "xxxxx", so that an error report never gives it away. Anything else stays as it is.
std::string redactedURL(std::string_view url);

}  // namespace veltrane::client
