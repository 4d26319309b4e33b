/*
 * Turns a JSON request into a checked FaultRule and keeps such rules in a first-in, first-out
 * queue. parseFaultRule refuses what it cannot accept, so the rule it returns has its defaults
 * filled in and a remaining count of at least 1. FaultQueue::take then hands out the front rule,
 * one request at a time, until it is used up, and faultAnswer turns a rule into an Answer. One
 * mutex guards the deque, and every queue method holds it while touching the rules.
 */
#include "faults.hpp"

namespace veltrane::devserver {
namespace {

constexpr std::size_t kMaxRules = 100;
constexpr int kMaxDelayMs = 60000;
constexpr std::int64_t kMaxCount = 1000000;

// Both limits are inclusive. The type test comes first, so a text or a fraction, even 2.0, is
// refused before get could convert it.
std::int64_t wholeNumber(const json& value, const std::string& name, std::int64_t least, std::int64_t most) {
    if (!value.is_number_integer() || value.get<std::int64_t>() < least || value.get<std::int64_t>() > most) {
        throw Refusal(422,
                      name + " must be a whole number from " + std::to_string(least) + " to " + std::to_string(most));
    }
    return value.get<std::int64_t>();
}

// Header text must not be able to break the answer's header block.
bool safeHeaderText(const std::string& text) {
    for (const char c : text) {
        if (c == '\r' || c == '\n' || c == '\0') return false;
    }
    return true;
}

// A header name the rule may set: not one that frames the message, which the server writes.
bool headerName(const std::string& name) {
    std::string lower;
    for (const char c : name) lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    // Header names ignore case, hence the comparison in lower case. The empty name has to be
    // caught here, since the loop below would let it through.
    if (name.empty() || lower == "content-length" || lower == "transfer-encoding" || lower == "connection") {
        return false;
    }
    for (const char c : name) {
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && c != '-' && c != '_') return false;
    }
    return true;
}

}  // namespace

FaultRule parseFaultRule(const json& request) {
    if (!request.is_object()) throw Refusal(422, "Fault rule must be a JSON object");
    FaultRule rule;
    bool hasBody = false;
    for (const auto& [name, value] : request.items()) {
        if (name == "status") {
            rule.status = static_cast<int>(wholeNumber(value, name, 200, 599));
        } else if (name == "body") {
            hasBody = true;
            // A text is sent as it is, without JSON quotes; any other value is sent as its JSON
            // text, so {"a":1} goes out as {"a":1} and null as null.
            rule.body = value.is_string() ? value.get<std::string>() : jsonText(value);
        } else if (name == "content_type") {
            if (!value.is_string() || !safeHeaderText(value.get<std::string>())) {
                throw Refusal(422, "content_type must be a text on one line");
            }
            rule.contentType = value.get<std::string>();
        } else if (name == "headers") {
            if (!value.is_object()) throw Refusal(422, "headers must be an object of texts");
            for (const auto& [header, text] : value.items()) {
                if (!headerName(header) || !text.is_string() || !safeHeaderText(text.get<std::string>())) {
                    throw Refusal(422, "headers must map header names to texts (framing headers excluded)");
                }
                rule.headers.emplace_back(header, text.get<std::string>());
            }
        } else if (name == "delay_ms") {
            rule.delayMs = static_cast<int>(wholeNumber(value, name, 0, kMaxDelayMs));
        } else if (name == "count") {
            rule.remaining = wholeNumber(value, name, 1, kMaxCount);
        } else {
            throw Refusal(422, "Unknown member in fault rule: " + name);
        }
    }
    // The checks and defaults from here on wait until all members are read, because they depend on
    // combinations. {"count": 3} alone is refused, as it would change nothing.
    if (!rule.status && rule.delayMs == 0) throw Refusal(422, "A fault rule needs a status or a delay_ms above 0");
    // hasBody tells an explicit "body": "" from a missing one: the first stays empty, the second
    // gets the default detail.
    if (rule.status && !hasBody) rule.body = jsonText(json{{"detail", "Injected fault"}});
    if (rule.contentType.empty() && !rule.body.empty()) {
        // Judged by content: {"a":1} and 12 parse as JSON, while hello does not and becomes plain
        // text.
        const bool isJson = json::accept(rule.body);
        rule.contentType = isJson ? "application/json" : "text/plain; charset=utf-8";
    }
    return rule;
}

json faultJson(const FaultRule& rule) {
    json headers = json::object();
    for (const auto& [name, value] : rule.headers) headers[name] = value;
    return {{"status", rule.status ? json(*rule.status) : json(nullptr)},
            {"body", rule.body},
            {"content_type", rule.contentType},
            {"headers", headers},
            {"delay_ms", rule.delayMs},
            {"count", rule.remaining}};
}

Answer faultAnswer(const FaultRule& rule) {
    Answer answer;
    // A rule with only a delay has no status and would come out as 200 here.
    answer.status = rule.status.value_or(200);
    answer.body = rule.body;
    answer.contentType = rule.contentType;
    answer.headers = rule.headers;
    return answer;
}

void FaultQueue::add(FaultRule rule) {
    std::lock_guard lock(mutex_);
    // Checked under the same lock as the push, so concurrent adds cannot exceed the limit.
    if (rules_.size() >= kMaxRules) throw Refusal(422, "Too many fault rules queued; clear them first");
    rules_.push_back(std::move(rule));
}

void FaultQueue::clear() {
    std::lock_guard lock(mutex_);
    rules_.clear();
}

std::optional<FaultRule> FaultQueue::take() {
    std::lock_guard lock(mutex_);
    if (rules_.empty()) return std::nullopt;
    // Copied before the count drops, because pop_front destroys the original. With count 2, the
    // first call returns remaining 2 and leaves 1; the second returns 1 and removes the rule.
    FaultRule rule = rules_.front();
    if (--rules_.front().remaining == 0) rules_.pop_front();
    return rule;
}

json FaultQueue::describe() const {
    json rules = json::array();
    std::lock_guard lock(mutex_);
    for (const FaultRule& rule : rules_) rules.push_back(faultJson(rule));
    return {{"faults", rules}};
}

}  // namespace veltrane::devserver
