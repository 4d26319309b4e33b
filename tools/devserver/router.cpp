/*
 * Chooses the handler for a request in a fixed order: path, method, token, then the call itself.
 * Templates and paths are compared segment by segment, and the segments under placeholders travel
 * to the handler in its Call. A Refusal thrown by the handler becomes an answer here, while other
 * exceptions pass on to the caller.
 */
#include "router.hpp"

#include <strings.h>

#include <string_view>

#include "state.hpp"

namespace veltrane::devserver {
namespace {

// "/blog/posts" gives "", "blog" and "posts". A trailing slash adds one more empty segment, so
// such a path does not match a template without it. The views point into path, which must outlive
// them.
std::vector<std::string_view> segments(std::string_view path) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = path.find('/', start);
        out.push_back(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) return out;
        start = slash + 1;
    }
}

bool isPlaceholder(std::string_view segment) {
    // The length test leaves "{}" an ordinary segment, as it has no name to store under.
    return segment.size() > 2 && segment.front() == '{' && segment.back() == '}';
}

bool matches(std::string_view pattern, std::string_view path, std::map<std::string, std::string>& params) {
    const std::vector<std::string_view> want = segments(pattern);
    const std::vector<std::string_view> have = segments(path);
    if (want.size() != have.size()) return false;
    // Captures are gathered aside and handed over only on a full match, so a template that fails
    // halfway leaves params alone. Matching /{site}/posts/{post_id} with /blog/posts/7 yields site
    // = blog and post_id = 7.
    std::map<std::string, std::string> found;
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (isPlaceholder(want[i])) {
            if (have[i].empty()) return false;
            found[std::string(want[i].substr(1, want[i].size() - 2))] = std::string(have[i]);
        } else if (want[i] != have[i]) {
            return false;
        }
    }
    params = std::move(found);
    return true;
}

// The token of an "Authorization: Bearer <token>" header; the scheme in any letter case.
std::optional<std::string> bearerToken(const Incoming& request) {
    const std::optional<std::string> value = request.header("Authorization");
    // "Bearer " is seven characters, so a value of that length or less carries no token.
    if (!value || value->size() <= 7 || strncasecmp(value->c_str(), "Bearer ", 7) != 0) return std::nullopt;
    return value->substr(7);
}

Answer methodNotAllowed(const Route& route) {
    std::string allowed;
    for (const Operation& operation : route.operations) allowed += (allowed.empty() ? "" : ", ") + operation.method;
    Answer answer = detailAnswer(405, "Method Not Allowed");
    answer.headers.emplace_back("Allow", allowed);
    return answer;
}

}  // namespace

const Route* findRoute(const std::vector<Route>& routes, const std::string& path,
                       std::map<std::string, std::string>& params) {
    // The order of the table decides: a literal template must stand before one whose placeholder
    // would match the same path. The pointer returned leads into routes and lasts only as long as
    // that vector is unchanged.
    for (const Route& route : routes) {
        if (matches(route.path, path, params)) return &route;
    }
    return nullptr;
}

std::optional<Answer> dispatch(const std::vector<Route>& routes, State& state, const Incoming& request) {
    std::map<std::string, std::string> params;
    const Route* route = findRoute(routes, request.path, params);
    if (route == nullptr) return std::nullopt;
    // HEAD is looked up as GET, while the request passed to the handler still says HEAD.
    const std::string method = request.method == "HEAD" ? "GET" : request.method;
    const Operation* operation = nullptr;
    for (const Operation& candidate : route->operations) {
        if (candidate.method == method) operation = &candidate;
    }
    if (operation == nullptr) return methodNotAllowed(*route);
    // Tested after the method, so a method the path does not take gets 405 even without a token.
    if (operation->needsToken) {
        const std::optional<std::string> token = bearerToken(request);
        if (!token || !state.tokens.valid(*token)) {
            Answer answer = detailAnswer(401, "Not authenticated");
            answer.headers.emplace_back("WWW-Authenticate", "Bearer");
            return answer;
        }
    }
    try {
        return operation->handler(Call{state, request, std::move(params)});
    } catch (const Refusal& refusal) {
        return detailAnswer(refusal.status(), refusal.what());
    }
}

}  // namespace veltrane::devserver
