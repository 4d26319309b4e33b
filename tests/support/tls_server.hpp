#pragma once
// An HTTPS server inside the test process, for what only TLS shows: its certificate, made for
// 127.0.0.1 when the server starts, is trusted by nobody but the processes a test points at
// certificateFile(). Answers and records requests as ScriptedServer does, with less control:
// each answer's status, headers and body are used, its delay and misbehaviour are not.
#include <memory>
#include <string>
#include <vector>

#include "scripted_server.hpp"

namespace veltrane::testing {

// A throwaway certificate and key for 127.0.0.1 (and 0.0.0.0, which reaches the same listener
// through a proxy), valid for a day, written into dir.
struct LoopbackCertificate {
    std::string certificate;  // PEM
    std::string key;          // PEM
};
LoopbackCertificate makeLoopbackCertificate(const std::string& dir);

class TlsServer {
public:
    // Listens on 127.0.0.1 at an ephemeral port, serving from a background thread.
    TlsServer();
    // Stops serving and removes the certificate and its key.
    ~TlsServer();
    TlsServer(const TlsServer&) = delete;
    TlsServer& operator=(const TlsServer&) = delete;

    std::string baseURL() const;  // "https://127.0.0.1:<port>"
    int port() const;
    // The server's certificate (PEM), the one a client must trust.
    std::string certificateFile() const;

    // The answers for the next requests, in order; replaces any not used yet.
    void script(std::vector<ScriptedAnswer> answers);
    // The answer once the script has run out; by default 404 "no scripted answer".
    void fallback(ScriptedAnswer answer);

    // Every request so far, in arrival order: method, target, path, query, headers and body (the
    // body stays empty for multipart forms, which the server takes apart).
    std::vector<RecordedRequest> requests() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace veltrane::testing
