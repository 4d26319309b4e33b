#include "core/error.hpp"
#include "manifest/embedded_data.hpp"
#include "manifest/manifest.hpp"

namespace veltrane::manifest {

std::string_view readEmbeddedFile(std::string_view name) {
    if (name == "openapi/operations.json") return embedded::operationsFile;
    throw Error("open " + std::string(name) + ": file does not exist");
}

std::vector<BuiltInOperation> builtInOperations() {
    const auto text = [](const embedded::RowSpans& row, int field) {
        return std::string_view(embedded::rowTexts + row.text[field][0], row.text[field][1]);
    };
    std::vector<BuiltInOperation> rows;
    rows.reserve(embedded::rowCount);
    for (std::size_t i = 0; i < embedded::rowCount; ++i) {
        const embedded::RowSpans& row = embedded::rowSpans[i];
        rows.push_back({text(row, 0), text(row, 1), text(row, 2), text(row, 3), text(row, 4), text(row, 5)});
    }
    return rows;
}

}  // namespace veltrane::manifest
