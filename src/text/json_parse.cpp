#include "text/json_parse.hpp"

#include "core/error.hpp"

namespace veltrane::text {
namespace {

using json = nlohmann::json;

// Builds the value like nlohmann's own DOM reader, but turns every number into a double (unless
// told to keep integers) and refuses nesting deeper than kMaxJSONDepth.
class Reader {
public:
    Reader(json& result, bool keepIntegers) : dom_(result, true), keepIntegers_(keepIntegers) {}

    bool null() { return dom_.null(); }
    bool boolean(bool value) { return dom_.boolean(value); }
    // The reader reports every integer written with a minus sign here, so a zero is "-0": as a
    // double it keeps its sign.
    bool number_integer(json::number_integer_t value) {
        if (keepIntegers_) return dom_.number_integer(value);
        return dom_.number_float(value == 0 ? -0.0 : static_cast<double>(value), {});
    }
    bool number_unsigned(json::number_unsigned_t value) {
        return keepIntegers_ ? dom_.number_unsigned(value) : dom_.number_float(static_cast<double>(value), {});
    }
    bool number_float(json::number_float_t value, const json::string_t& text) { return dom_.number_float(value, text); }
    bool string(json::string_t& value) { return dom_.string(value); }
    bool binary(json::binary_t& value) { return dom_.binary(value); }
    bool start_object(std::size_t size) { return enter() && dom_.start_object(size); }
    bool key(json::string_t& value) { return dom_.key(value); }
    bool end_object() {
        --depth_;
        return dom_.end_object();
    }
    bool start_array(std::size_t size) { return enter() && dom_.start_array(size); }
    bool end_array() {
        --depth_;
        return dom_.end_array();
    }
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
        return dom_.parse_error(position, token, e);
    }

private:
    bool enter() {
        if (++depth_ > kMaxJSONDepth) throw Error("exceeded max depth");
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<json> dom_;
    bool keepIntegers_;
    int depth_ = 0;
};

// nlohmann's messages start with "[json.exception.parse_error.101] "; the tag says nothing to a user.
std::string readerMessage(const json::exception& e) {
    std::string_view message = e.what();
    if (!message.empty() && message[0] == '[') {
        const std::size_t end = message.find("] ");
        if (end != std::string_view::npos) message.remove_prefix(end + 2);
    }
    return std::string(message);
}

json parse(std::string_view text, bool strict, bool keepIntegers) {
    json result;
    Reader reader(result, keepIntegers);
    try {
        json::sax_parse(text.begin(), text.end(), &reader, json::input_format_t::json, strict);
    } catch (const json::exception& e) {
        throw Error(readerMessage(e));
    }
    return result;
}

}  // namespace

json parseJSON(std::string_view text) { return parse(text, true, false); }

json parseFirstJSON(std::string_view text) { return parse(text, false, false); }

json parseJSONKeepingIntegers(std::string_view text) { return parse(text, true, true); }

}  // namespace veltrane::text
