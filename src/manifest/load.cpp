/*
 * Joins the embedded file's reader to the JSON decoder, giving an Error from either step its own
 * prefix so that the message tells which one failed.
 */
#include "core/error.hpp"
#include "manifest/manifest.hpp"

namespace veltrane::manifest {

operationsManifest loadOperationsManifest() {
    std::string_view text;
    try {
        text = readEmbeddedFile("openapi/operations.json");
    } catch (const Error& e) {
        throw Error::wrap("read embedded operations manifest", e);
    }
    try {
        return decodeOperationsManifest(text);
    } catch (const Error& e) {
        throw Error::wrap("parse operations manifest", e);
    }
}

}  // namespace veltrane::manifest
