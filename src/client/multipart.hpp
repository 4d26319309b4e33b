#pragma once
// A multipart/form-data body, its parts in the order they are added: the framing and text in
// memory, the content of regular files read while the body is sent.
#include <string>
#include <string_view>

#include "client/request_body.hpp"
#include "core/unique_fd.hpp"

namespace veltrane::client {

class MultipartBody {
public:
    MultipartBody();  // with a fresh random boundary

    // Part headers: Content-Disposition form-data with name (and filename), then, for files,
    // Content-Type application/octet-stream. In the names a quote or backslash gets a backslash
    // and a line break becomes %0D or %0A.
    // The file's content follows its headers (RequestBody::appendFile); throws its read error.
    void addFile(std::string_view field, std::string_view fileName, UniqueFd file, const std::string& path);
    void addField(std::string_view name, std::string_view value);
    // Appends the closing boundary; returns the whole body.
    RequestBody finish();

    std::string contentType() const { return "multipart/form-data; boundary=" + boundary_; }

private:
    void startPart();

    std::string boundary_;
    RequestBody body_;
    bool anyPart_ = false;
};

}  // namespace veltrane::client
