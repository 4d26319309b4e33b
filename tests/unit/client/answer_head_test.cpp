// What the transport reads of a head: the final head's first Content-Encoding and Location.
#include "client/answer_head.hpp"

#include <gtest/gtest.h>

namespace veltrane::client {
namespace {

TEST(AnswerHead, TheFinalHeadsFirstValues) {
    const struct {
        std::vector<std::string> lines;
        std::optional<std::string> encoding;
        std::optional<std::string> location;
        bool gzip;
    } cases[] = {
        {{"HTTP/1.1 200 OK", "Content-Encoding:  gzip \t", "Location: /a"}, "gzip", "/a", true},
        {{"HTTP/1.1 200 OK", "content-encoding: GZip"}, "GZip", std::nullopt, true},
        {{"HTTP/1.1 200 OK", "Content-Encoding: gzip, identity"}, "gzip, identity", std::nullopt, false},
        {{"HTTP/1.1 200 OK", "Content-Encoding: br", "Content-Encoding: gzip"}, "br", std::nullopt, false},
        {{"HTTP/1.1 301 Moved", "Location:", "Location: /second"}, std::nullopt, "", false},
        // An interim head says nothing of the final one.
        {{"HTTP/1.1 103 Early Hints", "Content-Encoding: gzip", "", "HTTP/1.1 200 OK"},
         std::nullopt,
         std::nullopt,
         false},
        // Only the first line of a head is its status line.
        {{"HTTP/1.1 307 Temporary", "Location: /a", "HTTP/1.1 200: OK", "Location: /b"}, std::nullopt, "/a", false},
    };
    for (const auto& c : cases) {
        AnswerHead head;
        for (const std::string& line : c.lines) EXPECT_EQ(head.take(line + "\r\n"), line.empty()) << line;
        EXPECT_EQ(head.contentEncoding(), c.encoding) << c.lines[0];
        EXPECT_EQ(head.location(), c.location) << c.lines[0];
        EXPECT_EQ(head.gzip(), c.gzip) << c.lines[0];
    }
}

}  // namespace
}  // namespace veltrane::client
