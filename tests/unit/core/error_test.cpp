/*
 * Checks how errors nest: wrapping prefixes the message with a context and keeps the wrapped error
 * as the cause. Code, status and body stay with the error they were given to, and the searches
 * walk the chain to reach them.
 */
#include "core/error.hpp"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

TEST(Error, WrapKeepsTheCauseRecognisable) {
    const Error missing("open /x/config.yaml: no such file or directory", ErrorCode::FileNotFound);
    const Error wrapped = Error::wrap("read config file", missing);
    const Error outer = Error::wrap("load", wrapped);

    EXPECT_EQ(outer.message(), "load: read config file: open /x/config.yaml: no such file or directory");
    EXPECT_STREQ(outer.what(), outer.message().c_str());
    // The wrapper does not take over the cause's code, so a caller should ask is() or find()
    // rather than compare code().
    EXPECT_EQ(outer.code(), ErrorCode::Unspecified);
    ASSERT_NE(outer.cause(), nullptr);
    EXPECT_EQ(outer.cause()->message(), wrapped.message());
    EXPECT_TRUE(outer.is(ErrorCode::FileNotFound));
    EXPECT_EQ(outer.find(ErrorCode::FileNotFound)->message(), missing.message());
    EXPECT_FALSE(outer.is(ErrorCode::API));
}

TEST(Error, APIErrorCarriesStatusAndBody) {
    const Error api = Error::api("api error 404: not found", 404, "not found");
    const Error wrapped = Error::wrap("get site", api);
    // The status has to be read from the error found here, not from the wrapper.
    const Error* found = wrapped.find(ErrorCode::API);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->statusCode(), 404);
    EXPECT_EQ(found->body(), "not found");
    EXPECT_EQ(wrapped.statusCode(), 0);  // only the API error itself carries the status
}

// The cause goes out of scope before it is read, so the wrapper must keep it alive itself.
TEST(Error, CopiesShareTheChain) {
    Error copy("x");
    {
        const Error cause("inner", ErrorCode::FileNotFound);
        copy = Error::wrap("outer", cause);
    }
    ASSERT_NE(copy.cause(), nullptr);
    EXPECT_EQ(copy.cause()->message(), "inner");
    EXPECT_TRUE(copy.is(ErrorCode::FileNotFound));
}

}  // namespace
}  // namespace veltrane
