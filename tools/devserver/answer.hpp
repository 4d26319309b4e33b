#pragma once
// What the service sends back for one request, before it is put on the wire.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace veltrane::devserver {

using nlohmann::json;

struct Answer {
    int status = 200;
    std::string contentType;  // empty: no body at all
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // Stored media bytes, sent without copying them; takes the place of body when set.
    std::shared_ptr<const std::string> blob;
};

// The compact JSON text of value. Text that is not valid UTF-8 (a file name, a header) is
// written with replacement characters rather than failing.
std::string jsonText(const json& value);

Answer jsonAnswer(int status, const json& value);
// The service's error shape: {"detail": "..."}.
Answer detailAnswer(int status, std::string_view detail);
// 204 No Content.
Answer emptyAnswer();

// Thrown by handlers to refuse a request; the router turns it into a detail answer.
class Refusal : public std::runtime_error {
public:
    Refusal(int status, const std::string& detail) : std::runtime_error(detail), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

}  // namespace veltrane::devserver
