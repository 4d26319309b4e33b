// Multipart bodies as the client writes them.
#include "client/multipart.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>

namespace veltrane::client {
namespace {

TEST(Multipart, LayoutAndEscaping) {
    MultipartBody body;
    const std::string contentType = body.contentType();
    // The boundary differs from body to body, so the expected text below has to be built from the
    // one announced in the header.
    const std::string boundary = contentType.substr(contentType.find('=') + 1);
    EXPECT_TRUE(std::regex_match(boundary, std::regex("[0-9a-f]{60}"))) << boundary;
    EXPECT_EQ(contentType, "multipart/form-data; boundary=" + boundary);

    // A pipe has no size to ask for in advance, so the file's content must be read to its end.
    // Five bytes fit in the pipe's buffer, so the write does not wait for a reader.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    ASSERT_EQ(write(pipeEnds[1], "\x00\x01PNG", 5), 5);
    // Without this close the read end would never report its end, and readAll would wait forever.
    close(pipeEnds[1]);
    body.addFile("file", "a \"q\" \\b.png", UniqueFd(pipeEnds[0]), "pipe");
    body.addField("alt_text", "line\r\ntwo");
    body.addField("name", "");
    // Quotes and backslashes in the file name are escaped, while a line break in a field's value
    // stays as it is. The empty field still has its blank line and its closing line break. The
    // file's bytes need an explicit length, as they start with a zero.
    EXPECT_EQ(body.finish().readAll(),
              "--" + boundary +
                  "\r\n"
                  "Content-Disposition: form-data; name=\"file\"; filename=\"a \\\"q\\\" \\\\b.png\"\r\n"
                  "Content-Type: application/octet-stream\r\n"
                  "\r\n" +
                  std::string("\x00\x01PNG", 5) + "\r\n--" + boundary +
                  "\r\n"
                  "Content-Disposition: form-data; name=\"alt_text\"\r\n"
                  "\r\n"
                  "line\r\ntwo\r\n--" +
                  boundary +
                  "\r\n"
                  "Content-Disposition: form-data; name=\"name\"\r\n"
                  "\r\n"
                  "\r\n--" +
                  boundary + "--\r\n");
    EXPECT_NE(MultipartBody().contentType(), contentType);  // a new boundary every time
}

}  // namespace
}  // namespace veltrane::client
