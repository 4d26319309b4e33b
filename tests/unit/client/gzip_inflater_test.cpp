// Inflating a gzip body as it arrives: members in a row, a body cut anywhere, bytes that do not
// check.
#include "client/gzip_inflater.hpp"

#include <gtest/gtest.h>

#include "error_of.hpp"
#include "gzip_text.hpp"

namespace veltrane::client {
namespace {

using testing::gzipped;

// What one body gave: the text collected so far, and whether the inflater considered the body
// whole at its end.
struct Inflated {
    std::string text;
    bool complete = false;
};

// body fed in pieces of the given size.
Inflated inflate(std::string_view body, std::size_t piece) {
    GzipInflater inflater;
    Inflated out;
    // Returning true asks for more; a false would make feed stop and return false, as the last
    // test of this file shows.
    const GzipInflater::Output keep = [&](std::string_view bytes) {
        out.text.append(bytes);
        return true;
    };
    // An empty body never enters the loop, so complete() is then asked of an inflater that was fed
    // nothing and has to be true. The last piece may be shorter, because substr stops at the end.
    // Corrupt bytes make feed throw, which passes through here to the caller.
    for (std::size_t at = 0; at < body.size(); at += piece) {
        EXPECT_TRUE(inflater.feed(body.substr(at, piece), keep));
    }
    out.complete = inflater.complete();
    return out;
}

// 200 KB that inflate through several of the inflater's buffers.
std::string longText() {
    std::string text;
    // The numbers run 0, 919, 838, 757 and so on; 7919 shares no factor with 1000, so they repeat
    // after 1000 rows and not sooner.
    for (int i = 0; text.size() < 200'000; ++i) text += "row " + std::to_string(i * 7919 % 1000) + "\n";
    return text;
}

TEST(GzipInflater, MembersInARowInPiecesOfAnySize) {
    const std::string text = longText();
    const struct {
        std::string body;
        std::string text;
    } cases[] = {
        {gzipped("hello"), "hello"},
        {gzipped(""), ""},
        {gzipped("one ") + gzipped("") + gzipped("two"), "one two"},
        {gzipped(text) + gzipped(text), text + text},
        {"", ""},  // no body at all is an empty answer
    };
    for (const auto& c : cases) {
        // One byte at a time splits headers and trailers at every place, 7 puts the cuts at
        // shifting places, and 1 MiB hands over each of these bodies in a single call.
        for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20}) {
            const Inflated out = inflate(c.body, piece);
            EXPECT_EQ(out.text, c.text) << piece;
            EXPECT_TRUE(out.complete) << piece;
        }
    }
}

TEST(GzipInflater, ABodyCutAnywhereInsideAMemberIsIncomplete) {
    const std::string member = gzipped("a short answer, cut at every byte");
    for (const std::string& body : {member, gzipped("first") + member}) {
        // The cut leaves at least one byte of the last member and lacks at least one. If the first
        // member had 25 bytes and the last 50, the cuts would run from 26 to 74; a cut at 25 would
        // leave one whole member, which is complete.
        for (std::size_t cut = body.size() - member.size() + 1; cut < body.size(); ++cut) {
            EXPECT_FALSE(inflate(body.substr(0, cut), 3).complete) << cut;
        }
    }
}

TEST(GzipInflater, BytesThatDoNotCheckAreRefusedWithZlibsReason) {
    const std::string member = gzipped("checked");
    std::string badCRC = member, badLength = member, badMethod = member, badFlags = member;
    // A gzip member ends in eight bytes, the CRC and then the length of the text, four bytes each,
    // so these two lines damage the first byte of either. Byte 2 of the header names the method,
    // where 8 is deflate, and the top three bits of byte 3 are reserved and must be zero.
    badCRC[badCRC.size() - 8] ^= 1;
    badLength[badLength.size() - 4] ^= 1;
    badMethod[2] = 7;
    badFlags[3] = static_cast<char>(0xE0);
    // Whatever follows a whole member is read as the header of another one, which is why trailing
    // text and zero padding both fail the header check.
    const struct {
        std::string body;
        std::string reason;
    } cases[] = {
        {badCRC, "incorrect data check"},
        {badLength, "incorrect length check"},
        {badMethod, "unknown compression method"},
        {badFlags, "unknown header flags set"},
        {member + "trailing", "incorrect header check"},
        {member + std::string(16, '\0'), "incorrect header check"},
        {"not gzip at all", "incorrect header check"},
        {"\x78\x9c\x03\x00\x00\x00\x00\x01", "incorrect header check"},  // zlib's own format, not gzip
    };
    for (const auto& c : cases) {
        EXPECT_EQ(testing::errorOf([&] { inflate(c.body, 4); }), c.reason) << c.body;
    }
}

TEST(GzipInflater, StopsWhenTheOutputSaysSo) {
    const std::string text = longText();
    GzipInflater inflater;
    std::size_t kept = 0;
    // The whole body goes in with one call, so only the false returned at 100,000 bytes can end it
    // early. The piece that crosses the mark is counted too, so kept may end somewhat above it.
    EXPECT_FALSE(inflater.feed(gzipped(text), [&](std::string_view bytes) {
        kept += bytes.size();
        return kept < 100'000;
    }));
    EXPECT_LT(kept, text.size());
}

}  // namespace
}  // namespace veltrane::client
