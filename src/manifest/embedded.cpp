/*
 * Serves manifest data compiled into the program, as the whole file or as single rows whose texts
 * are views into one shared block.
 */
#include "core/error.hpp"
#include "manifest/embedded_data.hpp"
#include "manifest/manifest.hpp"

namespace veltrane::manifest {

std::string_view readEmbeddedFile(std::string_view name) {
    if (name == "openapi/operations.json") return embedded::operationsFile;
    throw Error("open " + std::string(name) + ": file does not exist");
}

std::size_t builtInOperationCount() { return embedded::rowCount; }

BuiltInOperation builtInOperation(std::size_t index) {
    const embedded::RowSpans& row = embedded::rowSpans[index];
    const auto text = [&row](int field) {
        return std::string_view(embedded::rowTexts + row.text[field][0], row.text[field][1]);
    };
    // The numbers follow the column order of RowSpans, which must match the member order of
    // BuiltInOperation.
    return {text(0), text(1), text(2), text(3), text(4), text(5)};
}

}  // namespace veltrane::manifest
