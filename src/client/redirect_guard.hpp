#pragma once
// Keeps what a request carries where it was sent. curl follows redirects by itself; this watches
// the head of each answer as it arrives and stops the exchange before curl follows a redirect
// that would leave https for http, or send the request's body again to another origin (scheme,
// host and port). Nothing then reaches the new place.
#include <cstddef>
#include <string>

typedef void CURL;

namespace veltrane::client {

struct RedirectGuard {
    CURL* handle;
    // The request's body goes out again if curl follows: true while it has one that no 301, 302
    // or 303 has dropped (curl turns those into a GET without a body).
    bool bodyGoesAlong;
    bool inHead = false;  // between an answer's status line and the end of its head
    int status = 0;
    std::string location{};
    // Why the exchange was stopped: "redirect to \"<target>\" refused: <reason>"; empty when not.
    std::string refusal{};
};

// The header callback of an exchange (its data is a RedirectGuard): stops the exchange, with the
// guard's refusal set, at the end of a head that redirects where the request may not go.
size_t guardRedirects(char* data, size_t size, size_t count, void* guard);

}  // namespace veltrane::client
