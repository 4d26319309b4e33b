#pragma once
// The body of a request, read while it is sent: pieces held in memory and regular files read from
// disk as they go out, so that an upload holds the framing, not the file. Its length is known
// before the first byte is sent.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/unique_fd.hpp"

namespace veltrane::client {

// The most an answer's body may hold: far beyond any answer of the service (a page of 10,000
// posts is about 4 MB), small enough that an endless or runaway body cannot exhaust memory. A file
// read whole before it is sent may hold as much.
inline constexpr std::size_t kMaxAnswerBytes = std::size_t{256} << 20;

class RequestBody {
public:
    RequestBody() = default;
    RequestBody(std::string bytes);  // NOLINT: a body is often just its bytes
    RequestBody(RequestBody&&) noexcept = default;
    RequestBody& operator=(RequestBody&&) noexcept = default;

    void append(std::string_view bytes);
    // The content of file: a regular file is read while the body is sent and must then still have
    // the size it has now; anything else (a pipe, a device, a file that reports no size) is read
    // here, whole, up to kMaxAnswerBytes. Throws the read error ("read <path>: is a directory",
    // "read <path>: file too large").
    void appendFile(UniqueFd file, const std::string& path);

    std::uint64_t size() const noexcept { return size_; }
    // The bytes, when the whole body is in memory; nullptr when a file is read while sending.
    const std::string* bytes() const noexcept;

    // Reading moves a position of its own and leaves the content as it is.
    // The next bytes into buffer, at most capacity; 0 at the end. Throws Error
    // ("<path> changed size while it was being sent") when a file did.
    std::size_t read(char* buffer, std::size_t capacity) const;
    // Back to the first byte, for a redirect that sends the body again.
    void rewind() const;
    // Everything from the first byte, as one string (for tests and small bodies).
    std::string readAll() const;

private:
    struct Piece {
        std::string bytes;               // a piece in memory, or
        std::shared_ptr<UniqueFd> file;  // a file read while sending,
        std::string path;                // named so in messages,
        std::uint64_t fileSize = 0;      // of this many bytes
    };
    std::vector<Piece> pieces_;
    std::uint64_t size_ = 0;
    mutable std::size_t piece_ = 0;     // reading position: the piece,
    mutable std::uint64_t offset_ = 0;  // and the offset inside it
};

}  // namespace veltrane::client
