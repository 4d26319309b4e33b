#pragma once
// One request as the service sees it, independent of the HTTP library that received it.
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veltrane::devserver {

// One part of a multipart/form-data body.
struct Part {
    std::string name;
    std::string filename;  // empty for a plain field
    std::string contentType;
    // Shared, so that a stored media item can keep an uploaded file's bytes without a copy.
    std::shared_ptr<std::string> content = std::make_shared<std::string>();
};

enum class BodyProblem { None, TooLarge, Malformed };

struct Incoming {
    std::string method;                              // as sent; HEAD is routed like GET
    std::string path;                                // percent-decoded, without the query
    std::string target;                              // the request line's target exactly as sent
    std::multimap<std::string, std::string> params;  // the decoded query
    std::vector<std::pair<std::string, std::string>> headers;
    bool multipart = false;
    std::string body;         // the whole body unless multipart
    std::vector<Part> parts;  // the parts when multipart
    std::size_t bodySize = 0;
    BodyProblem bodyProblem = BodyProblem::None;

    // The first value of a header, names compared without regard to case.
    std::optional<std::string> header(std::string_view name) const;
    // The first value of a query parameter.
    std::optional<std::string> param(const std::string& name) const;
    // The raw query: what follows the first "?" of the target.
    std::string query() const;
};

}  // namespace veltrane::devserver
