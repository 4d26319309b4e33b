/*
 * Sends each request down one of two paths. The control routes are tried first and skip both fault
 * injection and the log; everything else may meet an injected fault before it reaches the API
 * routes, and is recorded with its final status.
 */
#include "service.hpp"

#include <chrono>
#include <exception>

namespace veltrane::devserver {
namespace {

Answer bodyFailure(BodyProblem problem, std::size_t maxBodyBytes) {
    if (problem == BodyProblem::TooLarge) {
        return detailAnswer(413, "Request body too large: the limit is " + std::to_string(maxBodyBytes) + " bytes");
    }
    return detailAnswer(400, "Malformed request body");
}

}  // namespace

Service::Service(Credentials credentials, std::size_t maxBodyBytes, std::size_t maxMediaBytes)
    : state_(std::move(credentials), maxMediaBytes), maxBodyBytes_(maxBodyBytes) {}

Answer Service::handle(const Incoming& request) {
    std::map<std::string, std::string> ignored;
    // The captured segments are not needed here, because dispatch matches the path again.
    if (findRoute(state_.control, request.path, ignored) != nullptr) {
        if (request.bodyProblem != BodyProblem::None) return bodyFailure(request.bodyProblem, maxBodyBytes_);
        // dispatch returns nothing only when no route matches, and findRoute has just found one in
        // the same constant table, so the optional holds an answer.
        return *dispatch(state_.control, state_, request);
    }
    Answer answer;
    try {
        // A request with a bad body never reaches answerApi, so it takes no fault rule.
        answer = request.bodyProblem != BodyProblem::None ? bodyFailure(request.bodyProblem, maxBodyBytes_)
                                                          : answerApi(request);
    } catch (const std::exception&) {
        // Out of memory or a bug: the request fails, the service goes on.
        answer = detailAnswer(500, "Internal Server Error");
    }
    state_.requests.add(requestRecord(request, answer.status));
    return answer;
}

void Service::stop() { state_.pause.stop(); }

Answer Service::answerApi(const Incoming& request) {
    if (const std::optional<FaultRule> rule = state_.faults.take()) {
        // The delay comes before the status, so a rule can have both; one with a delay alone goes
        // on to the API's own answer.
        if (rule->delayMs > 0) state_.pause.sleepFor(std::chrono::milliseconds(rule->delayMs));
        if (rule->status) return faultAnswer(*rule);
    }
    if (std::optional<Answer> answer = dispatch(state_.api, state_, request)) return std::move(*answer);
    return detailAnswer(404, "Not Found");
}

}  // namespace veltrane::devserver
