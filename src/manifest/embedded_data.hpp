#pragma once
// What tools/embed_manifest writes into the program at build time from openapi/operations.json.
#include <span>
#include <string_view>

#include "manifest/manifest.hpp"

namespace veltrane::manifest::embedded {

// The file's bytes.
extern const std::string_view operationsFile;
// Its rows, decoded and sorted as builtInOperations describes.
extern const std::span<const BuiltInOperation> operations;

}  // namespace veltrane::manifest::embedded
