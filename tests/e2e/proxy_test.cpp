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
    EXPECT_EQ(via, 6);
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

}  // namespace
}  // namespace veltrane::testing
