// Proxies as the environment names them, against a real one (tinyproxy): which requests go
// through it, which go directly, and how failing to get there reads. The service answers on
// 127.0.0.1, which is always reached directly; 0.0.0.0 reaches the same listener but is no
// loopback address, so requests to it are the ones a proxy may carry.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "process.hpp"
#include "scripted_server.hpp"
#include "socks5_server.hpp"
#include "tls_server.hpp"

namespace veltrane::testing {
namespace {

bool accepting(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

// tinyproxy on 127.0.0.1, in the foreground, logging every connection it takes.
class Tinyproxy {
public:
    Tinyproxy() : port_(closedLoopbackPort()), log_(dir_.path() + "/tinyproxy.log") {
        const std::string config = dir_.path() + "/tinyproxy.conf";
        writeFile(config, "Port " + std::to_string(port_) + "\nListen 127.0.0.1\nTimeout 10\nLogLevel Info\n" +
                              "LogFile \"" + log_ + "\"\nMaxClients 10\nAllow 127.0.0.1\n");
        process_ =
            std::make_unique<BackgroundProcess>("/usr/bin/tinyproxy", std::vector<std::string>{"-d", "-c", config});
        for (int i = 0; i < 500 && !accepting(port_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    // The connections it has taken so far.
    int connections() const {
        std::ifstream in(log_);
        int count = 0;
        for (std::string line; std::getline(in, line);)
            count += line.find("Connect (file descriptor") != std::string::npos;
        return count;
    }

private:
    TempDir dir_;
    int port_;
    std::string log_;
    std::unique_ptr<BackgroundProcess> process_;
};

class Proxies : public ::testing::Test {
protected:
    TempDir home;
    Tinyproxy proxy;
    ScriptedServer http;
    TlsServer https;

    void SetUp() override {
        http.fallback({200, R"({"ok": true})"});
        https.fallback({200, R"({"ok": true})"});
    }

    // veltrane api request against base, with exactly the proxy variables given.
    ProcessResult request(const std::string& base, std::map<std::string, std::string> variables) {
        std::map<std::string, std::string> env = {{"HOME", home.path()},
                                                  {"XDG_CONFIG_HOME", ""},
                                                  {"SSL_CERT_FILE", https.certificateFile()},
                                                  {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"}};
        for (const char* name : {"HTTP_PROXY", "http_proxy", "HTTPS_PROXY", "https_proxy", "NO_PROXY", "no_proxy",
                                 "ALL_PROXY", "all_proxy", "REQUEST_METHOD"}) {
            env[name] = "";
        }
        for (const auto& [name, value] : variables) env[name] = value;
        EXPECT_EQ(runVeltrane({"config", "set", "--profile", "dev", "--base-url", base}, env).exitCode, 0);
        return runVeltrane({"api", "request", "--path", "/x", "--auth=false"}, env);
    }
};

TEST_F(Proxies, TheEnvironmentChoosesWhatGoesThroughAProxy) {
    const std::string viaProxy = "http://" + proxy.address();
    const std::string closed = "127.0.0.1:" + std::to_string(closedLoopbackPort());
    const std::string plain = "http://0.0.0.0:" + std::to_string(http.port());
    const std::string secure = "https://0.0.0.0:" + std::to_string(https.port());
    const struct {
        std::string base;
        std::map<std::string, std::string> variables;
        bool throughProxy;
    } cases[] = {
        {plain, {{"HTTP_PROXY", viaProxy}}, true},
        {plain, {{"http_proxy", viaProxy}}, true},
        {plain, {{"HTTP_PROXY", proxy.address()}}, true},  // no scheme: http
        {plain, {{"HTTPS_PROXY", viaProxy}, {"ALL_PROXY", viaProxy}, {"all_proxy", viaProxy}}, false},
        {secure, {{"HTTPS_PROXY", viaProxy}}, true},
        {secure, {{"https_proxy", viaProxy}}, true},
        {secure, {{"HTTP_PROXY", viaProxy}}, false},
        {secure, {{"HTTPS_PROXY", viaProxy}, {"REQUEST_METHOD", "GET"}}, true},
        {"http://127.0.0.1:" + std::to_string(http.port()), {{"HTTP_PROXY", viaProxy}}, false},
        {"http://localhost:" + std::to_string(http.port()), {{"HTTP_PROXY", viaProxy}}, false},
        {plain, {{"HTTP_PROXY", viaProxy}, {"NO_PROXY", "0.0.0.0"}}, false},
        {plain, {{"HTTP_PROXY", viaProxy}, {"no_proxy", "0.0.0.0/8"}}, false},
        {plain, {{"HTTP_PROXY", viaProxy}, {"NO_PROXY", "*"}}, false},
        {plain, {{"HTTP_PROXY", viaProxy}, {"NO_PROXY", "0.0.0.0:" + std::to_string(http.port())}}, false},
        {plain, {{"HTTP_PROXY", viaProxy}, {"NO_PROXY", "example.com, 0.0.0.0:1"}}, true},
        {plain, {{"HTTP_PROXY", viaProxy}, {"NO_PROXY", "example.com"}, {"no_proxy", "0.0.0.0"}}, true},
        {plain, {{"HTTP_PROXY", viaProxy}, {"http_proxy", "http://" + closed}}, true},
        // An IPv6 range takes no IPv4 address, even the one that covers them all mapped.
        {plain, {{"HTTP_PROXY", viaProxy}, {"NO_PROXY", "::/0"}}, true},
        {plain, {{"HTTP_PROXY", viaProxy}, {"NO_PROXY", "::ffff:0:0/96"}}, false},
    };
    for (const auto& c : cases) {
        const int before = proxy.connections();
        const ProcessResult r = request(c.base, c.variables);
        std::ostringstream row;
        for (const auto& [name, value] : c.variables) row << name << "=" << value << " ";
        EXPECT_EQ(r.exitCode, 0) << row.str() << c.base << ": " << r.err;
        EXPECT_EQ(r.out, "ok                       true\n") << row.str() << c.base;
        EXPECT_EQ(proxy.connections() - before, c.throughProxy ? 1 : 0) << row.str() << c.base;
    }
    // What went through tinyproxy to the plain service carries its Via header.
    int via = 0;
    for (const RecordedRequest& r : http.requests()) via += r.header("Via").has_value();
    EXPECT_EQ(via, 7);
}

TEST_F(Proxies, FailuresToGetThereSaySoAndKeepCredentialsOut) {
    const int closed = closedLoopbackPort();
    const std::string plain = "http://0.0.0.0:" + std::to_string(http.port());
    const std::string target = "request failed: Get \"" + plain + "/x\": ";
    const struct {
        std::map<std::string, std::string> variables;
        std::string messageStart;
    } cases[] = {
        {{{"HTTP_PROXY", "http://ada:s3cret@127.0.0.1:" + std::to_string(closed)}},
         target + "cannot reach the proxy http://127.0.0.1:" + std::to_string(closed) + ": "},
        {{{"HTTP_PROXY", "127.0.0.1:" + std::to_string(closed)}, {"http_proxy", "http://" + proxy.address()}},
         target + "cannot reach the proxy http://127.0.0.1:" + std::to_string(closed) + ": "},
        {{{"HTTP_PROXY", "http://" + proxy.address()}, {"REQUEST_METHOD", "POST"}},
         target + "refusing to use HTTP_PROXY in a CGI environment (REQUEST_METHOD is set)\n"},
        {{{"HTTP_PROXY", "http://ada:s3cret@"}}, target + "the proxy address in HTTP_PROXY is invalid\n"},
    };
    for (const auto& c : cases) {
        const std::size_t served = http.requests().size();
        const int before = proxy.connections();
        const ProcessResult r = request(plain, c.variables);
        EXPECT_EQ(r.exitCode, 1) << c.messageStart;
        EXPECT_EQ(r.err.rfind("Error: " + c.messageStart, 0), 0u) << r.err;
        EXPECT_EQ(r.err.find("s3cret"), std::string::npos) << r.err;
        EXPECT_EQ(http.requests().size(), served) << c.messageStart;
        EXPECT_EQ(proxy.connections(), before) << c.messageStart;
    }
}

// A proxy value that does not parse is refused by its variable's name, before anything is sent;
// one that parses gets its credentials apart. Either way no part of the password shows.
TEST_F(Proxies, ThePasswordOfAProxyNeverShows) {
    const std::string closed = "127.0.0.1:" + std::to_string(closedLoopbackPort());
    const std::string plain = "http://0.0.0.0:" + std::to_string(http.port());
    const std::string secure = "https://0.0.0.0:" + std::to_string(https.port());
    const struct {
        std::string value;
        std::string reason;  // after the request's own words
    } cases[] = {
        {"http://ada:s3cret@proxy.example:99999", "the proxy address in {V} is invalid"},
        {"http://ada:s3cret@host:3128:1", "the proxy address in {V} is invalid"},
        {"http://ada:s3cret@[::1", "the proxy address in {V} is invalid"},
        {"http://ada:s3cret@ho{st:3128", "the proxy address in {V} is invalid"},
        {"http://ada:s3/cret@" + closed, "the proxy address in {V} is invalid"},
        {"http://ada:s3?cret@" + closed, "the proxy address in {V} is invalid"},
        {"http://ada:s3#cret@" + closed, "the proxy address in {V} is invalid"},
        {"http://ada:s3%cret@" + closed, "the proxy address in {V} is invalid"},
        {"http://ada:s3cret@@" + closed, "cannot reach the proxy http://" + closed + ": "},
        {"socks5://ada:s3cret@" + closed, "cannot reach the proxy socks5://" + closed + ": "},
        {"https://ada:s3cret@" + closed, "cannot reach the proxy https://" + closed + ": "},
    };
    for (const auto& c : cases) {
        for (const std::string variable : {"HTTP_PROXY", "HTTPS_PROXY"}) {
            const std::string base = variable == "HTTP_PROXY" ? plain : secure;
            const std::string method = variable == "HTTP_PROXY" ? "Get \"" + plain : "Get \"" + secure;
            std::string reason = c.reason;
            if (const std::size_t at = reason.find("{V}"); at != std::string::npos) reason.replace(at, 3, variable);
            const std::size_t served = http.requests().size() + https.requests().size();
            const ProcessResult r = request(base, {{variable, c.value}});
            EXPECT_EQ(r.exitCode, 1) << c.value;
            EXPECT_EQ(r.err.rfind("Error: request failed: " + method + "/x\": " + reason, 0), 0u) << r.err;
            for (const std::string part : {"s3cret", "cret", "ada"}) {
                EXPECT_EQ((r.out + r.err).find(part), std::string::npos) << c.value << ": " << r.err;
            }
            EXPECT_EQ(http.requests().size() + https.requests().size(), served) << c.value;
        }
    }
}

// socks5 hands the proxy the name, so that names only the proxy can resolve are reached; its
// credentials go as the value has them, percent-decoded.
TEST_F(Proxies, ASocksProxyIsHandedTheName) {
    const std::string port = std::to_string(http.port());
    Socks5Server socks({{"service.test:" + port, http.port()}}, Socks5Server::Credentials{"ada", "s3:cret"});
    const std::string socksProxy = "socks5://ad%61:s3%3acret@127.0.0.1:" + std::to_string(socks.port());
    const ProcessResult r = request("http://service.test:" + port, {{"HTTP_PROXY", socksProxy}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "ok                       true\n");
    ASSERT_EQ(socks.connects().size(), 1u);
    const Socks5Connect connect = socks.connects()[0];
    EXPECT_EQ(connect.addressType, 3);
    EXPECT_EQ(connect.host, "service.test");
    EXPECT_EQ(connect.port, http.port());
    EXPECT_EQ(connect.user, "ada");
    EXPECT_EQ(connect.password, "s3:cret");

    // A target the proxy cannot reach names the proxy; the password stays out.
    const ProcessResult unreachable = request("http://elsewhere.test:" + port, {{"HTTP_PROXY", socksProxy}});
    EXPECT_EQ(unreachable.exitCode, 1);
    const std::string start = "Error: request failed: Get \"http://elsewhere.test:" + port +
                              "/x\": proxy socks5://127.0.0.1:" + std::to_string(socks.port()) + ": ";
    EXPECT_EQ(unreachable.err.rfind(start, 0), 0u) << unreachable.err;
    EXPECT_EQ(unreachable.err.find("cret"), std::string::npos) << unreachable.err;
}

// Failing to get through a proxy names it: TLS with an https proxy whose certificate is not
// trusted, and a CONNECT the proxy refuses.
TEST_F(Proxies, FailuresAtTheProxyNameIt) {
    const std::string plain = "http://0.0.0.0:" + std::to_string(http.port());
    const std::string secure = "https://0.0.0.0:" + std::to_string(https.port());
    const std::string tlsProxy = "https://127.0.0.1:" + std::to_string(https.port());
    ScriptedServer refusing;
    refusing.fallback({403, "no"});
    const std::string refusingProxy = "http://127.0.0.1:" + std::to_string(refusing.port());
    const struct {
        std::string base;
        std::map<std::string, std::string> variables;
        std::string messageStart;
    } cases[] = {
        {plain,
         {{"HTTP_PROXY", tlsProxy}, {"SSL_CERT_FILE", "/etc/ssl/certs/ca-certificates.crt"}},
         "Get \"" + plain + "/x\": cannot reach the proxy " + tlsProxy + ": "},
        {secure, {{"HTTPS_PROXY", refusingProxy}}, "Get \"" + secure + "/x\": proxy " + refusingProxy + ": "},
    };
    for (const auto& c : cases) {
        const ProcessResult r = request(c.base, c.variables);
        EXPECT_EQ(r.exitCode, 1) << c.messageStart;
        EXPECT_EQ(r.err.rfind("Error: request failed: " + c.messageStart, 0), 0u) << r.err;
    }
    EXPECT_EQ(http.requests().size() + https.requests().size(), 0u);
}

}  // namespace
}  // namespace veltrane::testing
