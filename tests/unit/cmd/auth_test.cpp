// The auth commands: sign-in, who is signed in and sign-out run in-process on the fake transport
// and an in-memory token store, and the flags and arguments of each leaf on its own.
#include <gtest/gtest.h>

#include "cli_test_tree.hpp"
#include "leaf_commands.hpp"
#include "service_on_fakes.hpp"

namespace veltrane::testing {
namespace {

using namespace cmd;

using SignInOnFakes = ServiceOnFakes;

// One session on a single store and transport: each step relies on the token and the current
// profile that the step before it left behind.
TEST_F(SignInOnFakes, LoginStoresTheTokenAndMakesTheProfileCurrent) {
    const std::string base = kBase;
    // The current profile starts as dev, so the later check for prod proves that login switched
    // it. The trailing slash on prod's address must not show up as a double slash in the request
    // URLs.
    profiles("dev", {{"dev", base}, {"prod", base + "/"}, {"fresh", base}});
    // Text after the JSON object must not make the login fail.
    transport.answer({200, R"({"access_token": "new-token", "token_type": "bearer"} trailing text)"});
    InProcessResult r =
        veltrane.run({"auth", "login", "--profile", "prod", "--username", "ada", "--password", "p w&x"});
    EXPECT_EQ(r.error, std::nullopt) << r.err;
    EXPECT_EQ(r.out, "Login successful for profile \"prod\"\n");
    ASSERT_EQ(transport.requests().size(), 1u);
    const SentRequest& login = transport.requests()[0];
    EXPECT_EQ(login.method, "POST");
    EXPECT_EQ(login.url, base + "/auth/login");
    // The form fields are in key order, and the password "p w&x" is encoded as "p+w%26x"; a bare
    // '&' would end the field early.
    EXPECT_EQ(login.body, "grant_type=password&password=p+w%26x&username=ada");
    EXPECT_EQ(login.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(login.header("Accept"), "application/json");
    EXPECT_EQ(login.header("Authorization"), std::nullopt);
    EXPECT_EQ(storedToken("prod"), "new-token");
    // rfind with position 0 matches only at the start, so this asks whether the file begins with
    // that line.
    EXPECT_EQ(readFile(veltrane.configPath).rfind("current_profile: prod\n", 0), 0u);

    transport.answer({200, R"({"username": "ada"})"});
    // No --profile is given here: the request reaches prod's address with the new token only
    // because login made prod current.
    r = veltrane.run({"auth", "whoami", "--output", "yaml"});
    EXPECT_EQ(r.error, std::nullopt) << r.err;
    EXPECT_EQ(r.out, "username: ada\n\n");
    ASSERT_EQ(transport.requests().size(), 2u);
    EXPECT_EQ(transport.requests()[1].method, "GET");
    EXPECT_EQ(transport.requests()[1].url, base + "/auth/currentuser");
    EXPECT_EQ(transport.requests()[1].header("Authorization"), "Bearer new-token");

    // Logout works on the local store alone. The request count is still 2 at the end, and the
    // whoami that follows fails for want of a token before it sends anything.
    EXPECT_EQ(veltrane.run({"auth", "logout"}).out, "Logged out profile \"prod\"\n");
    EXPECT_EQ(storedToken("prod"), "");
    EXPECT_EQ(veltrane.run({"auth", "whoami"}).error, "no token found; run `veltrane auth login`");
    r = veltrane.run({"auth", "logout", "--profile", "fresh"});  // never signed in
    EXPECT_EQ(r.error, std::nullopt);
    EXPECT_EQ(r.out, "Logged out profile \"fresh\"\n");
    EXPECT_EQ(transport.requests().size(), 2u);
    EXPECT_EQ(transport.pauses().size(), 0u);
}

// The body is decoded before the status is looked at, so the 502 with an HTML body reports a
// decode error and not its status. A decoded body of a failed login is printed as map[...], with
// null as <nil>. The status in the message is the one from HTTP: the 400 answer whose body says
// code 401 is reported as 400.
TEST_F(SignInOnFakes, LoginFailures) {
    const struct {
        FakeAnswer answer;
        std::string message;
    } cases[] = {
        {{401, R"({"detail": "Invalid credentials"})"},
         "login failed with status 401: map[detail:Invalid credentials]"},
        {{400, R"({"code": 401, "errors": ["bad password"], "n": null})"},
         "login failed with status 400: map[code:401 errors:[bad password] n:<nil>]"},
        {{500, "null"}, "login failed with status 500: map[]"},
        {{503, "{}"}, "login failed with status 503: map[]"},
        {{502, "<html>Bad gateway</html>"},
         "decode login response: parse error at line 1, column 1: syntax error while parsing value - invalid "
         "literal; last read: '<'"},
        {{200, ""},
         "decode login response: parse error at line 1, column 1: syntax error while parsing value - unexpected end "
         "of input; expected '[', '{', or a literal"},
        {{200, "[1]"}, "decode login response: the answer is not a JSON object"},
        {{200, R"({"token": "x"})"}, "access_token missing in response"},
        {{200, R"({"access_token": ""})"}, "access_token in response is invalid"},
        {{200, R"({"access_token": 42})"}, "access_token in response is invalid"},
        // A token that would add header lines of its own to every later request.
        {{200, R"({"access_token": "tok\r\nX-Injected: yes"})"}, "access_token in response is invalid"},
        {{200, R"({"access_token": "tok\nX-Injected: yes"})"}, "access_token in response is invalid"},
        {{200, R"({"access_token": "tok\r"})"}, "access_token in response is invalid"},
        {{200, R"({"access_token": "tok\u0000"})"}, "access_token in response is invalid"},
    };
    // The cases share one transport and one store, so the requests add up over the loop and a
    // token saved by mistake would still be there after it.
    for (const auto& c : cases) {
        transport.answer(c.answer);
        const InProcessResult r = veltrane.run({"auth", "login", "--username", "u", "--password", "p"});
        EXPECT_EQ(r.error, c.message);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(transport.requests().size(), std::size(cases));  // never retried
    EXPECT_EQ(transport.pauses().size(), 0u);
    // No answer above carries plain "tok" as its token, so this is the value held before the first
    // login, and a refused answer does not replace it.
    EXPECT_EQ(storedToken("dev"), "tok");

    // A password that is left out and one that is empty are refused alike, before any request: the
    // count below has not moved since the loop.
    for (const cli::Args& args : {cli::Args{"auth", "login", "--username", "u"},
                                  cli::Args{"auth", "login", "--username", "u", "--password", ""}}) {
        EXPECT_EQ(veltrane.run(args).error, "username and password are required");
    }
    EXPECT_EQ(transport.requests().size(), std::size(cases));
}

using AuthReceived = Outcome<AuthLoginOptions, CommandOptions>;

// The leaves hang directly from the root, without the auth group. That is why the cases start with
// "login" and the help line reads "veltrane whoami [flags]". keep takes the place of the real
// action, so the outcome is the options a leaf parsed.
void addAuthLeaves(cli::Command& root, app::Env& env) {
    root.addCommand(newAuthLoginCmd(env, keep<AuthReceived>));
    root.addCommand(newAuthLogoutCmd(env, keep<AuthReceived>));
    root.addCommand(newAuthWhoamiCmd(env, keep<AuthReceived>));
}

// A flag given twice keeps its last value, so "--password a --password b" yields "b". Extra words
// are not refused but passed on as arguments, and an absent flag is an empty string. An outcome is
// either the options, a refusal with its message, or the help that was shown.
TEST(CommandFlags, Auth) {
    const struct {
        cli::Args args;
        AuthReceived expected;
    } cases[] = {
        {{"login"}, AuthLoginOptions{{}, "", ""}},
        {{"login", "--username", "ann", "--password=s3cret"}, AuthLoginOptions{{}, "ann", "s3cret"}},
        {{"login", "--password", "a", "--password", "b", "extra"}, AuthLoginOptions{withArgs({"extra"}), "", "b"}},
        {{"login", "--username"}, Refused{"flag needs an argument: --username"}},
        {{"login", "-u", "ann"}, Refused{"unknown shorthand flag: 'u' in -u"}},
        {{"logout"}, CommandOptions{}},
        {{"whoami", "extra"}, withArgs({"extra"})},
        {{"whoami", "--username", "ann"}, Refused{"unknown flag: --username"}},
        {{"whoami", "-h"}, ShowedHelp{"veltrane whoami [flags]"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runLeaves<AuthReceived>(addAuthLeaves, c.args), c.expected) << ::testing::PrintToString(c.args);
    }
}

// The password is overwritten in the argument block itself, with as many x's as it has characters:
// "s3cret" becomes "xxxxxx". The other arguments, the user name among them, stay as they were.
TEST(CommandFlags, LoginPasswordLeavesTheArgumentStrings) {
    const cli::Args args = {"login", "--username", "ann", "--password", "s3cret"};
    const cli::testing::ArgvBlock argv(args);
    // The options must still hold the real password, so it has to be taken out of the block before
    // it is masked there.
    EXPECT_EQ(runLeaves<AuthReceived>(addAuthLeaves, args, argv.argv()),
              AuthReceived(AuthLoginOptions{{}, "ann", "s3cret"}));
    // The whole block is compared, so a write beyond the password's own bytes would show too.
    EXPECT_EQ(argv.bytes(), cli::testing::ArgvBlock({"login", "--username", "ann", "--password", "xxxxxx"}).bytes());
}

}  // namespace
}  // namespace veltrane::testing
