/*
 * Builds a JSON record of a request and its answer's status, and keeps the latest records in a
 * deque behind a mutex. requestRecord touches no shared state, so the building needs no lock; only
 * adding, copying out and clearing do. Memory is held down by a cap on the number of records and
 * another on the body text in each.
 */
#include "request_log.hpp"

#include <cctype>

#include "clock.hpp"

namespace veltrane::devserver {
namespace {

constexpr std::size_t kMaxRecords = 1000;
constexpr std::size_t kMaxBodyText = 64 * 1024;

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

nlohmann::json requestRecord(const Incoming& request, int status) {
    nlohmann::json headers = nlohmann::json::object();
    for (const auto& [name, value] : request.headers) {
        // A new name yields a null slot, so a string here means the header was seen before. Values
        // "a" under Accept and "b" under accept end up as "a, b" under accept.
        nlohmann::json& slot = headers[lower(name)];
        slot = slot.is_string() ? slot.get<std::string>() + ", " + value : value;
    }
    nlohmann::json params = nlohmann::json::object();
    for (const auto& [name, value] : request.params) {
        // Of a repeated parameter, the value met first is kept.
        if (!params.contains(name)) params[name] = value;
    }
    nlohmann::json record = {{"time", timestamp()},      {"method", request.method},      {"path", request.path},
                             {"target", request.target}, {"query", request.query()},      {"params", params},
                             {"headers", headers},       {"body_size", request.bodySize}, {"status", status}};
    // A body of exactly 65536 bytes is still kept; one byte more and the record holds null, with
    // body_size still filled in.
    const bool bodyText = !request.multipart && request.body.size() <= kMaxBodyText;
    record["body"] = bodyText ? nlohmann::json(request.body) : nlohmann::json(nullptr);
    if (request.multipart) {
        nlohmann::json parts = nlohmann::json::array();
        for (const Part& part : request.parts) {
            parts.push_back({{"name", part.name},
                             {"filename", part.filename},
                             {"content_type", part.contentType},
                             {"size", part.content->size()}});
        }
        record["parts"] = parts;
    }
    return record;
}

void RequestLog::add(nlohmann::json record) {
    std::lock_guard lock(mutex_);
    records_.push_back(std::move(record));
    // Each call adds one record, so dropping one is enough to stay at the limit.
    if (records_.size() > kMaxRecords) records_.pop_front();
}

nlohmann::json RequestLog::all() const {
    std::lock_guard lock(mutex_);
    // Copies the records into an array under the lock, so the caller can serialize it while others
    // are added.
    return nlohmann::json(records_);
}

void RequestLog::clear() {
    std::lock_guard lock(mutex_);
    records_.clear();
}

}  // namespace veltrane::devserver
