#include "client/multipart.hpp"

#include <sys/random.h>

#include <cerrno>

#include "client/query.hpp"
#include "core/error.hpp"
#include "core/system_error.hpp"

namespace veltrane::client {
namespace {

// 30 bytes from the system's secure random source as 60 lower-case hex digits.
std::string randomBoundary() {
    static constexpr char kHex[] = "0123456789abcdef";
    unsigned char bytes[30];
    for (std::size_t got = 0; got < sizeof bytes;) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw Error("read random bytes: " + errnoText(errno));
        got += static_cast<std::size_t>(n);
    }
    std::string boundary;
    for (const unsigned char byte : bytes) {
        boundary.push_back(kHex[byte >> 4]);
        boundary.push_back(kHex[byte & 0xF]);
    }
    return boundary;
}

// A name or file name inside the double quotes of a part header: a backslash or a quote gets a
// backslash, and a line break is written %0D or %0A, so that no name can end the header line.
std::string escapeQuotes(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '\r' || c == '\n') {
            appendPercentEncoded(out, static_cast<unsigned char>(c));
            continue;
        }
        if (c == '\\' || c == '"') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

}  // namespace

MultipartBody::MultipartBody() : boundary_(randomBoundary()) {}

void MultipartBody::startPart() {
    body_.append(anyPart_ ? "\r\n--" : "--");
    body_.append(boundary_);
    body_.append("\r\n");
    anyPart_ = true;
}

void MultipartBody::addFile(std::string_view field, std::string_view fileName, UniqueFd file, const std::string& path) {
    startPart();
    body_.append("Content-Disposition: form-data; name=\"" + escapeQuotes(field) + "\"; filename=\"" +
                 escapeQuotes(fileName) + "\"\r\nContent-Type: application/octet-stream\r\n\r\n");
    body_.appendFile(std::move(file), path);
}

void MultipartBody::addField(std::string_view name, std::string_view value) {
    startPart();
    body_.append("Content-Disposition: form-data; name=\"" + escapeQuotes(name) + "\"\r\n\r\n");
    body_.append(value);
}

RequestBody MultipartBody::finish() {
    // Led by a line break even when there is no part before it.
    body_.append("\r\n--" + boundary_ + "--\r\n");
    return std::move(body_);
}

}  // namespace veltrane::client
