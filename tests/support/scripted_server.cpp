/*
 * Plays back prepared HTTP answers on a loopback port and records the requests that led to them.
 * The listener's callback wraps an accepted socket in a Connection, whose loop parses one request
 * at a time out of a buffer, files it in the mutex-guarded Shared state and takes the next
 * scripted answer, or the fallback, in the same step. A request refused while it is read leaves by
 * a thrown Reject, gets an error answer and is not recorded. A lost client or a stopping server
 * leaves by Hangup, which ends that one connection.
 */
#include "scripted_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <deque>
#include <mutex>

#include "loopback_listener.hpp"

namespace veltrane::testing {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::size_t kHeadLimit = std::size_t{1} << 20;  // request line, headers, and chunked trailers
// Bounds a chunk-size line with its extensions and CR; a longer one is answered with 400.
constexpr std::size_t kChunkLineLimit = 4096;
// SlowBody pauses before each of these pieces, so its body takes about two seconds: 10 times 200
// ms.
constexpr int kSlowPieces = 10;
constexpr milliseconds kSlowPause{200};
// After the server's last byte, how long the client may take to close its side: closing with
// unread input makes the kernel send a reset, which can destroy an answer not yet read.
constexpr milliseconds kLinger{1000};
// TruncatedBody declares this many bytes more than it sends: a 5-byte body goes out under
// Content-Length: 21, unless the answer brings its own framing header.
constexpr std::size_t kTruncatedShortfall = 16;

// ASCII only and independent of the locale, unlike std::tolower.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    // The sizes must be compared first, since this form of std::equal would read past the end of a
    // shorter b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

// Strips spaces and tabs but no other control characters, so that validValue still sees and
// refuses them.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Neither a space nor a colon is allowed, which is how parseHead refuses a header line such as
// "Host : x".
bool isToken(std::string_view s) {
    static constexpr std::string_view kSymbols = "!#$%&'*+-.^_`|~";
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               kSymbols.find(c) != std::string_view::npos;
    });
}

using Headers = std::vector<std::pair<std::string, std::string>>;

bool hasHeader(const Headers& headers, std::string_view name) {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return equalsIgnoreCase(h.first, name); });
}

// Whether any header of this name lists the token among its comma-separated values.
bool hasToken(const Headers& headers, std::string_view name, std::string_view token) {
    for (const auto& [n, value] : headers) {
        if (!equalsIgnoreCase(n, name)) continue;
        std::string_view rest = value;
        while (true) {
            const std::size_t comma = rest.find(',');
            // Without a comma, npos makes substr take the whole rest, so the last item is compared
            // too: "keep-alive, Close" is tested as "keep-alive" and then "Close".
            if (equalsIgnoreCase(trim(rest.substr(0, comma)), token)) return true;
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    return false;
}

std::string_view reasonPhrase(int status) {
    switch (status) {
        case 100: return "Continue";
        case 200: return "OK";
        case 201: return "Created";
        case 202: return "Accepted";
        case 204: return "No Content";
        case 206: return "Partial Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 304: return "Not Modified";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 406: return "Not Acceptable";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 410: return "Gone";
        case 412: return "Precondition Failed";
        case 413: return "Content Too Large";
        case 415: return "Unsupported Media Type";
        case 422: return "Unprocessable Content";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        default: return "";  // the reason phrase may be empty
    }
}

// A request the server refuses to take: answered with this status, then the connection closes.
struct Reject {
    int status;
};
// The connection is over: the client went away, a socket call failed, or the server is stopping.
struct Hangup {};

// What the connection threads share with the server.
struct Shared {
    explicit Shared(std::size_t limit) : bodyLimit(limit) {}

    // Constant after construction, so connection threads read it without the mutex.
    const std::size_t bodyLimit;

    // Guards the four members below, which the test's thread and the connection threads both use.
    std::mutex mutex;
    std::deque<ScriptedAnswer> script;
    // Copied rather than consumed, so it can answer any number of requests once the script is
    // empty.
    ScriptedAnswer fallback{404, "no scripted answer", {}, milliseconds{0}, ScriptedAnswer::Misbehave::None};
    std::vector<RecordedRequest> requests;
    std::function<void(const RecordedRequest&)> headHook;

    // Files the request and picks its answer under one lock, so two connections finishing together
    // cannot get the same scripted answer. Answers are dealt in the order requests complete, which
    // may differ from the arrival order of the list.
    ScriptedAnswer record(RecordedRequest request) {
        std::lock_guard lock(mutex);
        // Concurrent requests complete in any order; the list stays in arrival order.
        const auto at = std::upper_bound(requests.begin(), requests.end(), request.arrival,
                                         [](Clock::time_point t, const RecordedRequest& r) { return t < r.arrival; });
        // Among equal arrival times upper_bound gives the place after the existing ones, so
        // pipelined requests that came in one recv keep their order.
        requests.insert(at, std::move(request));
        if (script.empty()) return fallback;
        ScriptedAnswer answer = std::move(script.front());
        script.pop_front();
        return answer;
    }
};

// Serves one socket, one request after another. Bytes received beyond the current request stay in
// buffer_ and are parsed first the next time round.
class Connection {
public:
    Connection(Shared& shared, OwnedFd fd, int wakeFd) : shared_(shared), fd_(std::move(fd)), wakeFd_(wakeFd) {}

    // Being noexcept, an exception that escaped would end the whole process through
    // std::terminate, so the catch-all has to stay.
    void run() noexcept {
        try {
            while (serveOne()) {
            }
        } catch (...) {
            // Hangup, or anything else (such as running out of memory): only this connection ends.
        }
    }

private:
    enum class Ready { Socket, Stop, Timeout };

    struct Received {
        RecordedRequest request;
        bool close = false;  // the connection cannot or should not carry another request
        // Set for HEAD: an ordinary answer then keeps the Content-Length of its body but leaves
        // the body out.
        bool head = false;
    };

    // Waits for the socket (events 0: only for the time to pass), until deadline when given.
    // Every wait also watches the wake-up pipe, so that no connection outlives the server.
    Ready wait(short events, std::optional<Clock::time_point> deadline) {
        while (true) {
            int timeout = -1;
            if (deadline) {
                // Rounded up, because with 0.4 ms left a rounded-down timeout of 0 would end the
                // wait before its deadline.
                const auto left = std::chrono::ceil<milliseconds>(*deadline - Clock::now()).count();
                if (left <= 0) return Ready::Timeout;
                timeout = static_cast<int>(std::min<long long>(left, INT_MAX));
            }
            // poll skips a negative descriptor, so during a pure pause the socket cannot end the
            // wait, not even by a hang-up, which poll reports unasked.
            pollfd fds[2] = {{events != 0 ? fd_.get() : -1, events, 0}, {wakeFd_, POLLIN, 0}};
            if (poll(fds, 2, timeout) < 0) {
                if (errno == EINTR) continue;
                return Ready::Stop;
            }
            // Looked at before the socket, so a client that keeps sending cannot hide the stop.
            // When poll timed out, neither test holds and the next round returns Timeout.
            if (fds[1].revents != 0) return Ready::Stop;
            // Errors and hang-ups count as ready: the next recv or send reports them.
            if (fds[0].revents != 0) return Ready::Socket;
        }
    }

    void pause(milliseconds duration) {
        if (wait(0, Clock::now() + duration) == Ready::Stop) throw Hangup{};
    }

    // Either adds at least one byte to buffer_ or throws, so the loops that call it make progress.
    // There is no deadline: an idle connection waits until the client closes or the server stops.
    void readMore() {
        char chunk[65536];
        while (true) {
            if (wait(POLLIN, std::nullopt) != Ready::Socket) throw Hangup{};
            const ssize_t n = recv(fd_.get(), chunk, sizeof chunk, 0);
            if (n > 0) {
                buffer_.append(chunk, static_cast<std::size_t>(n));
                // receive takes a request's arrival time from here.
                lastRead_ = Clock::now();
                return;
            }
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            // An orderly close (n is 0) ends here too, so a request cut off halfway is never
            // recorded.
            throw Hangup{};
        }
    }

    // The count includes what buffer_ already holds, and more than count may be there afterwards.
    void needBytes(std::size_t count) {
        while (buffer_.size() < count) readMore();
    }

    void sendAll(std::string_view data) {
        while (!data.empty()) {
            // If the client has gone, MSG_NOSIGNAL turns the SIGPIPE that would kill the process
            // into an error, and so into a Hangup.
            const ssize_t n = send(fd_.get(), data.data(), data.size(), MSG_NOSIGNAL);
            if (n > 0) {
                // send may take only part of the data; the loop goes on with the rest.
                data.remove_prefix(static_cast<std::size_t>(n));
            } else if (n < 0 && errno == EAGAIN) {
                if (wait(POLLOUT, std::nullopt) != Ready::Socket) throw Hangup{};
            } else if (!(n < 0 && errno == EINTR)) {
                throw Hangup{};
            }
        }
    }

    // Ends the server's side and lets the client read all of it before the socket closes.
    void closeGracefully() {
        // Only the sending half is shut: the client sees the end of the answer while its own
        // remaining bytes can still be read and dropped.
        shutdown(fd_.get(), SHUT_WR);
        // Fixed once before the loop, so a client that goes on sending cannot stretch it.
        const auto deadline = Clock::now() + kLinger;
        char scratch[4096];
        while (wait(POLLIN, deadline) == Ready::Socket) {
            const ssize_t n = recv(fd_.get(), scratch, sizeof scratch, 0);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) break;
        }
        fd_.reset();
    }

    // Silent until the client closes or the server stops; whatever the client sends is dropped.
    void holdOpen() {
        char scratch[4096];
        // The input has to be drained: unread bytes would make poll return at once each time and
        // keep the client's close, a recv of 0, out of sight.
        while (wait(POLLIN, std::nullopt) == Ready::Socket) {
            const ssize_t n = recv(fd_.get(), scratch, sizeof scratch, 0);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) break;
        }
    }

    // The length of the request head (through its empty line) at the start of the buffer, or 0.
    std::size_t headLength() const {
        // Walks line by line and accepts CR LF and bare LF. For "GET / HTTP/1.1\r\n\r\n" the
        // newlines are at 15 and 17; the second line is a lone CR, so the result is 18.
        std::size_t start = 0;
        while (true) {
            const std::size_t newline = buffer_.find('\n', start);
            if (newline == std::string::npos) return 0;
            const std::size_t length = newline - start;
            if (length == 0 || (length == 1 && buffer_[start] == '\r')) return newline + 1;
            start = newline + 1;
        }
    }

    // One line (its CR LF or LF removed) from the buffer, reading more as needed.
    std::string takeLine(std::size_t maxLength) {
        std::size_t newline;
        while ((newline = buffer_.find('\n')) == std::string::npos) {
            // Stops a line that never ends from filling the buffer without bound.
            if (buffer_.size() > maxLength) throw Reject{400};
            readMore();
        }
        // Needed besides the check in the loop, because a single read can bring the newline
        // together with more than maxLength bytes before it.
        if (newline > maxLength) throw Reject{400};
        std::string line = buffer_.substr(0, newline);
        buffer_.erase(0, newline + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
    }

    // Chunk data must be followed directly by a line end; anything else means that the declared
    // chunk size did not match the data.
    void takeLineEnd() {
        needBytes(1);
        if (buffer_[0] == '\r') {
            needBytes(2);
            if (buffer_[1] != '\n') throw Reject{400};
            buffer_.erase(0, 2);
        } else if (buffer_[0] == '\n') {
            buffer_.erase(0, 1);
        } else {
            throw Reject{400};
        }
    }

    // The lines are views into head and hold only as long as its storage is unchanged.
    static std::vector<std::string_view> splitLines(std::string_view head) {
        std::vector<std::string_view> lines;
        while (!head.empty()) {
            const std::size_t newline = head.find('\n');
            std::string_view line = head.substr(0, newline);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            lines.push_back(line);
            if (newline == std::string_view::npos) break;
            head.remove_prefix(newline + 1);
        }
        return lines;
    }

    // Bytes from 0x80 up count as visible. The cast matters where char is signed, since they would
    // compare as negative there.
    static bool visible(std::string_view s) {
        return std::all_of(s.begin(), s.end(),
                           [](char c) { return static_cast<unsigned char>(c) > 0x20 && c != 0x7f; });
    }

    // Allows tabs and bytes from 0x80 up, but no NUL and no CR left inside a line.
    static bool validValue(std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return (u >= 0x20 && u != 0x7f) || c == '\t';
        });
    }

    // Parses the head at the start of the buffer (length bytes) into the request, and removes it.
    // Returns the protocol version.
    std::string parseHead(std::size_t length, RecordedRequest& request) {
        // These views point into buffer_, so method, target, version and headers must all be
        // copied out before the erase at the end.
        const std::vector<std::string_view> lines = splitLines(std::string_view(buffer_).substr(0, length));
        if (lines.empty()) throw Reject{400};
        const std::string_view requestLine = lines.front();
        const std::size_t first = requestLine.find(' ');
        // Without the test for npos, first + 1 would wrap to 0 and search the line from its start.
        const std::size_t second = first == std::string_view::npos ? first : requestLine.find(' ', first + 1);
        if (second == std::string_view::npos) throw Reject{400};
        const std::string_view method = requestLine.substr(0, first);
        // In "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, giving the target "/a?b=1", the
        // path "/a" and the query "b=1". A third space would fall into the version and fail its
        // comparison.
        const std::string_view target = requestLine.substr(first + 1, second - first - 1);
        const std::string_view version = requestLine.substr(second + 1);
        if (!isToken(method) || target.empty() || !visible(target) ||
            (version != "HTTP/1.1" && version != "HTTP/1.0")) {
            throw Reject{400};
        }
        request.method = method;
        request.target = target;
        const std::size_t question = target.find('?');
        request.path = target.substr(0, question);
        // Set only when there is a question mark, so "/a?" gets an empty query while "/a" leaves
        // the member untouched.
        if (question != std::string_view::npos) request.query = std::string(target.substr(question + 1));

        for (std::size_t i = 1; i < lines.size(); ++i) {
            const std::string_view line = lines[i];
            if (line.empty()) break;
            const std::size_t colon = line.find(':');
            // A line starting with white space would be a folded continuation, which HTTP/1.1 forbids.
            if (colon == std::string_view::npos || !isToken(line.substr(0, colon))) throw Reject{400};
            const std::string_view value = trim(line.substr(colon + 1));
            if (!validValue(value)) throw Reject{400};
            // Names keep their spelling, and repeated headers stay separate entries in the order
            // received.
            request.headers.emplace_back(line.substr(0, colon), value);
        }
        std::string result(version);
        buffer_.erase(0, length);
        return result;
    }

    // Returns the joined chunk data without sizes and extensions, and leaves buffer_ just behind
    // the empty line that ends the trailers.
    std::string readChunked() {
        std::string body;
        while (true) {
            const std::string line = takeLine(kChunkLineLimit);
            std::string_view rest = line;
            std::size_t size = 0;
            std::size_t digits = 0;
            for (; digits < rest.size(); ++digits) {
                const char c = rest[digits];
                int value;
                if (c >= '0' && c <= '9')
                    value = c - '0';
                else if (c >= 'a' && c <= 'f')
                    value = c - 'a' + 10;
                else if (c >= 'A' && c <= 'F')
                    value = c - 'A' + 10;
                else
                    break;
                // Keeps size * 16 + 15 within size_t even if bodyLimit is near SIZE_MAX, where the
                // comparison below would miss a wrapped value.
                if (size > (SIZE_MAX - 15) / 16) throw Reject{413};
                size = size * 16 + static_cast<std::size_t>(value);
                if (size > shared_.bodyLimit) throw Reject{413};
            }
            // For "1A;x" the loop stops at the semicolon with two digits and a size of 1 * 16 + 10
            // = 26; the extension is then ignored.
            if (digits == 0) throw Reject{400};
            rest = trim(rest.substr(digits));
            if (!rest.empty() && rest.front() != ';') throw Reject{400};
            if (size == 0) break;
            // Written as a subtraction because the sum could overflow; body never exceeds the
            // limit, so the difference cannot wrap. With a limit of 10 and 7 bytes read, a chunk
            // of 4 is refused, as only 3 remain.
            if (size > shared_.bodyLimit - body.size()) throw Reject{413};
            needBytes(size);
            body.append(buffer_, 0, size);
            buffer_.erase(0, size);
            takeLineEnd();
        }
        // Trailer fields are read and dropped.
        std::size_t trailers = 0;
        while (true) {
            const std::string line = takeLine(kHeadLimit);
            if (line.empty()) break;
            trailers += line.size();
            // takeLine bounds a single line; this bounds the sum of many short ones.
            if (trailers > kHeadLimit) throw Reject{431};
        }
        return body;
    }

    // Works in the order of the wire: head, hook, 100 Continue, body. A Reject may leave part of
    // the request unread, so the caller must not look for another request after it.
    Received receive() {
        Received received;
        RecordedRequest& request = received.request;
        std::optional<Clock::time_point> arrival;
        std::size_t length = 0;
        while (true) {
            // Empty lines before a request line are allowed.
            buffer_.erase(0, std::min(buffer_.find_first_not_of("\r\n"), buffer_.size()));
            if (!buffer_.empty()) {
                // Set once, so a head that comes in several reads keeps the time of the first one
                // holding any of it.
                if (!arrival) arrival = lastRead_;
                length = headLength();
                if (length != 0) break;
                // Refuses an oversized head that is still unfinished; the check after the loop
                // catches one whose end came with the last read.
                if (buffer_.size() > kHeadLimit) throw Reject{431};
            }
            readMore();
        }
        if (length > kHeadLimit) throw Reject{431};
        request.arrival = *arrival;
        const std::string version = parseHead(length, request);
        const Headers& headers = request.headers;

        received.head = request.method == "HEAD";
        // HTTP/1.0 closes unless keep-alive is asked for, HTTP/1.1 stays open unless close is.
        received.close = version == "HTTP/1.0" ? !hasToken(headers, "Connection", "keep-alive")
                                               : hasToken(headers, "Connection", "close");

        bool chunked = false;
        std::size_t contentLength = 0;
        if (hasHeader(headers, "Transfer-Encoding")) {
            // The body's length is known only if chunked is the last coding.
            std::string codings;
            for (const auto& [name, value] : headers) {
                // Repeated fields form one list: "gzip" and "chunked" become ",gzip,chunked". Only
                // the chunked framing is undone later, so such a body is recorded still
                // compressed.
                if (equalsIgnoreCase(name, "Transfer-Encoding")) codings += "," + value;
            }
            std::string_view all = codings;
            const std::size_t lastComma = all.rfind(',');
            if (!equalsIgnoreCase(trim(all.substr(lastComma + 1)), "chunked")) throw Reject{400};
            chunked = true;
            // With both headers the Content-Length is ignored, and the connection not trusted further.
            if (hasHeader(headers, "Content-Length")) received.close = true;
        } else {
            std::optional<std::string_view> declared;
            for (const auto& [name, value] : headers) {
                if (!equalsIgnoreCase(name, "Content-Length")) continue;
                // Compared as text, so a repeated "5" passes but "5" beside "05" is refused.
                if (declared && *declared != value) throw Reject{400};
                declared = value;
            }
            if (declared) {
                const std::string_view text = *declared;
                // from_chars would stop at the first non-digit and read "12abc" as 12, so the text
                // is checked first.
                if (text.empty() ||
                    !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                    throw Reject{400};
                }
                unsigned long long value = 0;
                const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
                // On overflow from_chars leaves value at 0, so the error has to be tested as well
                // as the limit.
                if (error == std::errc::result_out_of_range || value > shared_.bodyLimit) throw Reject{413};
                contentLength = static_cast<std::size_t>(value);
            }
        }

        std::function<void(const RecordedRequest&)> hook;
        {
            std::lock_guard lock(shared_.mutex);
            // Copied under the lock and called without it, so the hook may call the server's own
            // methods, which take the same mutex, and a slow hook does not hold up other
            // connections. The request it sees has no body yet.
            hook = shared_.headHook;
        }
        if (hook) hook(request);

        // The client waits for this before sending the body, unless it has already sent some.
        if (version == "HTTP/1.1" && (chunked || contentLength > 0) && buffer_.empty() &&
            hasToken(headers, "Expect", "100-continue")) {
            sendAll("HTTP/1.1 100 Continue\r\n\r\n");
        }

        if (chunked) {
            request.body = readChunked();
        } else if (contentLength > 0) {
            needBytes(contentLength);
            // When buffer_ holds exactly the body it is moved instead of copied; the clear is
            // needed because a moved-from string has unspecified content.
            if (buffer_.size() == contentLength) {
                request.body = std::move(buffer_);
                buffer_.clear();
            } else {
                request.body = buffer_.substr(0, contentLength);
                buffer_.erase(0, contentLength);
            }
        }
        return received;
    }

    // The status line and headers. contentLength is written unless the answer sets its own framing.
    static std::string renderHead(const ScriptedAnswer& answer, std::optional<std::size_t> contentLength, bool close) {
        // The space after the status stays even without a reason phrase: 299 gives "HTTP/1.1 299
        // ".
        std::string out = "HTTP/1.1 " + std::to_string(answer.status) + " ";
        out += reasonPhrase(answer.status);
        out += "\r\n";
        // Written as given; a generated Content-Length or Connection header is added only where
        // the answer has none of its own.
        for (const auto& [name, value] : answer.headers) out += name + ": " + value + "\r\n";
        if (contentLength && !hasHeader(answer.headers, "Content-Length") &&
            !hasHeader(answer.headers, "Transfer-Encoding")) {
            out += "Content-Length: " + std::to_string(*contentLength) + "\r\n";
        }
        if (close && !hasHeader(answer.headers, "Connection")) out += "Connection: close\r\n";
        out += "\r\n";
        return out;
    }

    void sendRejection(int status) {
        std::string body;
        switch (status) {
            case 413: body = "request body too large\n"; break;
            case 431: body = "request head too large\n"; break;
            default: body = "malformed request\n"; break;
        }
        // Says close and then closes, because the rest of a refused request may still be on its
        // way and the start of the next one is unknown.
        sendAll(renderHead(ScriptedAnswer{.status = status}, body.size(), true) + body);
        closeGracefully();
    }

    // Serves one request; false when the connection is done.
    bool serveOne() {
        Received received;
        try {
            received = receive();
        } catch (const Reject& reject) {
            sendRejection(reject.status);
            return false;
        }
        // Taken out together with close before the request is moved into the record.
        const bool head = received.head;
        bool close = received.close;
        ScriptedAnswer answer = shared_.record(std::move(received.request));
        // The request is already recorded, so a test can see it while the answer is still held
        // back.
        if (answer.delay.count() > 0) pause(answer.delay);

        // A raw answer goes out byte for byte and overrides status, headers, body and misbehave.
        if (!answer.raw.empty()) {
            sendAll(answer.raw);
            closeGracefully();
            return false;
        }
        using Misbehave = ScriptedAnswer::Misbehave;
        switch (answer.misbehave) {
            case Misbehave::None: {
                const int status = answer.status;
                // HTTP gives these statuses no body; sent bytes would be taken for the start of
                // the next answer.
                const bool bodiless = (status >= 100 && status < 200) || status == 204 || status == 304;
                // Framing set by the answer may disagree with its body, such as Content-Length:
                // 100 over 5 bytes, so the connection is not reused after it.
                close = close || hasHeader(answer.headers, "Content-Length") ||
                        hasHeader(answer.headers, "Transfer-Encoding") ||
                        hasToken(answer.headers, "Connection", "close");
                std::string out =
                    renderHead(answer, bodiless ? std::nullopt : std::optional(answer.body.size()), close);
                if (!head && !bodiless) out += answer.body;
                sendAll(out);
                if (!close) return true;
                closeGracefully();
                return false;
            }
            case Misbehave::CloseWithoutAnswer: closeGracefully(); return false;
            case Misbehave::TruncatedBody:
                // The client is left waiting for the missing bytes when the connection ends.
                sendAll(renderHead(answer, answer.body.size() + kTruncatedShortfall, true) + answer.body);
                closeGracefully();
                return false;
            case Misbehave::SlowBody: {
                sendAll(renderHead(answer, answer.body.size(), true));
                // Rounded up so that ten pieces cover the body: 25 bytes give pieces of 3, so
                // eight full ones, one of 1 byte and an empty one, for which sendAll sends
                // nothing.
                const std::size_t piece = (answer.body.size() + kSlowPieces - 1) / kSlowPieces;
                std::string_view rest = answer.body;
                for (int i = 0; i < kSlowPieces; ++i) {
                    pause(kSlowPause);
                    sendAll(rest.substr(0, piece));
                    // remove_prefix beyond the end is undefined, hence the min for the last
                    // pieces.
                    rest.remove_prefix(std::min(piece, rest.size()));
                }
                closeGracefully();
                return false;
            }
            case Misbehave::NeverAnswer: holdOpen(); return false;
        }
        return false;
    }

    Shared& shared_;
    OwnedFd fd_;
    const int wakeFd_;    // readable once the server stops
    std::string buffer_;  // received and not yet taken
    Clock::time_point lastRead_;
};

}  // namespace

// Returns a copy of the first match, ignoring case; later headers of the same name are found only
// in headers.
std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto& [n, value] : headers) {
        if (equalsIgnoreCase(n, name)) return value;
    }
    return std::nullopt;
}

// The listener's callback captures this object's address, so a State must stay where it was built;
// the server holds it through a unique_ptr.
struct ScriptedServer::State {
    explicit State(std::size_t bodyLimit) : shared(bodyLimit) {}

    Shared shared;
    // Declared after what its connections use, so that they are all joined before it goes.
    LoopbackListener listener{
        [this](OwnedFd connection, int wakeFd) { Connection(shared, std::move(connection), wakeFd).run(); }};
};

ScriptedServer::ScriptedServer() : ScriptedServer(kDefaultBodyLimit) {}

ScriptedServer::ScriptedServer(std::size_t bodyLimit) : state_(std::make_unique<State>(bodyLimit)) {}

// Defined here because destroying the unique_ptr needs the complete State.
ScriptedServer::~ScriptedServer() = default;

std::string ScriptedServer::baseURL() const { return "http://127.0.0.1:" + std::to_string(state_->listener.port()); }

int ScriptedServer::port() const { return state_->listener.port(); }

// Replaces whatever is left of an earlier script; requests already recorded stay.
void ScriptedServer::script(std::vector<ScriptedAnswer> answers) {
    std::lock_guard lock(state_->shared.mutex);
    state_->shared.script.assign(std::make_move_iterator(answers.begin()), std::make_move_iterator(answers.end()));
}

// Applies to heads parsed from now on; a connection that has already copied the previous hook may
// still be calling it. Hooks run on connection threads, and an empty function turns them off.
void ScriptedServer::onHead(std::function<void(const RecordedRequest&)> hook) {
    std::lock_guard lock(state_->shared.mutex);
    state_->shared.headHook = std::move(hook);
}

void ScriptedServer::fallback(ScriptedAnswer answer) {
    std::lock_guard lock(state_->shared.mutex);
    state_->shared.fallback = std::move(answer);
}

// A snapshot: later requests do not appear in it, and some in it may not have been answered yet.
std::vector<RecordedRequest> ScriptedServer::requests() const {
    std::lock_guard lock(state_->shared.mutex);
    return state_->shared.requests;
}

// Binding to port 0 lets the kernel choose a free port, which getsockname then reads. The socket
// never listens and is closed again, so connecting there is refused until something else takes the
// port.
int closedLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

}  // namespace veltrane::testing
