#include "client/multipart.hpp"

#include <random>

namespace veltrane::client {
namespace {

std::string randomBoundary() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device random;
    std::string boundary;
    for (int i = 0; i < 30; ++i) {
        const unsigned byte = random() & 0xFF;
        boundary.push_back(kHex[byte >> 4]);
        boundary.push_back(kHex[byte & 0xF]);
    }
    return boundary;
}

std::string escapeQuotes(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '\\' || c == '"') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

}  // namespace

MultipartBody::MultipartBody() : boundary_(randomBoundary()) {}

void MultipartBody::startPart() {
    body_.append(body_.empty() ? "--" : "\r\n--").append(boundary_).append("\r\n");
}

void MultipartBody::addFile(std::string_view field, std::string_view fileName,
                            const std::function<void(std::string& body)>& writeContent) {
    startPart();
    body_.append("Content-Disposition: form-data; name=\"")
        .append(escapeQuotes(field))
        .append("\"; filename=\"")
        .append(escapeQuotes(fileName))
        .append("\"\r\nContent-Type: application/octet-stream\r\n\r\n");
    writeContent(body_);
}

void MultipartBody::addField(std::string_view name, std::string_view value) {
    startPart();
    body_.append("Content-Disposition: form-data; name=\"").append(escapeQuotes(name)).append("\"\r\n\r\n");
    body_.append(value);
}

std::string MultipartBody::finish() {
    body_.append(body_.empty() ? "--" : "\r\n--").append(boundary_).append("--\r\n");
    return std::move(body_);
}

}  // namespace veltrane::client
