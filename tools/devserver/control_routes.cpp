// The test switches, answered without a token, never recorded and never faulted themselves:
//   POST   /_faults    queue a fault rule (see faults.hpp); 201 with the queue
//   GET    /_faults    the queue: {"faults": [...]}
//   DELETE /_faults    empty the queue; 204
//   GET    /_requests  the recorded requests, oldest first (see request_log.hpp)
//   DELETE /_requests  forget them; 204
#include "json_body.hpp"
#include "state.hpp"

namespace veltrane::devserver {
namespace {

Answer addFault(const Call& call) {
    const std::optional<json> body = parseJsonBody(call.request.body);
    if (!body) throw Refusal(422, "Request body must be a JSON object");
    call.state.faults.add(parseFaultRule(*body));
    return jsonAnswer(201, call.state.faults.describe());
}

Answer listFaults(const Call& call) { return jsonAnswer(200, call.state.faults.describe()); }

Answer clearFaults(const Call& call) {
    call.state.faults.clear();
    return emptyAnswer();
}

Answer listRequests(const Call& call) { return jsonAnswer(200, call.state.requests.all()); }

Answer clearRequests(const Call& call) {
    call.state.requests.clear();
    return emptyAnswer();
}

}  // namespace

std::vector<Route> controlRoutes() {
    return {
        {"/_faults",
         "control",
         {{"POST", "Queue a fault rule", "add_fault", 201, false, {}, addFault},
          {"GET", "List the queued fault rules", "list_faults", 200, false, {}, listFaults},
          {"DELETE", "Clear the fault rules", "clear_faults", 204, false, {}, clearFaults}}},
        {"/_requests",
         "control",
         {{"GET", "List the recorded requests", "list_requests", 200, false, {}, listRequests},
          {"DELETE", "Forget the recorded requests", "clear_requests", 204, false, {}, clearRequests}}},
    };
}

}  // namespace veltrane::devserver
