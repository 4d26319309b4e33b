// The body of an answer as it arrives: kept or inflated, within the ceiling, whole or refused.
#include "client/answer_body.hpp"

#include <gtest/gtest.h>

#include "error_of.hpp"
#include "gzip_text.hpp"

namespace veltrane::client {
namespace {

using testing::gzipped;

constexpr std::size_t kLimit = std::size_t{4} << 20;

struct Received {
    std::string body;
    std::string error;  // finish()'s message, or "(no error)"
};

// wire fed in pieces of 16 KiB, as libcurl hands them over, with its length announced.
Received receive(const std::string& wire, bool gzip, std::size_t limit = kLimit) {
    Received r;
    AnswerBody body(r.body, limit);
    body.start(wire.size(), gzip);
    for (std::size_t at = 0; at < wire.size(); at += 16 * 1024) {
        if (!body.take(std::string_view(wire).substr(at, 16 * 1024))) break;
    }
    r.error = testing::errorOf([&] { body.finish(); });
    return r;
}

TEST(AnswerBody, KeptAsItCameOrInflated) {
    const std::string text = R"({"id": 7})";
    const struct {
        std::string wire;
        bool gzip;
        Received expected;
    } cases[] = {
        {text, false, {text, "(no error)"}},
        {gzipped(text), true, {text, "(no error)"}},
        {gzipped(text), false, {gzipped(text), "(no error)"}},  // gzip nobody asked for
        {gzipped(text).substr(0, 10), true, {"", "the answer's gzip encoding is corrupt (unexpected EOF)"}},
        {gzipped(text) + "xy", true, {"", "the answer's gzip encoding is corrupt (incorrect header check)"}},
    };
    for (const auto& c : cases) {
        const Received r = receive(c.wire, c.gzip);
        EXPECT_EQ(r.body, c.expected.body) << c.wire;
        EXPECT_EQ(r.error, c.expected.error) << c.wire;
    }
}

// The ceiling counts what is kept: a small gzip body that inflates past it is stopped there.
TEST(AnswerBody, TheCeilingCountsInflatedBytes) {
    const std::string atTheLimit(kLimit, 'a');
    const std::string past = atTheLimit + "a";
    EXPECT_EQ(receive(gzipped(atTheLimit), true).error, "(no error)");
    for (const bool gzip : {false, true}) {
        const Received r = receive(gzip ? gzipped(past) : past, gzip);
        EXPECT_EQ(r.error, "the answer is larger than 4 MiB") << gzip;
        EXPECT_EQ(r.body, "");
    }
    EXPECT_EQ(receive(past, false, kLimit + 7).error, "(no error)");
    EXPECT_EQ(receive(past + past, false, kLimit + 7).error, "the answer is larger than 4194311 bytes");
}

// An inflated body takes room by what its bytes so far inflate to, not by doubling: a body of
// 3 MiB from an announced 100 KB or so ends in little more than its size.
TEST(AnswerBody, RoomFollowsWhatTheBodyInflatesTo) {
    std::string text;
    for (int i = 0; text.size() < (std::size_t{3} << 20); ++i) text += std::to_string(i * 2654435761u) + ",";
    std::string kept;
    AnswerBody body(kept, std::size_t{256} << 20);
    const std::string wire = gzipped(text);
    body.start(wire.size(), true);
    for (std::size_t at = 0; at < wire.size(); at += 16 * 1024) {
        ASSERT_TRUE(body.take(std::string_view(wire).substr(at, 16 * 1024)));
    }
    body.finish();
    EXPECT_EQ(kept, text);
    EXPECT_LT(kept.capacity(), text.size() + text.size() / 4);
}

}  // namespace
}  // namespace veltrane::client
