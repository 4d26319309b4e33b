#include "text/json_parse.hpp"

#include "core/error.hpp"

namespace veltrane::text {
namespace {

// nlohmann's messages start with "[json.exception.parse_error.101] "; the tag says nothing to a user.
std::string readerMessage(const nlohmann::json::exception& e) {
    std::string_view message = e.what();
    if (!message.empty() && message[0] == '[') {
        const std::size_t end = message.find("] ");
        if (end != std::string_view::npos) message.remove_prefix(end + 2);
    }
    return std::string(message);
}

}  // namespace

nlohmann::json parseJSON(std::string_view text) {
    const nlohmann::json::parser_callback_t normalize = [](int depth, nlohmann::json::parse_event_t event,
                                                           nlohmann::json& parsed) {
        // depth counts the arrays and objects around the one being opened.
        const bool opens = event == nlohmann::json::parse_event_t::array_start ||
                           event == nlohmann::json::parse_event_t::object_start;
        if (opens && depth >= kMaxJSONDepth) throw Error("exceeded max depth");
        if (event == nlohmann::json::parse_event_t::value &&
            (parsed.is_number_integer() || parsed.is_number_unsigned())) {
            parsed = parsed.get<double>();
        }
        return true;
    };
    try {
        return nlohmann::json::parse(text.begin(), text.end(), normalize);
    } catch (const nlohmann::json::exception& e) {
        throw Error(readerMessage(e));
    }
}

}  // namespace veltrane::text
