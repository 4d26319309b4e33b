#include "client/transport_failure.hpp"

namespace veltrane::client {
namespace {

bool isTLSFailure(CURLcode result) {
    switch (result) {
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS: return true;
        default: return false;
    }
}

enum class ProxyPart { None, NotReached, WayNotOpened };

ProxyPart proxyPart(CURL* curl, CURLcode result, const Proxy& proxy, bool tunnel) {
    const CurlLibrary& library = curlLibrary();
    long connectAnswer = 0;
    library.easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &connectAnswer);
    long socksError = CURLPX_OK;
    library.easy_getinfo(curl, CURLINFO_PROXY_ERROR, &socksError);
    const bool throughTunnel = tunnel && connectAnswer == 200;

    if (result == CURLE_COULDNT_RESOLVE_PROXY || result == CURLE_COULDNT_CONNECT) return ProxyPart::NotReached;
    if (proxy.scheme == "https" && isTLSFailure(result) && !throughTunnel) return ProxyPart::NotReached;
    if (socksError != CURLPX_OK || result == CURLE_PROXY) return ProxyPart::WayNotOpened;
    if (tunnel && !throughTunnel) return ProxyPart::WayNotOpened;
    return ProxyPart::None;
}

}  // namespace

std::string failureReason(CURL* curl, CURLcode result, const char* errorText, const ExchangeRoute& route) {
    std::string reason = *errorText != '\0' ? errorText : curlLibrary().easy_strerror(result);
    const std::optional<Proxy>& proxy = route.proxy;
    if (!proxy) return reason;
    if (proxy->revealsCredentials(reason)) reason = curlLibrary().easy_strerror(result);
    if (route.answered) return reason;
    switch (proxyPart(curl, result, *proxy, route.tunnel)) {
        case ProxyPart::NotReached: return "cannot reach the proxy " + proxy->shown() + ": " + reason;
        case ProxyPart::WayNotOpened: return "proxy " + proxy->shown() + ": " + reason;
        case ProxyPart::None: break;
    }
    return reason;
}

}  // namespace veltrane::client
