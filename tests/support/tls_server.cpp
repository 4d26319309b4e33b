/*
 * Serves scripted answers over HTTPS from a background thread and records each request it answers.
 * The constructor has the openssl program make a certificate, registers one handler for five HTTP
 * methods, binds a port, starts the thread and returns once the server is running. Requests then
 * reach State::answer on the server's threads while the test calls script, fallback and requests
 * on its own; one mutex guards the script, the fallback answer and the record between them. The
 * destructor has to stop the server before it joins the thread.
 */
#include "tls_server.hpp"

#include <httplib.h>

#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "process.hpp"

namespace veltrane::testing {

LoopbackCertificate makeLoopbackCertificate(const std::string& dir) {
    LoopbackCertificate files{dir + "/cert.pem", dir + "/key.pem"};
    // -nodes leaves the key unencrypted, so the server can load it without a passphrase.
    const ProcessResult made =
        runProgram("/usr/bin/openssl",
                   {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "1",
                    "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,IP:0.0.0.0", "-keyout", files.key,
                    "-out", files.certificate});
    if (made.exitCode != 0) throw std::runtime_error("openssl req: " + made.err);
    return files;
}

// The order of members matters: files is initialised from dir.path(), so dir has to be declared
// before it, and as the first member dir is also destroyed last.
struct TlsServer::State {
    TempDir dir;
    std::unique_ptr<httplib::SSLServer> server;
    int port = 0;
    std::thread thread;
    mutable std::mutex mutex;
    std::deque<ScriptedAnswer> script;
    ScriptedAnswer fallback{404, "no scripted answer"};
    std::vector<RecordedRequest> requests;

    LoopbackCertificate files = makeLoopbackCertificate(dir.path());
    std::string certificate() const { return files.certificate; }
    std::string key() const { return files.key; }

    void answer(const httplib::Request& request, httplib::Response& response) {
        RecordedRequest recorded;
        recorded.method = request.method;
        recorded.target = request.target;
        // Without a '?' find gives npos and substr keeps the whole target. "/a?b=1" gives the path
        // "/a" and the query "b=1".
        recorded.path = request.target.substr(0, request.target.find('?'));
        if (const std::size_t mark = request.target.find('?'); mark != std::string::npos) {
            recorded.query = request.target.substr(mark + 1);
        }
        recorded.headers.assign(request.headers.begin(), request.headers.end());
        recorded.body = request.body;
        recorded.arrival = std::chrono::steady_clock::now();

        ScriptedAnswer next;
        {
            // Recording and choosing happen under one lock, so with parallel connections the order
            // of the record is still the order in which answers were handed out. The response is
            // filled from the copy once the lock is released.
            std::lock_guard lock(mutex);
            requests.push_back(recorded);
            if (script.empty()) {
                next = fallback;
            } else {
                next = script.front();
                script.pop_front();
            }
        }
        response.status = next.status;
        for (const auto& [name, value] : next.headers) response.set_header(name, value);
        if (!next.body.empty()) response.body = next.body;
    }
};

TlsServer::TlsServer() : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.server = std::make_unique<httplib::SSLServer>(s.certificate().c_str(), s.key().c_str());
    if (!s.server->is_valid()) throw std::runtime_error("TLS server: the certificate does not load");
    const auto handler = [&s](const httplib::Request& request, httplib::Response& response) {
        s.answer(request, response);
    };
    s.server->Get(".*", handler);
    s.server->Post(".*", handler);
    s.server->Put(".*", handler);
    s.server->Patch(".*", handler);
    s.server->Delete(".*", handler);
    // Binding comes before the thread starts, so the port is already known, and a failure can be
    // thrown to the test from here.
    s.port = s.server->bind_to_any_port("127.0.0.1");
    if (s.port <= 0) throw std::runtime_error("TLS server: cannot listen on 127.0.0.1");
    s.thread = std::thread([&s] { s.server->listen_after_bind(); });
    // Until it runs, stop() would not reach it and the destructor would wait for ever.
    while (!s.server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TlsServer::~TlsServer() {
    state_->server->stop();
    state_->thread.join();
}

std::string TlsServer::baseURL() const { return "https://127.0.0.1:" + std::to_string(state_->port); }

int TlsServer::port() const { return state_->port; }

std::string TlsServer::certificateFile() const { return state_->certificate(); }

void TlsServer::script(std::vector<ScriptedAnswer> answers) {
    std::lock_guard lock(state_->mutex);
    state_->script.assign(answers.begin(), answers.end());
}

void TlsServer::fallback(ScriptedAnswer answer) {
    std::lock_guard lock(state_->mutex);
    state_->fallback = std::move(answer);
}

std::vector<RecordedRequest> TlsServer::requests() const {
    // The copy is made while the lock is held, so the caller's list stays as it is when more
    // requests arrive.
    std::lock_guard lock(state_->mutex);
    return state_->requests;
}

}  // namespace veltrane::testing
