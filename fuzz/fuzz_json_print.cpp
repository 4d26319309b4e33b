// The decoder of answers on arbitrary bytes, next to the strict reader of the program's own
// files: both must take the same bytes for JSON and read the same value from them. Every output
// format runs on what they accept, and the one-line JSON of a value must read back as the same
// value.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "discard_stream.hpp"
#include "output/print.hpp"
#include "text/json_document.hpp"
#include "text/json_parse.hpp"
#include "text/json_writer.hpp"

namespace {

[[noreturn]] void fail(const char* what, std::string_view input) {
    std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(input.size()), input.data());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    try {
        veltrane::text::parseFirstJSON(input);  // the reading of a login answer
    } catch (const veltrane::Error&) {
    }
    std::optional<nlohmann::json> strict;
    try {
        strict = veltrane::text::parseJSON(input);
    } catch (const veltrane::Error&) {
    }
    std::string body(input);
    const std::optional<veltrane::text::JSONDocument> answer = veltrane::text::JSONDocument::decode(body);
    // The strict reader stops at a NUL byte as at the end, and takes "[]\0x" for JSON; the
    // decoder of answers does not.
    const bool nul = input.find('\0') != std::string_view::npos;
    if (!nul && answer.has_value() != strict.has_value()) fail("the two readers disagree on", input);
    if (!answer) {
        if (body != input) fail("a body that is not JSON was changed", input);
        return 0;
    }

    veltrane::fuzz::DiscardStream out;
    for (const bool terminal : {false, true}) {
        for (const char* format : {"table", "json", "yaml"}) veltrane::output::Print(out, *answer, format, terminal);
    }

    const std::string written = veltrane::text::toJSON(answer->root());
    if (strict && written != veltrane::text::toJSON(*strict)) fail("the two readers read different values from", input);
    std::string again = written;
    const std::optional<veltrane::text::JSONDocument> reread = veltrane::text::JSONDocument::decode(again);
    if (!reread || veltrane::text::toJSON(reread->root()) != written)
        fail("the JSON written reads back otherwise", input);
    return 0;
}
