#pragma once
// The requests the service has answered, for tests that check what a client sent.
#include <deque>
#include <mutex>

#include <nlohmann/json.hpp>

#include "incoming.hpp"

namespace veltrane::devserver {

// What is kept of one request: method, path, target, query, params, headers (names in lower
// case), body_size, body (the text of a body up to 64 KiB that is not multipart, else null),
// parts (multipart only: name, filename, content_type, size of each) and the answer's status.
nlohmann::json requestRecord(const Incoming& request, int status);

class RequestLog {
public:
    // Keeps the newest records only, so a long run cannot exhaust memory.
    void add(nlohmann::json record);
    // Oldest first.
    nlohmann::json all() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::deque<nlohmann::json> records_;
};

}  // namespace veltrane::devserver
