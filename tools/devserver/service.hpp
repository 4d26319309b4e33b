#pragma once
// The service as a whole: one request in, one answer out, whatever thread it runs on.
#include <cstddef>

#include "answer.hpp"
#include "incoming.hpp"
#include "state.hpp"

namespace veltrane::devserver {

class Service {
public:
    Service(Credentials credentials, std::size_t maxBodyBytes, std::size_t maxMediaBytes);

    // The answer to request: a test switch, an injected fault or the API's own answer. Every
    // request but the switches is recorded with its status.
    Answer handle(const Incoming& request);
    // Ends injected delays at once, now and later; called when the server stops.
    void stop();

private:
    Answer answerApi(const Incoming& request);

    State state_;
    std::size_t maxBodyBytes_;
};

}  // namespace veltrane::devserver
