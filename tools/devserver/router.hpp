#pragma once
// Routes: path templates such as /{site}/posts/{post_id}, the operations on each, and the
// choice between them for one request, with the answers a router owes: 404 for an unknown path,
// 405 for a method the path does not take, 401 without a valid bearer token.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "answer.hpp"
#include "incoming.hpp"

namespace veltrane::devserver {

struct State;

struct Call {
    State& state;
    const Incoming& request;
    std::map<std::string, std::string> pathParams;  // template name -> segment

    const std::string& pathParam(const std::string& name) const { return pathParams.at(name); }
};

using Handler = Answer (*)(const Call& call);

struct Operation {
    std::string method;  // upper case
    std::string summary;
    std::string operationId;
    int status = 200;  // of a success, as published
    bool needsToken = true;
    std::vector<std::string> queryParams;  // as published in the OpenAPI document
    Handler handler = nullptr;
};

struct Route {
    std::string path;  // template; {name} matches one non-empty segment
    std::string tag;
    std::vector<Operation> operations;
};

// The first route whose template matches path, its segments filled into params.
const Route* findRoute(const std::vector<Route>& routes, const std::string& path,
                       std::map<std::string, std::string>& params);

// The answer to request from the route its path matches; nothing when no route matches. A
// handler's Refusal becomes a detail answer.
std::optional<Answer> dispatch(const std::vector<Route>& routes, State& state, const Incoming& request);

}  // namespace veltrane::devserver
