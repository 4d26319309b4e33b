// The JSON reader on arbitrary bytes, as an answer of the service, and every output format on
// what it accepts. The one-line JSON of a value must read back as the same value.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/error.hpp"
#include "discard_stream.hpp"
#include "output/print.hpp"
#include "text/json_parse.hpp"
#include "text/json_writer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    try {
        veltrane::text::parseFirstJSON(input);  // the reading of a login answer
    } catch (const veltrane::Error&) {
    }
    nlohmann::json value;
    try {
        value = veltrane::text::parseJSON(input);
    } catch (const veltrane::Error&) {
        return 0;
    }

    veltrane::fuzz::DiscardStream out;
    for (const bool terminal : {false, true}) {
        for (const char* format : {"table", "json", "yaml"}) {
            try {
                veltrane::output::Print(out, value, format, terminal);
            } catch (const veltrane::Error&) {
                // Values the formats cannot hold are refused with a message.
            }
        }
    }

    std::string written;
    try {
        written = veltrane::text::toJSON(value);
    } catch (const veltrane::Error&) {
        return 0;
    }
    if (veltrane::text::parseJSON(written) != value) {
        std::fprintf(stderr, "the JSON written reads back as another value: %s\n", written.c_str());
        std::abort();
    }
    return 0;
}
