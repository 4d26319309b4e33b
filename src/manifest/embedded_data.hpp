#pragma once
// What tools/embed_manifest writes into the program at build time from openapi/operations.json.
// The rows are kept as offsets into one block of text, so that loading the program relocates no
// pointer for them.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace veltrane::manifest::embedded {

// The file's bytes.
extern const std::string_view operationsFile;

// Where one row's texts lie in rowTexts, as offset and length: group, command, method, path,
// operation id, summary.
struct RowSpans {
    std::uint32_t text[6][2];
};

// The rows, decoded and sorted as builtInOperations describes.
extern const std::size_t rowCount;
extern const RowSpans rowSpans[];
extern const char rowTexts[];

}  // namespace veltrane::manifest::embedded
