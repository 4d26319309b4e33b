// The tests' SOCKS5 proxy as curl and raw sockets see it: what the client asked for, the replies
// it refuses with, the relay, and a prompt shutdown.
#include "socks5_server.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "process.hpp"
#include "raw_client.hpp"
#include "scripted_server.hpp"

namespace veltrane::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kCurlProxyError = 97;  // CURLE_PROXY: the proxy refused or failed the request

// No configuration file, no no_proxy from the environment (it would send curl around the proxy),
// and a time limit so that no test hangs.
ProcessResult curlThroughSocks(const std::vector<std::string>& args) {
    // curl honours -q only as its first argument, so the caller's arguments are appended after
    // these and never put in front.
    std::vector<std::string> all = {"-q", "--silent", "--show-error", "--max-time", "20"};
    all.insert(all.end(), args.begin(), args.end());
    return runProgram("/usr/bin/curl", all, {{"no_proxy", ""}, {"NO_PROXY", ""}});
}

// Builds a string from byte values of 0 to 255. Zero bytes are kept, whereas a std::string made
// from a plain literal would end at the first of them.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int v : values) out += static_cast<char>(v);
    return out;
}

// A CONNECT to a domain name, as a client that takes no authentication sends it.
std::string connectByName(const std::string& name, int port) {
    // The greeting (5, 1, 0) and the request are sent together, without waiting for the proxy's
    // choice of method. The name's length takes one byte, so a name may have at most 255
    // characters. The port goes high byte first: 80 becomes 0, 80 and 8080 becomes 31, 144.
    return bytes({5, 1, 0, 5, 1, 0, 3, static_cast<int>(name.size())}) + name + bytes({port >> 8, port & 0xff});
}

const std::string kNoAuthentication = bytes({5, 0});

// A reply with an all-zero IPv4 address and port, always 10 bytes long; only the code differs
// between outcomes.
std::string reply(int code) { return bytes({5, code, 0, 1, 0, 0, 0, 0, 0, 0}); }

std::string proxyAddress(const Socks5Server& proxy) { return "127.0.0.1:" + std::to_string(proxy.port()); }

TEST(Socks5Server, RecordsTheTargetAsCurlSentIt) {
    ScriptedServer service;
    service.fallback({.body = "through the proxy"});
    const std::string at = ":" + std::to_string(service.port());
    // Routes are looked up by "host:port", with IPv6 addresses in brackets, while the recorded
    // host is the bare "::1". All three lead to the same service; elsewhere.test has no route,
    // which makes curl fail.
    Socks5Server proxy(
        {{"service.test" + at, service.port()}, {"127.0.0.1" + at, service.port()}, {"[::1]" + at, service.port()}});
    struct Case {
        std::string option;
        std::string urlHost;
        int exitCode;
        int addressType;
        std::string host;
    };
    const std::vector<Case> cases = {
        {"--socks5-hostname", "service.test", 0, 3, "service.test"},
        {"--socks5", "127.0.0.1", 0, 1, "127.0.0.1"},
        {"--socks5", "[::1]", 0, 4, "::1"},
        {"--socks5-hostname", "elsewhere.test", kCurlProxyError, 3, "elsewhere.test"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option + " " + c.urlHost);
        const ProcessResult result =
            curlThroughSocks({c.option, proxyAddress(proxy), "http://" + c.urlHost + at + "/x"});
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_EQ(result.out, c.exitCode == 0 ? "through the proxy" : "");
    }

    const std::vector<Socks5Connect> connects = proxy.connects();
    // The refused CONNECT is recorded too, so there are four connects but only three requests at
    // the service. The assertion also guards the indexing in the loop below.
    ASSERT_EQ(connects.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].option + " " + cases[i].urlHost);
        EXPECT_EQ(connects[i].addressType, cases[i].addressType);
        EXPECT_EQ(connects[i].host, cases[i].host);
        EXPECT_EQ(connects[i].port, service.port());
        EXPECT_EQ(connects[i].user, "");
    }
    const std::vector<RecordedRequest> requests = service.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].header("Host"), "service.test" + at);
}

// Credentials are checked before the CONNECT is read, so a refused client leaves no record at all.
// When the proxy requires none, the ones curl offers go unused and the CONNECT is recorded with an
// empty user and password.
TEST(Socks5Server, TakesTheGivenCredentialsOnly) {
    ScriptedServer service;
    service.fallback({.body = "authenticated"});
    const std::string target = "service.test:" + std::to_string(service.port());
    const Socks5Server::Credentials credentials = {"reader", "s3cret"};
    struct Case {
        std::string name;
        std::optional<Socks5Server::Credentials> required;
        std::string userInfo;  // of the proxy URL
        int exitCode;
        std::optional<Socks5Server::Credentials> recorded;  // those of the CONNECT, when one came
    };
    const std::vector<Case> cases = {
        {"right credentials", credentials, "reader:s3cret@", 0, credentials},
        {"wrong password", credentials, "reader:guess@", kCurlProxyError, std::nullopt},
        {"wrong user", credentials, "writer:s3cret@", kCurlProxyError, std::nullopt},
        {"none offered", credentials, "", kCurlProxyError, std::nullopt},
        {"none required", std::nullopt, "reader:s3cret@", 0, Socks5Server::Credentials("", "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh proxy for each case, so that connects() holds only what this case caused.
        Socks5Server proxy({{target, service.port()}}, c.required);
        // The socks5h scheme leaves resolving the name to the proxy, as --socks5-hostname does,
        // and the URL has room for the user and password.
        const ProcessResult result =
            curlThroughSocks({"--proxy", "socks5h://" + c.userInfo + proxyAddress(proxy), "http://" + target + "/x"});
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_EQ(result.out, c.exitCode == 0 ? "authenticated" : "");
        const std::vector<Socks5Connect> connects = proxy.connects();
        ASSERT_EQ(connects.size(), c.recorded ? 1u : 0u);
        if (c.recorded) {
            EXPECT_EQ(Socks5Server::Credentials(connects[0].user, connects[0].password), *c.recorded);
        }
    }
}

// Both bodies are running numbers, "0;1;2;" and so on, rather than one repeated byte, so a chunk
// that is lost, doubled or out of order changes the content and not just the length.
TEST(Socks5Server, RelaysLargeBodiesBothWays) {
    ScriptedServer service;
    std::string answer;
    for (int i = 0; answer.size() < 3000000; ++i) answer += std::to_string(i) + ";";
    service.fallback({.body = answer});
    const std::string target = "service.test:" + std::to_string(service.port());
    Socks5Server proxy({{target, service.port()}});
    TempDir dir;
    std::string upload;
    for (int i = 0; upload.size() < 3000000; ++i) upload += std::to_string(i) + ",";
    writeFile(dir.path() + "/upload.bin", upload);

    const ProcessResult result = curlThroughSocks({"--socks5-hostname", proxyAddress(proxy), "--data-binary",
                                                   "@" + dir.path() + "/upload.bin", "http://" + target + "/upload"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Compared inside EXPECT_TRUE so that a failure prints two sizes instead of megabytes of text.
    EXPECT_TRUE(result.out == answer) << result.out.size() << " bytes of " << answer.size();
    const std::vector<RecordedRequest> requests = service.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].body == upload) << requests[0].body.size() << " bytes of " << upload.size();
}

// Each case writes all its bytes at once and compares everything that comes back until the proxy
// closes, so a missing close or a stray byte fails too. A bad version in the greeting gets no
// answer; a bad version in the request gets only the method reply sent before it.
TEST(Socks5Server, AnswersEveryRequestWithItsReplyThenCloses) {
    ScriptedServer service;
    service.fallback({.body = "ok"});
    const int closedPort = closedLoopbackPort();
    Socks5Server proxy({{"service.test:80", service.port()}, {"closed.test:80", closedPort}});
    struct Case {
        std::string name;
        std::string sent;
        std::string answered;  // everything up to the proxy's close
    };
    // "Connection: close" makes the service end the exchange, without which readToEnd would have
    // no end to wait for.
    const std::string httpRequest = "GET /raw HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n";
    const std::vector<Case> cases = {
        // The request comes right behind the CONNECT: the relay must not lose it.
        {"relayed", connectByName("service.test", 80) + httpRequest,
         kNoAuthentication + reply(0) + "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok"},
        {"unrouted", connectByName("service.test", 81), kNoAuthentication + reply(4)},
        {"nobody listening", connectByName("closed.test", 80), kNoAuthentication + reply(5)},
        {"BIND", bytes({5, 1, 0, 5, 2, 0, 1, 127, 0, 0, 1, 0, 80}), kNoAuthentication + reply(7)},
        {"UDP ASSOCIATE", bytes({5, 1, 0, 5, 3, 0, 1, 127, 0, 0, 1, 0, 80}), kNoAuthentication + reply(7)},
        {"unknown address type", bytes({5, 1, 0, 5, 1, 0, 2, 127, 0, 0, 1, 0, 80}), kNoAuthentication + reply(8)},
        {"no acceptable method", bytes({5, 2, 1, 2}), bytes({5, 0xff})},
        {"SOCKS4 greeting", bytes({4, 1, 0, 80, 127, 0, 0, 1, 0}), ""},
        {"wrong request version", bytes({5, 1, 0, 4, 1, 0, 1, 127, 0, 0, 1, 0, 80}), kNoAuthentication},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(proxy.port());
        client.write(c.sent);
        EXPECT_EQ(client.readToEnd(), c.answered);
    }

    const std::vector<Socks5Connect> connects = proxy.connects();
    // Only well-formed CONNECTs are recorded, whether or not they succeed: the relayed, the
    // unrouted and the refused one. BIND, UDP ASSOCIATE and the malformed requests leave no entry,
    // and just the relayed case reaches the service.
    ASSERT_EQ(connects.size(), 3u);
    EXPECT_EQ(connects[0].host, "service.test");
    EXPECT_EQ(connects[0].port, 80);
    EXPECT_EQ(connects[1].port, 81);
    EXPECT_EQ(connects[2].host, "closed.test");
    EXPECT_EQ(service.requests().size(), 1u);
}

TEST(Socks5Server, KeepsServingAfterClientsThatLeaveAtAnyPoint) {
    ScriptedServer service;
    service.fallback({.body = "still here"});
    const std::string target = "service.test:" + std::to_string(service.port());
    Socks5Server proxy({{target, service.port()}});
    const std::string exchange =
        connectByName("service.test", service.port()) + "GET /x HTTP/1.1\r\nHost: service.test\r\n\r\n";
    // Each turn sends one byte more and then drops the client. The handshake is 22 bytes long, so
    // lengths 0 to 2 stop within the greeting, 3 to 21 before the end of the CONNECT, and longer
    // ones within the HTTP request, whose last byte is never sent.
    for (std::size_t length = 0; length < exchange.size(); ++length) {
        RawClient client(proxy.port());
        client.write(exchange.substr(0, length));
    }
    const ProcessResult result = curlThroughSocks({"--socks5-hostname", proxyAddress(proxy), "http://" + target});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "still here");
}

// Destroys the proxy while it holds a connection in each of three states: nothing sent yet,
// waiting for a request after the greeting, and relaying. A thread blocked on any of them must not
// hold up the destructor.
TEST(Socks5Server, DestructorClosesOpenConnectionsPromptly) {
    ScriptedServer service;
    // The service never answers, so the relay is still open and waiting when the proxy goes away.
    service.fallback({.misbehave = ScriptedAnswer::Misbehave::NeverAnswer});
    auto proxy = std::make_unique<Socks5Server>(std::map<std::string, int>{{"service.test:80", service.port()}});
    RawClient idle(proxy->port());
    RawClient greeted(proxy->port());
    greeted.write(bytes({5, 1, 0}));
    // Reading the reply first makes sure the proxy has reached this state before it is destroyed.
    ASSERT_EQ(greeted.read(2), kNoAuthentication);
    RawClient relaying(proxy->port());
    relaying.write(connectByName("service.test", 80));
    // 12 bytes: 2 for the method reply and 10 for the reply to the CONNECT.
    ASSERT_EQ(relaying.read(12), kNoAuthentication + reply(0));
    relaying.write("GET /never HTTP/1.1\r\nHost: service.test\r\n\r\n");

    const auto start = std::chrono::steady_clock::now();
    proxy.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    // The clients outlive the proxy, so each can still see its connection end, with no bytes
    // beyond those already read.
    EXPECT_EQ(idle.readToEnd(), "");
    EXPECT_EQ(greeted.readToEnd(), "");
    EXPECT_EQ(relaying.readToEnd(), "");
}

}  // namespace
}  // namespace veltrane::testing
