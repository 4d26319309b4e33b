/*
 * Builds answers by value; detailAnswer goes through jsonAnswer, so both serialise with jsonText.
 */
#include "answer.hpp"

namespace veltrane::devserver {

// Indent -1 keeps the text on one line; dump's default handler would throw on invalid UTF-8.
std::string jsonText(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

Answer jsonAnswer(int status, const json& value) {
    Answer answer;
    answer.status = status;
    answer.contentType = "application/json";
    answer.body = jsonText(value);
    return answer;
}

Answer detailAnswer(int status, std::string_view detail) {
    return jsonAnswer(status, json{{"detail", std::string(detail)}});
}

Answer emptyAnswer() {
    Answer answer;
    answer.status = 204;
    return answer;
}

}  // namespace veltrane::devserver
