// Whole-process wall time and peak resident memory of "veltrane sites list" printing a large answer
// in each view, next to curl fetching the same answer to /dev/null. A plain local server answers
// with a list of posts (ten members each, a nested object and an array, a multi-line text); the
// token lives in gnome-keyring's Secret Service on a private bus. Output goes to /dev/null. Memory
// is given per answer byte above the peak of a one-row answer. Then the peak memory of printing a
// small answer nested 10,000 levels deep, whose indented views run to hundreds of megabytes.
// Last, the peak memory of three commands that read 32 MiB of JSON whole: a sign-in answer, an
// OpenAPI document and a --json-file payload, each of 10 million empty objects, the shape that
// costs a value model the most per byte; and the peak of reading 32 MiB of each of the shapes
// that cost a value model much per byte (escaped, repaired and duplicate keys, small objects,
// numbers that are no small integers, keys out of order) in each command that reads JSON whole.
// Prints five Markdown tables.
// Usage: answers_bench [runs]
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <signal.h>

#include "gzip_text.hpp"
#include "peers.hpp"

using namespace veltrane::testing;

namespace {

struct Run {
    double millis;
    double peakKiB;
};

// Runs program with args in env, its output to /dev/null, and its error output too when told
// that the run fails; fails on a non-zero exit unless told so.
Run runQuietly(const std::string& program, const std::vector<std::string>& args,
               const std::map<std::string, std::string>& env, bool fails = false) {
    std::vector<std::string> words = {program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> pairs;
    for (const auto& [name, value] : env) pairs.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& p : pairs) envp.push_back(p.data());
    envp.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        if (fails) dup2(null, STDERR_FILENO);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double millis = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0) != fails)
        throw std::runtime_error(program + " " + args.back() + (fails ? " did not fail" : " failed"));
    return {millis, static_cast<double>(usage.ru_maxrss)};
}

// rows posts as the service would list them.
std::string postsAnswer(int rows) {
    std::string body = "[";
    for (int i = 0; i < rows; ++i) {
        if (i > 0) body += ",";
        const std::string n = std::to_string(i);
        body += R"({"id": )" + n + R"(, "title": "Post number )" + n + R"(", "slug": "post-)" + n +
                R"(", "status": "published", "author": {"id": 7, "name": "Ada Lovelace"}, "tags": ["news", "notes"],)"
                R"( "body": "First line of the post.\nSecond line, a little longer than the first.\nThird.",)"
                R"( "views": )" +
                std::to_string(i * 37 % 10007) + R"(, "rating": 4.5, "created_at": "2026-12-15T10:00:00Z"})";
    }
    return body + "]";
}

// {"<member>":[{},{},...]<rest>} with count empty objects.
std::string emptyObjects(std::size_t count, const std::string& member, const std::string& rest) {
    std::string body = "{\"" + member + "\":[";
    body.reserve(body.size() + 3 * count + rest.size() + 2);
    for (std::size_t i = 0; i < count; ++i) body += i == 0 ? "{}" : ",{}";
    return body + "]" + rest + "}";
}

// A shape of JSON that costs a value model much per byte, to about bytes: one part repeated as
// the elements of an array or the members of one object.
struct Shape {
    const char* label;  // as the table names it
    bool array;
    std::string (*make)(std::size_t bytes);
};

std::string repeated(bool array, std::string_view part, std::size_t bytes) {
    std::string body(1, array ? '[' : '{');
    body.reserve(bytes + part.size() + 2);
    while (body.size() + part.size() + 2 <= bytes) {
        if (body.size() > 1) body += ',';
        body += part;
    }
    return body + (array ? ']' : '}');
}

// {"k<i>":0,...} with every i below a count, in an order of their own.
std::string shuffledKeys(std::size_t bytes) {
    std::vector<std::uint32_t> order(bytes / 12);
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(35));
    std::string body = "{";
    body.reserve(bytes + 16);
    for (const std::uint32_t i : order) {
        if (body.size() > 1) body += ',';
        body += "\"k" + std::to_string(i) + "\":0";
    }
    return body + "}";
}

const Shape kShapes[] = {
    {R"(`{"\n":0,...}`)", false, [](std::size_t bytes) { return repeated(false, R"("\n":0)", bytes); }},
    {R"(`{"\xff":0,...}`)", false, [](std::size_t bytes) { return repeated(false, "\"\xff\":0", bytes); }},
    {R"(`{"a":0,"a":0,...}`)", false, [](std::size_t bytes) { return repeated(false, R"("a":0)", bytes); }},
    {R"(`[{"":0},...]`)", true, [](std::size_t bytes) { return repeated(true, R"({"":0})", bytes); }},
    {"`[-0,...]`", true, [](std::size_t bytes) { return repeated(true, "-0", bytes); }},
    {"`[0.5,...]`", true, [](std::size_t bytes) { return repeated(true, "0.5", bytes); }},
    {"distinct keys, shuffled", false, shuffledKeys},
};

// {"level":{"level": ... 1 ... }} with 10,000 objects: about 100 KB.
std::string deepAnswer() {
    std::string body;
    for (int i = 0; i < 10000; ++i) body += R"({"level":)";
    return body + "1" + std::string(10000, '}');
}

// Reads one request from fd, its body included, so that closing after the answer resets nothing.
// head, when given, gets the request's head in lower case.
bool readRequest(int fd, std::string* head = nullptr) {
    std::string data;
    char chunk[65536];
    std::size_t headEnd = std::string::npos;
    std::size_t length = 0;
    while (headEnd == std::string::npos || data.size() < headEnd + 4 + length) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0) return false;
        data.append(chunk, static_cast<std::size_t>(n));
        if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
            std::string lower = data.substr(0, headEnd);
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const std::size_t at = lower.find("\r\ncontent-length:");
            if (at != std::string::npos) length = std::stoul(lower.substr(at + 17));
            if (head != nullptr) *head = std::move(lower);
        }
    }
    return true;
}

void writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = write(fd, data.data(), data.size());
        if (n <= 0) return;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
}

// A socket listening on 127.0.0.1 at a port the system picks, which port receives.
int listenOnLoopback(int& port) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(listener, 16) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        throw std::runtime_error("cannot listen");
    }
    port = ntohs(address.sin_port);
    return listener;
}

// A plain HTTP server in a process of its own, one connection at a time: it answers the scripted
// bodies first, then always body, each whole with Content-Length, and closes. The benchmark's own
// process stays small (every program it starts is forked from it, and a child's peak memory
// counts what it held before exec), and the server sends at memory speed, as a fast service
// would.
class ServerProcess {
public:
    // body is only read: the caller's copy can go as soon as the server has started. With
    // gzipped, a request that asks for gzip gets that instead, as the body's encoding.
    explicit ServerProcess(const std::string& body, std::vector<std::string> script = {}, std::string gzipped = {})
        : bodyBytes_(body.size()) {
        const int listener = listenOnLoopback(port_);
        int control[2];
        if (pipe(control) != 0) throw std::runtime_error("pipe failed");
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            close(control[1]);
            serve(listener, control[0], body, std::move(script), gzipped);
            _exit(0);
        }
        close(listener);
        close(control[0]);
        control_ = control[1];
    }
    ~ServerProcess() {
        close(control_);  // the server's end of file: it stops
        waitpid(pid_, nullptr, 0);
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int port() const { return port_; }
    double bodyBytes() const { return static_cast<double>(bodyBytes_); }

private:
    static void serve(int listener, int control, const std::string& body, std::vector<std::string> script,
                      const std::string& gzipped) {
        auto answer = [](const std::string& text, bool compressed) {
            return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                   std::to_string(text.size()) + (compressed ? "\r\nContent-Encoding: gzip" : "") +
                   "\r\nConnection: close\r\n\r\n";
        };
        std::size_t next = 0;
        for (;;) {
            pollfd fds[2] = {{listener, POLLIN, 0}, {control, POLLIN, 0}};
            if (poll(fds, 2, -1) < 0 || fds[1].revents != 0) return;
            const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            std::string head;
            if (readRequest(fd, &head)) {
                const bool compressed = !gzipped.empty() && head.find("\r\naccept-encoding: gzip") != std::string::npos;
                const std::string& text = compressed ? gzipped : next < script.size() ? script[next++] : body;
                writeAll(fd, answer(text, compressed));
                writeAll(fd, text);
                shutdown(fd, SHUT_WR);
                char drain[4096];
                while (read(fd, drain, sizeof drain) > 0) {
                }
            }
            close(fd);
        }
    }

    pid_t pid_ = -1;
    int control_ = -1;
    int port_ = 0;
    std::size_t bodyBytes_;
};

// A relay in a process of its own between a client and the server at port, one connection at a
// time: what the client sends goes on at once, what the server sends goes back at bytesPerSecond,
// as over a slow link.
class PacedRelay {
public:
    PacedRelay(int port, double bytesPerSecond) {
        const int listener = listenOnLoopback(port_);
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            for (;;) {
                const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0) relay(client, port, bytesPerSecond);
            }
        }
        close(listener);
    }
    ~PacedRelay() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    PacedRelay(const PacedRelay&) = delete;
    PacedRelay& operator=(const PacedRelay&) = delete;

    std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    static void relay(int client, int port, double bytesPerSecond) {
        const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            const auto start = std::chrono::steady_clock::now();
            double sent = 0;
            char chunk[16384];
            for (;;) {
                pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
                if (poll(fds, 2, -1) < 0) break;
                if (fds[0].revents != 0) {
                    const ssize_t n = read(client, chunk, sizeof chunk);
                    if (n <= 0) break;
                    writeAll(server, std::string_view(chunk, static_cast<std::size_t>(n)));
                }
                if (fds[1].revents != 0) {
                    const ssize_t n = read(server, chunk, sizeof chunk);
                    if (n <= 0) break;
                    sent += static_cast<double>(n);
                    std::this_thread::sleep_until(start + std::chrono::duration<double>(sent / bytesPerSecond));
                    writeAll(client, std::string_view(chunk, static_cast<std::size_t>(n)));
                }
            }
        }
        close(server);
        close(client);
    }

    pid_t pid_ = -1;
    int port_ = 0;
};

double median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

struct Way {
    std::string label;
    std::string program;
    std::vector<std::string> args;
};

// The three views, and curl with the headers veltrane sends, against the server at base.
std::vector<Way> waysTo(const std::string& veltrane, const std::string& base) {
    return {
        {"table", veltrane, {"sites", "list"}},
        {"json", veltrane, {"--output", "json", "sites", "list"}},
        {"yaml", veltrane, {"--output", "yaml", "sites", "list"}},
        {"curl alone",
         "/usr/bin/curl",
         {"-s", "-H", "Accept: application/json", "-H", "Authorization: Bearer tok", base + "/sites/"}},
    };
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string veltrane = VELTRANE_BINARY_FOR_BENCH;
    PeerSession session;
    session.startBus();
    session.startSecretService(true);
    const std::map<std::string, std::string> env = session.env();
    // Each server listens on a port of its own; the profile follows it.
    auto pointAt = [&](const auto& server) {
        runQuietly(veltrane, {"config", "set", "--base-url", server.baseURL()}, env);
    };

    std::map<std::string, double> smallPeak;
    {
        const ServerProcess small(postsAnswer(1), {R"({"access_token": "tok", "token_type": "bearer"})"});
        pointAt(small);
        runQuietly(veltrane, {"auth", "login", "--username", "demo", "--password", "demo"}, env);
        for (const Way& w : waysTo(veltrane, small.baseURL())) {
            smallPeak[w.label] = runQuietly(w.program, w.args, env).peakKiB;
        }
    }

    std::printf(
        "| answer | view | median of %d | vs curl | peak memory | bytes per answer byte above a small answer's |\n",
        runs);
    std::printf("|---|---|---|---|---|---|\n");
    for (const int rows : {10000, 200000}) {
        const ServerProcess server(postsAnswer(rows));
        const double bytes = server.bodyBytes();
        pointAt(server);
        const std::vector<Way> ways = waysTo(veltrane, server.baseURL());
        std::map<std::string, std::vector<double>> millis;
        std::map<std::string, double> peak;
        for (int round = 0; round < runs; ++round) {
            for (const Way& w : ways) {
                const Run r = runQuietly(w.program, w.args, env);
                millis[w.label].push_back(r.millis);
                peak[w.label] = std::max(peak[w.label], r.peakKiB);
            }
        }
        const double curl = median(millis["curl alone"]);
        for (const Way& w : ways) {
            const double m = median(millis[w.label]);
            const double perByte = (peak[w.label] - smallPeak[w.label]) * 1024 / bytes;
            std::printf("| %d rows, %.1f MB | %s | %.0f ms | %.1fx | %.1f MiB | %.1f |\n", rows, bytes / 1e6,
                        w.label.c_str(), m, m / curl, peak[w.label] / 1024, perByte);
        }
    }

    const ServerProcess deep(deepAnswer());
    pointAt(deep);
    std::printf("\n| answer | view | median of %d | peak memory |\n|---|---|---|---|\n", runs);
    for (const Way& w : waysTo(veltrane, deep.baseURL())) {
        if (w.program != veltrane) continue;
        std::vector<double> millis;
        double peak = 0;
        for (int round = 0; round < runs; ++round) {
            const Run r = runQuietly(w.program, w.args, env);
            millis.push_back(r.millis);
            peak = std::max(peak, r.peakKiB);
        }
        std::printf("| 10,000 levels deep, %.0f KB | %s | %.0f ms | %.1f MiB |\n", deep.bodyBytes() / 1e3,
                    w.label.c_str(), median(millis), peak / 1024);
    }

    // JSON read whole: the peak of each command with 32 MiB of it, against its peak with a few
    // bytes. The sign-in gets no access_token, so it fails after decoding the answer.
    const TempDir files;
    const std::string payload = files.path() + "/payload.json";
    const std::string paths = R"(,"paths":{"/a":{"get":{},"post":{}}})";
    std::printf(
        "\n| JSON read whole, 32 MiB | peak memory | bytes per input byte above a small input's |\n"
        "|---|---|---|\n");
    for (const char* what : {"auth login", "api endpoints", "api request --json-file"}) {
        const std::string name = what;
        double peaks[2] = {0, 0};
        std::size_t bytes[2] = {0, 0};
        for (const int large : {0, 1}) {
            const std::size_t count = large != 0 ? ((std::size_t{32} << 20) - 12) / 3 : 3;
            const std::string document =
                emptyObjects(count, name == "api endpoints" ? "info" : "detail", name == "api endpoints" ? paths : "");
            bytes[large] = document.size();
            const bool sent = name == "api request --json-file";
            if (sent) writeFile(payload, document);
            const ServerProcess server(sent ? std::string("{}") : document);
            pointAt(server);
            std::vector<std::string> args = {"api",    "request", "--method",    "POST",
                                             "--path", "/x",      "--json-file", payload};
            if (name == "auth login") args = {"auth", "login", "--username", "demo", "--password", "demo"};
            if (name == "api endpoints") args = {"api", "endpoints"};
            for (int round = 0; round < runs; ++round) {
                peaks[large] = std::max(peaks[large], runQuietly(veltrane, args, env, name == "auth login").peakKiB);
            }
        }
        std::printf("| `%s` | %.1f MiB | %.1f |\n", what, peaks[1] / 1024,
                    (peaks[1] - peaks[0]) * 1024 / static_cast<double>(bytes[1] - bytes[0]));
    }

    // Each shape read whole by each command: the answer of sites list in each view and of the
    // sign-in, the paths of an OpenAPI document, the file of a new post. The sign-in gets no
    // access_token, and an array is neither paths nor a post, so those fail once decoded.
    std::printf(
        "\n| 32 MiB of | table | json | yaml | `auth login` | `api endpoints` | `posts create --file` |\n"
        "|---|---|---|---|---|---|---|\n");
    for (const Shape& shape : kShapes) {
        std::vector<double> peaks[2];
        double bytes[2] = {0, 0};
        for (const int large : {0, 1}) {
            const std::size_t size = large != 0 ? std::size_t{32} << 20 : 64;
            std::vector<double>& peak = peaks[large];
            const auto measure = [&](const std::vector<std::string>& args, bool fails) {
                double most = 0;
                for (int round = 0; round < runs; ++round)
                    most = std::max(most, runQuietly(veltrane, args, env, fails).peakKiB);
                peak.push_back(most);
            };
            // Every copy of the shape is gone before a program starts: a child's peak counts
            // what its parent held when it forked.
            {
                const ServerProcess server(shape.make(size));
                bytes[large] = server.bodyBytes();
                pointAt(server);
                for (const Way& w : waysTo(veltrane, server.baseURL())) {
                    if (w.program == veltrane) measure(w.args, false);
                }
                measure({"auth", "login", "--username", "demo", "--password", "demo"}, true);
            }
            {
                const ServerProcess server("{\"paths\":" + shape.make(size) + "}");
                pointAt(server);
                measure({"api", "endpoints"}, shape.array);
            }
            writeFile(payload, shape.make(size));
            const ServerProcess server("{}");
            pointAt(server);
            measure({"--site", "s", "posts", "create", "--file", payload}, shape.array);
        }
        std::printf("| %s |", shape.label);
        for (std::size_t i = 0; i < peaks[1].size(); ++i)
            std::printf(" %.1f |", (peaks[1][i] - peaks[0][i]) * 1024 / (bytes[1] - bytes[0]));
        std::printf("\n");
    }

    // A service that gzips, 50 Mbit/s away: veltrane asks for gzip, curl without --compressed
    // takes the answer as it is.
    {
        const std::string answer = postsAnswer(10000);
        const std::string compressed = gzipped(answer, Z_DEFAULT_COMPRESSION);
        const ServerProcess server(answer, {}, compressed);
        const PacedRelay link(server.port(), 50e6 / 8);
        pointAt(link);
        std::map<std::string, std::vector<double>> millis;
        for (int round = 0; round < runs; ++round) {
            for (const Way& w : waysTo(veltrane, link.baseURL())) {
                if (w.label == "table" || w.label == "curl alone") {
                    millis[w.label].push_back(runQuietly(w.program, w.args, env).millis);
                }
            }
        }
        const double curl = median(millis["curl alone"]);
        std::printf(
            "\n| 10000 rows over 50 Mbit/s, %.1f MB, %.0f KB gzipped | median of %d | vs curl |\n"
            "|---|---|---|\n",
            static_cast<double>(answer.size()) / 1e6, static_cast<double>(compressed.size()) / 1e3, runs);
        std::printf("| `veltrane sites list` | %.0f ms | %.2fx |\n", median(millis["table"]),
                    median(millis["table"]) / curl);
        std::printf("| `curl` without `--compressed` | %.0f ms | 1.00x |\n", curl);
    }
    return 0;
}
