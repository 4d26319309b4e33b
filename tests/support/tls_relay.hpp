#pragma once
// HTTPS in front of a plain server of the test's: each TLS connection to the relay is carried byte
// for byte to and from a port on 127.0.0.1, so that a ScriptedServer's crafted answers, and its
// record of requests, work over TLS too. The certificate is made for 127.0.0.1 when the relay
// starts and is trusted by nobody but the clients a test points at certificateFile().
#include <memory>
#include <string>

namespace veltrane::testing {

class TlsRelay {
public:
    explicit TlsRelay(int targetPort);
    // Stops, closes every connection and joins every thread.
    ~TlsRelay();
    TlsRelay(const TlsRelay&) = delete;
    TlsRelay& operator=(const TlsRelay&) = delete;

    std::string baseURL() const;  // "https://127.0.0.1:<port>"
    std::string certificateFile() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace veltrane::testing
