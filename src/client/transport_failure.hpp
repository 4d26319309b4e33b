#pragma once
// Why an exchange that libcurl could not complete failed, in the words the pipeline hands on.
#include <optional>
#include <string>

#include "client/curl_library.hpp"
#include "client/proxy.hpp"

namespace veltrane::client {

// How the exchange went: through which proxy, if any; whether it goes by CONNECT, as an https
// request does through an http or https proxy; whether an answer had begun to come.
struct ExchangeRoute {
    const std::optional<Proxy>& proxy;
    bool tunnel;
    bool answered;
};

// libcurl's reason for result: its error text, or its text for the code when the error text
// holds any of the proxy's user information. When no answer came and the failure lies with the
// proxy, the proxy is named: "cannot reach the proxy <proxy>: <reason>" when no connection to it
// came about (TLS with it included), "proxy <proxy>: <reason>" when it did not open the way to
// the service (a CONNECT refused or never answered, a SOCKS refusal).
std::string failureReason(CURL* curl, CURLcode result, const char* errorText, const ExchangeRoute& route);

}  // namespace veltrane::client
