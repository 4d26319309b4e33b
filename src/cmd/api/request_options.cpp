/*
 * Turns key=value items into maps, filled path templates and request URLs. applyPathParams and
 * buildRequestURL both read their items through parseKeyValuePairs, so trimming, dropped items and
 * repeated keys work the same in both. A template has to be filled before it goes to
 * buildRequestURL, which does not look for placeholders.
 */
#include "cmd/api/request_options.hpp"

#include <algorithm>

#include "client/query.hpp"
#include "client/url.hpp"
#include "core/error.hpp"
#include "text/unicode.hpp"

namespace veltrane::api {
namespace {

// The result is gathered in out, so text that came from to is not searched again. from must not be
// empty: start would stop moving and the loop would not end.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    std::string out;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(from, start)) != std::string::npos; start = at + from.size()) {
        out.append(text, start, at - start).append(to);
    }
    // start is still 0 only when nothing matched, since a match moves it past from.
    if (start == 0) return;
    out.append(text, start);
    text = std::move(out);
}

// The leftmost "{...}" with at least one character inside and no "}" among them; empty if none.
std::string firstPlaceholder(const std::string& path) {
    for (std::size_t open = path.find('{'); open != std::string::npos; open = path.find('{', open + 1)) {
        const std::size_t close = path.find('}', open + 1);
        // With no "}" after this "{", there is none after a later "{" either.
        if (close == std::string::npos) break;
        if (close > open + 1) return path.substr(open, close - open + 1);
    }
    return {};
}

}  // namespace

KeyValues parseKeyValuePairs(const std::vector<std::string>& items) {
    KeyValues pairs;
    for (const std::string& item : items) {
        const std::size_t eq = item.find('=');
        if (eq == std::string::npos) continue;
        const std::string_view key = text::trimSpace(std::string_view(item).substr(0, eq));
        if (key.empty()) continue;
        pairs[std::string(key)] = std::string(text::trimSpace(std::string_view(item).substr(eq + 1)));
    }
    return pairs;
}

std::string applyPathParams(const std::string& path, const std::vector<std::string>& items) {
    std::string filled = path;
    // Replaces every occurrence of each placeholder; a key that the template does not name changes
    // nothing.
    for (const auto& [key, value] : parseKeyValuePairs(items)) replaceAll(filled, "{" + key + "}", value);
    const std::string missing = firstPlaceholder(filled);
    if (!missing.empty()) throw Error("missing --path-param for " + missing);
    return filled;
}

std::string buildRequestURL(const std::string& baseURL, const std::string& path,
                            const std::vector<std::string>& queryItems) {
    // For a base that is empty or made of slashes, find_last_not_of gives npos, and npos + 1 wraps
    // to 0, which leaves an empty string.
    std::string url = baseURL.substr(0, baseURL.find_last_not_of('/') + 1);
    if (path.empty() || path[0] != '/') url.push_back('/');
    url += path;

    // If "#" comes first, a later "?" belongs to the fragment and is not read as a query.
    const std::size_t queryStart = url.find_first_of("?#");
    client::Query query;
    if (queryStart != std::string::npos && url[queryStart] == '?') {
        const std::size_t fragment = url.find('#', queryStart);
        query = client::parseQuery(std::string_view(url).substr(queryStart + 1, fragment - queryStart - 1));
    }
    std::string prepared;
    try {
        prepared = client::prepareURL(url);
    } catch (const Error& e) {
        throw Error::wrap("build request url", e);
    }
    // The query is made anew below.
    if (queryStart != std::string::npos) prepared.erase(std::min(prepared.find('?'), prepared.size()));
    // Replaces the key's whole list of values: "?a=1&a=2" in the path with --query a=3 leaves a=3.
    for (auto& [key, value] : parseKeyValuePairs(queryItems)) query[key] = {std::move(value)};
    const std::string encoded = client::encodeQuery(query);
    if (!encoded.empty()) prepared += "?" + encoded;
    return prepared;
}

}  // namespace veltrane::api
