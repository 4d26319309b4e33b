#pragma once
// The Transport seam for command tests: answers scripted in order, every request recorded, the
// pauses between attempts noted instead of slept. verify() fails the test with the place of each
// scripted answer that was never used; every test that scripts answers ends with it.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/http.hpp"

namespace veltrane::testing {

struct FakeAnswer {
    int status = 200;
    std::string body{};
    std::string redirectTarget{};                  // as libcurl would resolve a Location
    std::optional<client::HttpFailure> failure{};  // thrown instead of answering
};

struct SentRequest {
    std::string method;
    std::string url;
    client::Headers headers;
    std::optional<std::string> body;  // none: the request had no body
    std::chrono::milliseconds timeout;

    // The value of the header with this name in any letter case; nothing when absent.
    std::optional<std::string> header(std::string_view name) const;
};

class FakeTransport {
public:
    FakeTransport();
    ~FakeTransport();
    FakeTransport(const FakeTransport&) = delete;
    FakeTransport& operator=(const FakeTransport&) = delete;

    // The answer to the next request not yet answered. file and line are where the test scripted
    // it (builtins: clang 14 with libstdc++ has no std::source_location).
    void answer(FakeAnswer answer, const char* file = __builtin_FILE(), int line = __builtin_LINE());
    // A transport that hands every exchange to this one; what Env::openTransport returns.
    std::unique_ptr<client::Transport> open();

    // Every request so far; one that found no scripted answer failed with "no scripted answer".
    const std::vector<SentRequest>& requests() const;
    const std::vector<std::chrono::milliseconds>& pauses() const;
    int opened() const;

    // Adds a test failure naming where each unused answer was scripted, and forgets them.
    void verify();

    struct State;  // shared with the transports it opens

private:
    std::shared_ptr<State> state_;
};

}  // namespace veltrane::testing
