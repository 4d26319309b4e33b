#pragma once
// Which redirects a call follows, and how: the rules of the standard HTTP client, plus ours on
// where a request may go. Statuses come from libcurl, targets from the transport (the answer's
// first Location, resolved as libcurl resolves one).
#include <string>

namespace veltrane::client {

// The most redirects one attempt follows; the answer after that many is a failure.
inline constexpr int kMaxRedirects = 10;

// One request of a call's chain.
struct Hop {
    std::string method;
    std::string url;
    bool withBody;  // the call's body goes along
};

// Whether an answer with status and this target is followed: 301, 302, 303, 307 and 308 with a
// target. Any other answer is the call's answer.
bool isFollowed(int status, const std::string& target);

// The request after from was answered with status (one that isFollowed) and target:
// - 301, 302 and 303 turn a method other than GET and HEAD into GET, without the body;
// - 307 and 308 keep method and body, but a body never goes to another origin;
// - only http and https targets, and never from https to http.
// Throws Error "redirect to %q refused: <reason>" (the target's password masked) for a redirect
// that may not be followed.
Hop nextHop(const Hop& from, int status, const std::string& target);

}  // namespace veltrane::client
