#pragma once
// Injected faults: rules that make the next requests fail or wait, so tests can see how the
// client copes with an unwell service. Rules queue up; the first one serves the next `count`
// requests, then the next rule takes over.
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "answer.hpp"

namespace veltrane::devserver {

struct FaultRule {
    std::optional<int> status;  // none: answer normally, after the delay
    std::string body;
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> headers;
    int delayMs = 0;
    std::int64_t remaining = 1;
};

// A rule from the JSON object of POST /_faults:
// {"status": 503, "body": "...", "content_type": "...", "headers": {...}, "delay_ms": 0, "count": 2}.
// A Refusal with 422 when a member is unknown, of the wrong kind or out of range.
FaultRule parseFaultRule(const nlohmann::json& request);
nlohmann::json faultJson(const FaultRule& rule);
// The answer a rule with a status gives.
Answer faultAnswer(const FaultRule& rule);

class FaultQueue {
public:
    void add(FaultRule rule);
    void clear();
    // The rule that applies to one more request, used up by it; nothing when the queue is empty.
    std::optional<FaultRule> take();
    nlohmann::json describe() const;

private:
    mutable std::mutex mutex_;
    std::deque<FaultRule> rules_;
};

}  // namespace veltrane::devserver
