#pragma once
// A multipart/form-data body built in memory, its parts in the order they are added.
#include <functional>
#include <string>
#include <string_view>

namespace veltrane::client {

class MultipartBody {
public:
    MultipartBody();  // with a fresh random boundary

    // Part headers: Content-Disposition form-data with name (and filename), then, for files,
    // Content-Type application/octet-stream. In the names a quote or backslash gets a backslash
    // and a line break becomes %0D or %0A.
    // writeContent appends the file's bytes to the body it is given, so that a large file is
    // held once, not twice.
    void addFile(std::string_view field, std::string_view fileName,
                 const std::function<void(std::string& body)>& writeContent);
    void addField(std::string_view name, std::string_view value);
    // Appends the closing boundary; returns the whole body.
    std::string finish();

    std::string contentType() const { return "multipart/form-data; boundary=" + boundary_; }

private:
    void startPart();

    std::string boundary_;
    std::string body_;
};

}  // namespace veltrane::client
