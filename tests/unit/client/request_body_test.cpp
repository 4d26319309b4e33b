// Request bodies that hold files.
#include "client/request_body.hpp"

#include <gtest/gtest.h>

#include "core/error.hpp"
#include "core/read_file.hpp"
#include "process.hpp"

namespace veltrane::client {
namespace {

// A regular file is read while the body is sent, and must keep the size it had when added.
TEST(RequestBody, FilesAreReadWhileSent) {
    testing::TempDir dir;
    const std::string path = dir.path() + "/data.bin";
    testing::writeFile(path, "0123456789");
    const auto bodyWithFile = [&] {
        RequestBody body("<");
        body.appendFile(openForReading(path), path);
        body.append(">");
        return body;
    };

    RequestBody body = bodyWithFile();
    EXPECT_EQ(body.size(), 12u);
    EXPECT_EQ(body.bytes(), nullptr);
    char small[5];
    std::string read;
    for (std::size_t n; (n = body.read(small, sizeof small)) > 0;) read.append(small, n);
    EXPECT_EQ(read, "<0123456789>");
    EXPECT_EQ(body.readAll(), "<0123456789>");  // from the start again

    for (const std::string& changed : {std::string("01234"), std::string("0123456789abc")}) {
        RequestBody before = bodyWithFile();
        testing::writeFile(path, changed);
        std::string message;
        try {
            before.readAll();
        } catch (const Error& e) {
            message = e.message();
        }
        EXPECT_EQ(message, path + " changed size while it was being sent") << changed;
        testing::writeFile(path, "0123456789");
    }
}

}  // namespace
}  // namespace veltrane::client
