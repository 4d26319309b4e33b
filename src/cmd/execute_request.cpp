/*
 * Turns a set of request options into one HTTP exchange and prints the answer. executeAPIRequest
 * checks the options, gathers the headers under the names as typed, adds the token if asked, and
 * only then opens the deadline. The names are next brought to one spelling, so that duplicates
 * merge and framing headers can be dropped. Transport failures arrive as HttpFailure and leave as
 * Error with a prefix for the stage they happened in.
 */
#include "cmd/execute_request.hpp"

#include <ostream>

#include "api/payload.hpp"
#include "client/api_client.hpp"
#include "cmd/helpers.hpp"
#include "core/error.hpp"
#include "keyring/token_store.hpp"
#include "text/json_parse.hpp"
#include "text/header_value.hpp"
#include "text/quote.hpp"
#include "text/unicode.hpp"
#include "text/visible_controls.hpp"

namespace veltrane::cmd {
namespace {

using namespace std::chrono_literals;

// "content-type" as Content-Type: the first letter and each one after "-" upper-case. A name
// holding anything but letters, digits and token marks stays as it is (and is refused later).
std::string canonicalHeaderName(std::string name) {
    if (!client::isHTTPToken(name)) return name;
    bool upper = true;
    for (char& c : name) {
        // At most one of these two lines changes a letter: "x-API-key" becomes "X-Api-Key", as
        // upper is true at the start and after each "-".
        if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        upper = c == '-';
    }
    return name;
}

// The framing of the request is its own: these are never taken from --header.
bool framingHeader(const std::string& canonicalName) {
    // The comparison is exact, so the name must have gone through canonicalHeaderName first;
    // "content-length" would not match.
    return canonicalName == "Content-Length" || canonicalName == "Transfer-Encoding" || canonicalName == "Host";
}

std::string upperMethod(std::string_view method) {
    // " post " becomes "POST". A method of blanks alone passes the caller's empty check, ends up
    // empty here and becomes GET.
    std::string upper(text::trimSpace(method));
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper.empty() ? "GET" : upper;
}

// The client's own limit is --timeout exactly (none when zero or negative), cut to what is left
// of the deadline.
std::chrono::milliseconds exchangeTime(std::chrono::nanoseconds timeout, client::Deadline deadline) {
    // Rounded up, so that 0.4 ms left counts as 1 ms and not as 0, which the caller takes for an
    // expired deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (timeout <= 0ns) return left;
    // With a timeout of 5 s and 4.2 s left, the result is 4200 ms.
    return std::min(left, std::chrono::ceil<std::chrono::milliseconds>(timeout));
}

}  // namespace

void executeAPIRequest(app::Env& env, const app::Runtime& runtime, const api::requestOptions& options) {
    if (options.Method.empty()) throw Error("--method is required");
    if (options.Path.empty()) throw Error("--path is required");
    if (!options.JSONBody.empty() && !options.JSONFile.empty()) {
        throw Error("use either --json or --json-file, not both");
    }
    const std::string url = api::buildRequestURL(runtime.Profile.BaseURL, options.Path, options.QueryPairs);
    const std::string method = upperMethod(options.Method);

    // Set first, so that a header given by the user can replace it.
    std::map<std::string, std::string> headers = {{"Accept", "application/json"}};
    for (auto& [name, value] : api::parseKeyValuePairs(options.HeaderPairs)) headers[name] = std::move(value);
    api::Payload payload = api::buildPayload(options);
    if (!payload.contentType.empty()) headers["Content-Type"] = payload.contentType;
    if (options.RequireAuth) {
        // Loaded only when RequireAuth is set, so other requests work without a stored token.
        const std::string token = keyring::LoadToken(env.openTokenStore, runtime.ProfileName);
        if (token.empty()) {
            throw Error("no token found for profile " + text::quote(runtime.ProfileName) +
                        "; run `veltrane auth login --profile " + runtime.ProfileName + "`");
        }
        // Sign-in never stores such a token; one put in the store by other means is not sent.
        if (!text::fitsHeaderLine(token)) {
            throw Error("the token stored for profile " + text::quote(runtime.ProfileName) +
                        " holds a line break or NUL byte; run `veltrane auth login --profile " + runtime.ProfileName + "`");
        }
        headers["Authorization"] = "Bearer " + token;
    }

    // The clock starts here, after the payload is built and the token loaded, so the time those
    // take is not counted.
    const client::Deadline deadline = withContext(runtime.Timeout);
    if (!client::isHTTPToken(method)) {
        throw Error::wrap("create request", Error("net/http: invalid method " + text::quote(method)));
    }
    client::HttpRequest request{method, url, {}, std::move(payload.body)};
    std::map<std::string, std::string> canonical;
    for (auto& [name, value] : headers) {
        std::string key = canonicalHeaderName(name);
        // headers is walked in byte order, capitals first, and a later spelling overwrites an
        // earlier one: a user's "accept" comes after the default "Accept" and its value is the one
        // sent.
        if (!framingHeader(key)) canonical[std::move(key)] = std::move(value);
    }
    request.headers.assign(canonical.begin(), canonical.end());

    client::HttpResponse response;
    try {
        client::checkRequestURL(url);
        const std::chrono::milliseconds limit = exchangeTime(runtime.Timeout, deadline);
        // Time can run out before anything is sent. It is thrown as a NoAnswer failure so that it
        // gets the same "request failed" prefix as one from the transport.
        if (limit <= 0ms) {
            throw client::HttpFailure{client::HttpFailure::Stage::NoAnswer,
                                      client::requestFailureText(method, url, "context deadline exceeded")};
        }
        const std::unique_ptr<output::ProgressLine> progress = uploadProgress(env);  // wiped before the answer prints
        // A borrowed pointer, null when there is no progress line. The line is gone once this
        // block ends, so request must not be sent again after it.
        request.progress = progress.get();
        response = env.openTransport()->send(request, limit);
    } catch (const client::HttpFailure& failure) {
        // Each case throws, so the code below sees only a real response. A new stage needs a case
        // here, or its failure would go on with an empty response.
        switch (failure.stage) {
            case client::HttpFailure::Stage::BadURL: throw Error::wrap("create request", Error(failure.message));
            case client::HttpFailure::Stage::NoAnswer: throw Error::wrap("request failed", Error(failure.message));
            case client::HttpFailure::Stage::Body: throw Error::wrap("read response body", Error(failure.message));
        }
    }

    // Goes to the error stream, so that the output holds nothing but the answer, and comes before
    // the status check, so that a failing status is shown too.
    if (runtime.Verbose) env.err << "status: " << response.status << "\n";
    if (response.status < 200 || response.status > 299) throw client::apiError(response.status, response.body);
    if (!response.body.empty()) {
        nlohmann::json value;
        bool isJSON = true;
        try {
            value = text::parseJSON(response.body);
        } catch (const Error&) {
            isJSON = false;
        }
        // Printed outside the try block, so that an Error from printing is not mistaken for a body
        // that is not JSON.
        if (isJSON) return printResult(env, value, runtime.Output);
    }
    // Also reached with an empty body, such as that of a 204 answer, which prints only the line
    // feed.
    text::writeShown(env.out, response.body, env.outIsTerminal);
    env.out << "\n";
}

}  // namespace veltrane::cmd
