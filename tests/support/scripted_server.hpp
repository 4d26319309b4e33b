#pragma once
// An HTTP/1.1 server inside the test process, over plain sockets so that the exact bytes a client
// sends, and the odd ways a server can answer, stay under the test's control. Tests script the
// answers, then examine every request as it arrived.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veltrane::testing {

struct RecordedRequest {
    std::string method;
    std::string target;                // exactly as sent: the path, and "?" + query when present
    std::string path;                  // target up to the first "?"
    std::optional<std::string> query;  // after the first "?"; present (maybe empty) whenever "?" is
    std::vector<std::pair<std::string, std::string>> headers;  // in order, names as sent
    std::string body;                                          // de-chunked when the client sent it chunked
    std::chrono::steady_clock::time_point arrival;             // when the request's first bytes were read

    // The value of the first header with this name, compared without regard to ASCII case.
    std::optional<std::string> header(std::string_view name) const;
};

struct ScriptedAnswer {
    enum class Misbehave {
        None,
        CloseWithoutAnswer,  // read the request, then close without a byte of answer
        TruncatedBody,       // send the whole body under a Content-Length 16 bytes longer, then close
        SlowBody,            // send the body in ten pieces, 200 ms apart (about 2 s in all)
        NeverAnswer,         // keep the connection open, silent, until the client or the server ends
    };

    // Every member has an initializer, so designated initializers may leave any out without a warning.
    int status = 200;
    std::string body{};
    // Extra headers, e.g. Location or Content-Type. The server writes Content-Length and Connection
    // itself unless these name them; an answer that sets its own Content-Length or
    // Transfer-Encoding closes the connection afterwards, since that framing may be deliberately wrong.
    std::vector<std::pair<std::string, std::string>> headers{};
    std::chrono::milliseconds delay{0};  // wait before answering, so that a client's time limit can expire
    Misbehave misbehave = Misbehave::None;
    // When not empty, the whole answer byte for byte instead of the above (a crafted head, say);
    // the connection then closes.
    std::string raw{};
};

// Listens on 127.0.0.1 at an ephemeral port and serves from a background thread, one thread per
// connection; connections are kept alive between requests unless the client or the answer says
// otherwise. Requests are answered in the order they are completely received: first the scripted
// answers, then the fallback. Malformed requests get 400, a body over the limit 413 and a head
// over 1 MiB 431, each on a connection that then closes; those are neither recorded nor given a
// scripted answer. A client sending "Expect: 100-continue" gets "100 Continue" before its body.
class ScriptedServer {
public:
    // Keeps a test that sends too much by mistake from exhausting memory.
    static constexpr std::size_t kDefaultBodyLimit = std::size_t{256} << 20;

    ScriptedServer();
    // A smaller limit lets a test reach it cheaply.
    explicit ScriptedServer(std::size_t bodyLimit);
    // Stops, unblocks and closes every connection, and joins every thread.
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    std::string baseURL() const;  // "http://127.0.0.1:<port>"
    int port() const;

    // The answers for the next requests, in order; replaces any not used yet.
    void script(std::vector<ScriptedAnswer> answers);
    // The answer once the script has run out; by default 404 "no scripted answer".
    void fallback(ScriptedAnswer answer);

    // Every request so far, in arrival order.
    std::vector<RecordedRequest> requests() const;

    // Called with each request's head (no body yet) as soon as it has arrived, before the body is
    // read, on the connection's thread; what the client sends meanwhile waits in the socket.
    void onHead(std::function<void(const RecordedRequest&)> hook);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A port on 127.0.0.1 that nobody listens on: the system hands it out, and it is let go at once.
int closedLoopbackPort();

}  // namespace veltrane::testing
