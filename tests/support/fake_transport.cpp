/*
 * Plays the service's side of an exchange from a script and records what the program sent. Each
 * transport that open() hands out is a thin handle on one shared state, so answers are used up in
 * the order they were scripted, whichever handle sends, and requests and pauses gather in one
 * place. verify() then reports the answers still in the script. Nothing here locks, so the handles
 * and the test must not use the state from several threads at once.
 */
#include "fake_transport.hpp"

#include <gtest/gtest.h>

#include <deque>

#include "client/headers.hpp"

namespace veltrane::testing {

struct FakeTransport::State {
    struct Scripted {
        FakeAnswer answer;
        // Kept as a bare pointer, so the text must outlive the script; the default,
        // __builtin_FILE(), is a literal and does.
        const char* file;
        int line;
    };
    std::deque<Scripted> script;
    std::vector<SentRequest> requests;
    std::vector<std::chrono::milliseconds> pauses;
    int opened = 0;
};

namespace {

class Handle final : public client::Transport {
public:
    explicit Handle(std::shared_ptr<FakeTransport::State> state) : state_(std::move(state)) {}

    client::HttpResponse send(const client::HttpRequest& request, std::chrono::milliseconds timeout) override {
        std::optional<std::string> body;
        if (request.body != nullptr) body = request.body->readAll();
        // Recorded before the script is consulted, so a request that fails for want of an answer
        // still shows up in requests().
        state_->requests.push_back(SentRequest{request.method, request.url, request.headers, std::move(body), timeout});
        if (state_->script.empty()) {
            throw client::HttpFailure{client::HttpFailure::Stage::NoAnswer, "no scripted answer"};
        }
        FakeAnswer answer = std::move(state_->script.front().answer);
        state_->script.pop_front();
        // The answer has already left the script, so a scripted failure counts as used and a retry
        // gets the one after it.
        if (answer.failure) throw *answer.failure;
        return client::HttpResponse{answer.status, std::move(answer.body), std::move(answer.redirectTarget)};
    }

    void pause(std::chrono::milliseconds duration) override { state_->pauses.push_back(duration); }

private:
    // Shared ownership lets a handle outlive the FakeTransport that opened it.
    std::shared_ptr<FakeTransport::State> state_;
};

}  // namespace

std::optional<std::string> SentRequest::header(std::string_view name) const {
    // The first match wins when a header was sent more than once.
    for (const auto& [n, value] : headers) {
        if (client::sameHeaderName(n, name)) return value;
    }
    return std::nullopt;
}

FakeTransport::FakeTransport() : state_(std::make_shared<State>()) {}

FakeTransport::~FakeTransport() = default;

void FakeTransport::answer(FakeAnswer answer, const char* file, int line) {
    state_->script.push_back({std::move(answer), file, line});
}

std::unique_ptr<client::Transport> FakeTransport::open() {
    ++state_->opened;
    return std::make_unique<Handle>(state_);
}

const std::vector<SentRequest>& FakeTransport::requests() const { return state_->requests; }

const std::vector<std::chrono::milliseconds>& FakeTransport::pauses() const { return state_->pauses; }

int FakeTransport::opened() const { return state_->opened; }

void FakeTransport::verify() {
    for (const State::Scripted& unused : state_->script) {
        ADD_FAILURE_AT(unused.file, unused.line) << "scripted answer " << unused.answer.status << " was never used";
    }
    // Emptied so that a second verify() does not report the same answers again.
    state_->script.clear();
}

}  // namespace veltrane::testing
