// Sign-in and the signed-in user.
#include <optional>
#include <string>

#include "form.hpp"
#include "handlers.hpp"
#include "state.hpp"

namespace veltrane::devserver {
namespace {

// The sign-in form's fields: urlencoded as clients send it, or multipart as browsers may.
std::multimap<std::string, std::string> formFields(const Incoming& request) {
    if (request.multipart) {
        std::multimap<std::string, std::string> fields;
        for (const Part& part : request.parts) {
            // Parts with a file name are uploads, not fields, so a username sent as a file counts
            // as missing.
            if (part.filename.empty()) fields.emplace(part.name, *part.content);
        }
        return fields;
    }
    const std::string type = request.header("Content-Type").value_or("");
    // Only the start is compared, so a charset parameter after the type is accepted. Another type
    // yields no fields, and login then answers 422 for the username.
    if (type.rfind("application/x-www-form-urlencoded", 0) != 0) return {};
    return parseForm(request.body);
}

std::string requiredField(const std::multimap<std::string, std::string>& fields, const std::string& name) {
    const auto it = fields.find(name);
    // An empty value is treated like an absent one.
    if (it == fields.end() || it->second.empty()) throw Refusal(422, "Missing form field: " + name);
    return it->second;
}

}  // namespace

// The checks run from form to account: a missing field gives 422, another grant type 400, and
// wrong credentials 401. A token is issued only after all of them, so failed sign-ins do not push
// older tokens out of the set.
Answer login(const Call& call) {
    const auto fields = formFields(call.request);
    const std::string username = requiredField(fields, "username");
    const std::string password = requiredField(fields, "password");
    const std::string grantType = requiredField(fields, "grant_type");
    if (grantType != "password") throw Refusal(400, "Unsupported grant_type: " + grantType);
    const Credentials& known = call.state.credentials;
    // One answer covers both cases, so it does not tell which of the two was wrong.
    if (username != known.username || password != known.password) {
        Answer answer = detailAnswer(401, "Invalid credentials");
        answer.headers.emplace_back("WWW-Authenticate", "Bearer");
        return answer;
    }
    return jsonAnswer(200, {{"access_token", call.state.tokens.issue()}, {"token_type", "bearer"}});
}

// There is a single account, so the answer is the same whichever token was sent. The credentials
// are constant and can be read without a lock.
Answer currentUser(const Call& call) {
    const std::string& name = call.state.credentials.username;
    return jsonAnswer(200, {{"id", 1},
                            {"username", name},
                            {"email", name + "@example.test"},
                            {"full_name", "Demo User"},
                            {"is_active", true},
                            {"is_superuser", true},
                            {"created_at", call.state.startedAt}});
}

}  // namespace veltrane::devserver
