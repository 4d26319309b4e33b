#pragma once
// A gzip body inflated as it arrives, the way the standard gzip reader of the service's own
// tooling takes one: members one after another, each checked against its length and CRC, and
// the body required to end where a member ends.
#include <zlib.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

namespace veltrane::client {

class GzipInflater {
public:
    // Takes each piece of inflated bytes; false stops the inflating.
    using Output = std::function<bool(std::string_view)>;

    // Throws Error when zlib cannot be loaded, std::bad_alloc when it has no memory.
    GzipInflater();
    ~GzipInflater();
    GzipInflater(const GzipInflater&) = delete;
    GzipInflater& operator=(const GzipInflater&) = delete;

    // Inflates the next bytes of the body and hands what they give to out, piece by piece. Returns
    // false when out stopped it; nothing more may be fed then. Throws Error with zlib's reason
    // ("incorrect data check", ...) for bytes that are no gzip or do not fit what came before.
    bool feed(std::string_view bytes, const Output& out);

    // Whether the bytes so far end where a member ends, or there were none: a body without a
    // single byte is an empty answer.
    bool complete() const noexcept { return !started_ || memberEnded_; }

private:
    bool inflateSome(const Output& out);

    z_stream stream_{};
    std::unique_ptr<char[]> buffer_;
    bool started_ = false;
    bool memberEnded_ = false;
};

}  // namespace veltrane::client
