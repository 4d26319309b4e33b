/*
 * Sends the request that a requestOptions record describes and prints the answer.
 * executeAPIRequest checks the options, gathers URL, headers and body into a client::Call, sends
 * it, then sorts the answer by status and content. URL and body are finished first, so a bad URL
 * or an unreadable file ends the run before anything is sent. RequireAuth acts in two places that
 * must agree: tokenNeed, for building the run-time context, and the call's sendToken.
 */
#include "cmd/api/request.hpp"

#include <ostream>

#include "client/api_client.hpp"
#include "cmd/api/payload.hpp"
#include "cmd/service_call.hpp"
#include "core/error.hpp"
#include "json/document.hpp"
#include "text/ascii.hpp"
#include "text/quote.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"
#include "text/visible_controls.hpp"

namespace veltrane::cmd {
namespace {

std::string upperMethod(std::string_view method) {
    // " post " becomes "POST", and a method of white space alone becomes "GET". An empty method
    // does not get this far, as executeAPIRequest rejects it first.
    const std::string upper = text::upperASCII(text::trimSpace(method));
    return upper.empty() ? "GET" : upper;
}

client::CallWords genericCallWords(const std::string& profile) {
    const std::string login = "; run `veltrane auth login --profile " + profile + "`";
    return {
        .badURL = "create request",
        .noAnswer = "request failed",
        .badBody = "read response body",
        .missingToken = "no token found for profile " + text::quote(profile) + login,
        .unusableToken = "the token stored for profile " + text::quote(profile) + " holds a control character" + login};
}

}  // namespace

app::TokenNeed tokenNeed(const api::requestOptions& options) {
    return options.RequireAuth ? app::TokenNeed::Load : app::TokenNeed::Skip;
}

void executeAPIRequest(app::Env& env, const app::Runtime& runtime, const api::requestOptions& options) {
    if (options.Method.empty()) throw Error("--method is required");
    // Before the URL, and whichever body goes out.
    api::requireOneJSONSource(options.JSONBody, options.JSONFile);
    client::Call call{.method = upperMethod(options.Method),
                      .url = api::buildRequestURL(runtime.Profile.BaseURL, options.Path, options.QueryPairs),
                      .sendToken = options.RequireAuth,
                      .words = genericCallWords(runtime.ProfileName)};

    // Collected by the exact text of their names, as given; the pipeline spells them canonically.
    std::map<std::string, std::string> headers = {{"Accept", "application/json"}};
    // An item named exactly "Accept" replaces the default above.
    for (auto& [name, value] : api::parseKeyValuePairs(options.HeaderPairs)) headers[name] = std::move(value);
    api::Payload payload = api::buildPayload(options);
    // Set after the --header items, so the body's own type replaces a "Content-Type" given there;
    // a multipart type has to name the boundary its body was built with. Without a body the given
    // header stays.
    if (!payload.contentType.empty()) headers["Content-Type"] = payload.contentType;
    call.headers.assign(headers.begin(), headers.end());
    call.body = std::move(payload.body);

    call.deadline = withContext(runtime.Timeout);
    client::HttpResponse response;
    {
        // call.progress is a bare pointer to this object, so Send must return before the block
        // ends, and call must not be sent again after it.
        const std::unique_ptr<console::ProgressLine> progress =
            env.streams.progressLine();  // wiped before the answer prints
        call.progress = progress.get();
        response = runtime.Client->Send(call);
    }

    // Comes before the status check, so that failed requests show their status line as well.
    if (runtime.Verbose) env.streams.err() << "status: " << response.status << "\n";
    // Everything outside 200 to 299 is an error here, so a 304 that reaches this point throws too.
    if (response.status < 200 || response.status > 299)
        throw client::apiError(response.status, std::move(response.body));
    if (!response.body.empty()) {
        // No document is not an error: the body falls through and is written out below.
        if (const std::optional<json::Document> answer = client::decodeAnswer(response.body))
            return printResult(env, *answer, runtime.Output);
    }
    // Text ends with a line feed; anything else, a download most often (bytes that are not UTF-8,
    // or a NUL), goes out exactly as it came.
    const bool isText = text::isValidUTF8(response.body) && response.body.find('\0') == std::string::npos;
    env.streams.writeShown(response.body);
    if (isText) env.streams.out() << "\n";
}

}  // namespace veltrane::cmd
