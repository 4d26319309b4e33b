// The decoder on arbitrary bytes, in each of its uses (answers, the first value of a sign-in
// answer, the check of a payload), next to nlohmann's reader as an independent judge: what that
// reader takes the decoder takes too, as the same value, and what only the decoder takes holds a
// byte that is not UTF-8 or an escaped surrogate, which the decoder reads as U+FFFD. Every
// output format runs on what it accepts, and the one-line JSON of a value reads back as itself.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/error.hpp"
#include "discard_stream.hpp"
#include "document_of.hpp"
#include "json/document.hpp"
#include "json/read.hpp"
#include "json/write.hpp"
#include "output/print.hpp"
#include "text/utf8.hpp"

namespace {

[[noreturn]] void fail(const char* what, std::string_view input) {
    std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(input.size()), input.data());
    std::abort();
}

// Whether input holds what the decoder reads as U+FFFD and nlohmann's reader refuses.
bool holdsWhatOnlyTheDecoderTakes(std::string_view input) {
    if (!veltrane::text::isValidUTF8(input)) return true;
    for (std::size_t at = input.find("\\u"); at != std::string_view::npos; at = input.find("\\u", at + 1)) {
        const std::string_view unit = input.substr(at + 2, 2);
        if (unit.size() == 2 && (unit[0] == 'd' || unit[0] == 'D') &&
            std::string_view("89abAB89abcdefCDEF").find(unit[1]) != std::string_view::npos)
            return true;
    }
    return false;
}

// nlohmann's reader as the judge, with one correction: it reports every integer written with a
// minus sign as a signed integer, so "-0" would lose the sign that a double keeps.
class Judge : public nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
public:
    explicit Judge(nlohmann::json& result) : json_sax_dom_parser(result, false) {}
    bool number_integer(nlohmann::json::number_integer_t value) {
        if (value == 0) return number_float(-0.0, "-0");
        return json_sax_dom_parser::number_integer(value);
    }
};

std::optional<nlohmann::json> judged(std::string_view input) {
    nlohmann::json result;
    Judge judge(result);
    if (!nlohmann::json::sax_parse(input.begin(), input.end(), &judge) || judge.is_errored()) return std::nullopt;
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace json = veltrane::json;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string body(input);
    const std::optional<json::Document> answer = json::Document::decode(body);
    if (json::isJSON(input) != answer.has_value()) fail("the check and the decoder disagree on", input);
    std::string first(input);
    const std::optional<json::Document> leading = json::Document::decode(first, json::Extent::First);
    if (answer && (!leading || json::toText(leading->root()) != json::toText(answer->root())))
        fail("the first value differs from the whole of", input);

    // nlohmann's reader stops at a NUL byte as at the end, and takes "[]\0x" for JSON.
    if (input.find('\0') == std::string_view::npos) {
        const std::optional<nlohmann::json> judge = judged(input);
        if (judge && !answer) fail("the decoder refuses what nlohmann's reader takes", input);
        if (judge && json::toText(veltrane::testing::documentOf(*judge).root()) != json::toText(answer->root()))
            fail("the two readers read different values from", input);
        if (!judge && answer && !holdsWhatOnlyTheDecoderTakes(input))
            fail("the decoder takes what nlohmann's reader refuses", input);
    }
    if (!answer) {
        if (body != input) fail("a body that is not JSON was changed", input);
        try {
            json::read(std::string(input));
            fail("the reader takes what the decoder refuses", input);
        } catch (const veltrane::Error&) {
        }
        return 0;
    }

    veltrane::fuzz::DiscardStream out;
    veltrane::console::Streams streams(out, out);
    for (const bool terminal : {false, true}) {
        streams.setTerminals(terminal, false);
        for (const auto format :
             {veltrane::output::Format::Table, veltrane::output::Format::JSON, veltrane::output::Format::YAML}) {
            veltrane::output::Print(streams, *answer, format);
        }
    }
    const std::string written = json::toText(answer->root());
    std::string again = written;
    const std::optional<json::Document> reread = json::Document::decode(again);
    if (!reread || json::toText(reread->root()) != written) fail("the JSON written reads back otherwise", input);
    return 0;
}
