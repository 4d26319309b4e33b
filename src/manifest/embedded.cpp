#include "core/error.hpp"
#include "manifest/embedded_data.hpp"
#include "manifest/manifest.hpp"

namespace veltrane::manifest {

std::string_view readEmbeddedFile(std::string_view name) {
    if (name == "openapi/operations.json") return embedded::operationsFile;
    throw Error("open " + std::string(name) + ": file does not exist");
}

std::span<const BuiltInOperation> builtInOperations() { return embedded::operations; }

}  // namespace veltrane::manifest
