#pragma once
// Where the body of an answer goes while it arrives: kept as it came, or inflated as it comes
// when it is the gzip the request asked for, up to a ceiling on the bytes kept.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "client/gzip_inflater.hpp"

namespace veltrane::client {

class AnswerBody {
public:
    // body: where the bytes go; limit: the most it may hold.
    AnswerBody(std::string& body, std::size_t limit);
    AnswerBody(const AnswerBody&) = delete;
    AnswerBody& operator=(const AnswerBody&) = delete;

    // Before the first bytes. announced: the Content-Length of the answer, when it gave one (of
    // the encoded bytes, for a gzip body); gzip: the body is inflated as it comes.
    void start(std::optional<std::size_t> announced, bool gzip);

    // The next bytes as they came. False ends the exchange: the body would pass the limit, is no
    // valid gzip, or finds no memory; nothing may be thrown through libcurl, so finish() tells.
    bool take(std::string_view bytes) noexcept;

    // After the last bytes, or when take() ended the exchange: throws Error "out of memory
    // reading the answer", "the answer is larger than <limit>" or "the answer's gzip encoding is
    // corrupt (<reason>)", the reason "unexpected EOF" for a gzip body that stopped inside a member.
    void finish();

    bool failed() const noexcept { return failure_ != Failure::None; }
    // Whether the body is inflated and its gzip stream has not ended where a member ends.
    bool inflationUnfinished() const noexcept;

private:
    enum class Failure { None, TooLarge, Corrupt, OutOfMemory };

    bool keep(std::string_view bytes);
    void makeRoom(std::size_t bytes);
    std::size_t inflatedEstimate(std::size_t inflated) const;

    std::string& body_;
    std::size_t limit_;
    std::optional<std::size_t> announced_;
    std::optional<GzipInflater> inflater_;
    GzipInflater::Output output_;
    std::size_t encodedSoFar_ = 0;
    Failure failure_ = Failure::None;
    std::string corruption_;
};

// "256 MiB", or the count in bytes when it is no whole number of MiB.
std::string sizeText(std::size_t bytes);

}  // namespace veltrane::client
