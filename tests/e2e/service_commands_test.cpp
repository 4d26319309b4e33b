// Sign-in and the resource commands against a scripted server: what is sent, what is printed,
// and the order in which failures surface.
#include "service_test_fixture.hpp"

namespace veltrane::testing {
namespace {

using Answer = ScriptedAnswer;

// Takes one profile through its whole sign-in life: login as prod while dev is current, a request
// with the new token, then logout. The base URL of prod ends in a slash, yet the recorded target
// is "/auth/login", so joining the two must not double it. The answer has text after the JSON
// object, which login has to tolerate.
TEST_F(ServiceCommands, LoginStoresTheTokenAndMakesTheProfileCurrent) {
    writeConfig("dev", {{"dev", server.baseURL()}, {"prod", server.baseURL() + "/"}, {"fresh", server.baseURL()}});
    server.script({Answer{200, R"({"access_token": "new-token", "token_type": "bearer"} trailing text)"}});
    expectOut({"auth", "login", "--profile", "prod", "--username", "ada", "--password", "p w&x"},
              "Login successful for profile \"prod\"\n");
    const std::vector<RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/auth/login");
    // Form encoding turns the password "p w&x" into "p+w%26x". A bare & would end the password
    // early and start another field.
    EXPECT_EQ(requests[0].body, "grant_type=password&password=p+w%26x&username=ada");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].header("Accept"), "application/json");
    EXPECT_EQ(requests[0].header("Authorization"), std::nullopt);
    EXPECT_EQ(loadToken("prod"), "new-token");
    // rfind with position 0 matches only at the very start, so current_profile, now prod instead
    // of dev, has to be the first line of the file.
    EXPECT_EQ(readFile(configPath()).rfind("current_profile: prod\n", 0), 0u);

    // Neither this call nor the next logout names a profile: both must pick prod because login
    // made it current, and the bearer token must be the one just stored.
    server.script({Answer{200, R"({"username": "ada"})"}});
    expectOut({"auth", "whoami", "--output", "yaml"}, "username: ada\n\n");
    EXPECT_EQ(server.requests().back().header("Authorization"), "Bearer new-token");
    EXPECT_EQ(server.requests().back().target, "/auth/currentuser");

    expectOut({"auth", "logout"}, "Logged out profile \"prod\"\n");
    // An empty string stands for "no token", so a deleted entry loads without an error.
    EXPECT_EQ(loadToken("prod"), "");
    expectError({"auth", "whoami"}, "no token found; run `veltrane auth login`");
    expectOut({"auth", "logout", "--profile", "fresh"}, "Logged out profile \"fresh\"\n");  // never signed in
}

// The expected messages show the order of the checks. The body is decoded first whatever the
// status, so a 502 with HTML is a decode error. A decoded body with an error status is printed in
// map[key:value] form, where a null body gives an empty map. Only a 200 has its access_token
// examined, first for presence, then for its value.
TEST_F(ServiceCommands, LoginFailures) {
    const struct {
        Answer answer;
        std::string message;
    } cases[] = {
        {Answer{401, R"({"detail": "Invalid credentials"})"},
         "login failed with status 401: map[detail:Invalid credentials]"},
        {Answer{400, R"({"code": 401, "errors": ["bad password"], "n": null})"},
         "login failed with status 400: map[code:401 errors:[bad password] n:<nil>]"},
        {Answer{500, "null"}, "login failed with status 500: map[]"},
        {Answer{502, "<html>Bad gateway</html>"}, "decode login response: "},
        {Answer{200, ""}, "decode login response: "},
        {Answer{200, "[1]"}, "decode login response: "},
        {Answer{200, R"({"token": "x"})"}, "access_token missing in response"},
        {Answer{200, R"({"access_token": ""})"}, "access_token in response is invalid"},
        {Answer{200, R"({"access_token": 42})"}, "access_token in response is invalid"},
        // A token that would add header lines of its own to every later request.
        {Answer{200, R"({"access_token": "tok\r\nX-Injected: yes"})"}, "access_token in response is invalid"},
        {Answer{200, R"({"access_token": "tok\nX-Injected: yes"})"}, "access_token in response is invalid"},
        {Answer{200, R"({"access_token": "tok\r"})"}, "access_token in response is invalid"},
        {Answer{200, R"({"access_token": "tok\u0000"})"}, "access_token in response is invalid"},
    };
    // Only the start of the error is compared, because the cases with undecodable bodies leave the
    // parser's own detail open.
    for (const auto& c : cases) {
        server.script({c.answer});
        ProcessResult r = run({"auth", "login", "--username", "u", "--password", "p"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err.rfind("Error: " + c.message, 0), 0u) << r.err;
    }
    EXPECT_EQ(requestCount(), std::size(cases));  // never retried
    // Nothing in this test saved "tok": it was stored beforehand, and a failed login may neither
    // overwrite nor clear it.
    EXPECT_EQ(loadToken("dev"), "tok");

    // An empty password counts as a missing one. The request count, unchanged afterwards, shows
    // that both are refused before anything is sent.
    expectError({"auth", "login", "--username", "u"}, "username and password are required");
    expectError({"auth", "login", "--username", "u", "--password", ""}, "username and password are required");
    EXPECT_EQ(requestCount(), std::size(cases));
}

// The logout comes first because dev already has a token when the test begins. The image really
// exists, so the upload cannot fail on its path and must report the missing token like the other
// commands.
TEST_F(ServiceCommands, WithoutATokenNothingIsSent) {
    expectOut({"auth", "logout"}, "Logged out profile \"dev\"\n");
    const std::string file = session.home() + "/cat.png";
    writeFile(file, "png");
    for (const std::vector<std::string>& args : {std::vector<std::string>{"auth", "whoami"},
                                                 {"sites", "list"},
                                                 {"posts", "delete", "1", "--site", "b"},
                                                 {"media", "upload", "--site", "b", "--path", file}}) {
        expectError(args, "no token found; run `veltrane auth login`");
    }
    EXPECT_EQ(requestCount(), 0u);
}

// saveToken puts the value straight into the store, past the checks login makes on a new token, so
// the commands have to refuse it when they read it back. The api commands name the profile in
// their message, the others do not. doctor reports only that a token is present, so it still says
// yes.
TEST_F(ServiceCommands, AStoredTokenWithControlCharactersIsNeverSent) {
    const std::string file = session.home() + "/cat.png";
    writeFile(file, "png");
    const std::string stored = "the stored token holds a control character; run `veltrane auth login`";
    const std::string storedForDev =
        "the token stored for profile \"dev\" holds a control character; run `veltrane auth login --profile dev`";
    // Control characters in the middle, at the end and at the start, and one that is no line
    // break: a check for CR and LF alone, or one that trims the ends, would let some of these
    // through.
    for (const std::string& token : {std::string("tok\r\nX-Injected: yes"), std::string("tok\n"), std::string("\rtok"),
                                     std::string("t\x1b[2Jok")}) {
        saveToken("dev", token);
        expectError({"auth", "whoami"}, stored);
        expectError({"sites", "list"}, stored);
        expectError({"media", "upload", "--site", "b", "--path", file}, stored);
        expectError({"api", "request", "--path", "/sites/"}, storedForDev);
        expectError({"api", "sites", "get-sites"}, storedForDev);
        expectOut({"doctor"}, "config_path: " + configPath() + "\ncurrent_profile: dev\nbase_url: " + server.baseURL() +
                                  "\nhas_token: yes\n");
    }
    EXPECT_EQ(requestCount(), 0u);
}

// Several cases break more than one rule, and the message tells which is checked first: the
// argument count, then the profile and its base_url, then --site, then the file. For example,
// media delete with two arguments and an unknown profile must complain about the arguments.
TEST_F(ServiceCommands, FailureOrder) {
    writeConfig("dev", {{"dev", server.baseURL()}, {"empty", ""}});
    const std::string payload = session.home() + "/list.json";
    // Readable and valid JSON, but a list: posts update gets past reading the file and fails when
    // it unmarshals the payload.
    writeFile(payload, "[1, 2]");
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"posts", "get"}, "accepts 1 arg(s), received 0"},
        {{"media", "delete", "a", "b", "--profile", "missing"}, "accepts 1 arg(s), received 2"},
        {{"sites", "get", "--profile", "missing"}, "accepts 1 arg(s), received 0"},
        {{"posts", "list", "--profile", "missing"}, "profile \"missing\" does not exist"},
        {{"posts", "list", "--profile", "empty"}, "profile \"empty\" has no base_url set"},
        {{"posts", "create", "--file", payload}, "site is required; provide --site"},
        {{"posts", "list", "--site", "  "}, "site is required; provide --site"},
        {{"posts", "create", "--site", "b"}, "--file is required"},
        {{"posts", "update", "1", "--site", "b", "--file", payload}, "unmarshal json payload: "},
        {{"posts", "create", "--site", "b", "--file", session.home() + "/none.json"},
         "read file \"" + session.home() + "/none.json\": open " + session.home() +
             "/none.json: no such file or directory"},
        {{"media", "upload", "--path", payload}, "site is required; provide --site"},
        {{"media", "upload", "--site", "b"}, "--path is required"},
    };
    for (const auto& c : cases) {
        ProcessResult r = run(c.args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err.rfind("Error: " + c.message, 0), 0u) << r.err;
    }
    EXPECT_EQ(requestCount(), 0u);

    // The output format is checked only when printing: the delete has happened by then.
    server.script({Answer{204, ""}});
    expectError({"posts", "delete", "3", "--site", "b", "--output", "xml"}, "unsupported output format \"xml\"");
    // The cases above sent nothing, so this single request is the delete itself, sent although the
    // command ends in an error.
    EXPECT_EQ(requestCount(), 1u);
}

// Both commands must settle the profile before they open the token store. The logout names none
// and falls on the current one, "empty"; the other names a profile that is not in the file.
TEST_F(ServiceCommands, ProfilesWithoutABaseURLNeverReachTheTokenStore) {
    writeConfig("empty", {{"empty", ""}});
    env["PATH"] = "/nonexistent";  // a store lookup would fail differently
    expectError({"auth", "logout"}, "profile \"empty\" has no base_url set");
    expectError({"sites", "list", "--profile", "nope"}, "profile \"nope\" does not exist");
}

}  // namespace
}  // namespace veltrane::testing
