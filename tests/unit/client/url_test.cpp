// URLs as the client requests them, and as messages show them: the password masked.
#include "client/url.hpp"

#include <gtest/gtest.h>

#include "core/error.hpp"
#include "text/quote.hpp"

namespace veltrane::client {
namespace {

TEST(PrepareURL, EncodesWhatAPathCannotHold) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"http://h", "http://h"},
        {"http://h:8000/sites/", "http://h:8000/sites/"},
        {"http://h/sites/a b", "http://h/sites/a%20b"},
        {"http://h/sites/\u00e9t\u00e9", "http://h/sites/%C3%A9t%C3%A9"},
        {"http://h/sites/a%41b", "http://h/sites/a%41b"},  // a valid encoding is kept as typed
        {"http://h/sites/a!b*(c)", "http://h/sites/a!b*(c)"},
        {"http://h/sites/a b!", "http://h/sites/a%20b%21"},
        {"http://h/a/../b", "http://h/a/../b"},
        {"http://h/posts/?", "http://h/posts/?"},
        {"http://h/x?q=a b&r=\u00e9", "http://h/x?q=a%20b&r=%C3%A9"},
        {"http://h/x#fragment", "http://h/x"},
        {"http://h/x?q=1#f", "http://h/x?q=1"},
    };
    for (const auto& c : cases) EXPECT_EQ(prepareURL(c.in), c.out) << c.in;
}

TEST(PrepareURL, RefusesWhatCannotBeRequested) {
    const struct {
        std::string in, reason;
    } cases[] = {
        {"http://h/a%zz", "invalid URL escape \"%zz\""},
        {"http://h/a%4", "invalid URL escape \"%4\""},
        {"http://h/a\nb", "net/url: invalid control character in URL"},
        {"localhost:8000/x", ""},
        {"http://bad host/x", ""},
        {"http://[::1/x", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        try {
            prepareURL(c.in);
            FAIL() << c.in;
        } catch (const Error& e) {
            const std::string prefix = "parse " + text::quote(c.in) + ": " + c.reason;
            EXPECT_EQ(e.message().rfind(prefix, 0), 0u) << e.message();
        }
    }
}

TEST(RedactedURL, MasksOnlyThePasswordOfTheUserInformation) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"http://user:secret@h/sites/", "http://user:xxxxx@h/sites/"},
        {"https://user:secret@h:8443?q=1#f", "https://user:xxxxx@h:8443?q=1#f"},
        {"http://user:@h", "http://user:xxxxx@h"},
        {"http://user:se:c@r@et@h/", "http://user:xxxxx@h/"},  // the last "@" ends the user information
        {"http:///user:secret@h", "http:///user:xxxxx@h"},
        {"http://user:secret@bad host/x", "http://user:xxxxx@bad host/x"},
        {"http://user@h/sites/", "http://user@h/sites/"},
        {"http://h:8000/a:b@c", "http://h:8000/a:b@c"},
        {"http://h?user:secret@x", "http://h?user:secret@x"},
        {"http://h#user:secret@x", "http://h#user:secret@x"},
        {"localhost:8000", "localhost:8000"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(redactedURL(c.in), c.out) << c.in;
}

TEST(RedactedURL, MasksThePasswordInRequestFailures) {
    EXPECT_EQ(requestFailureText("POST", "http://ada:pw@h/auth/login", "refused"),
              "Post \"http://ada:xxxxx@h/auth/login\": refused");
    EXPECT_EQ(requestFailureText("GET", "http://ada@h/", "refused"), "Get \"http://ada@h/\": refused");
    try {
        prepareURL("http://ada:pw@h/a%zz");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "parse \"http://ada:xxxxx@h/a%zz\": invalid URL escape \"%zz\"");
    }
}

}  // namespace
}  // namespace veltrane::client
