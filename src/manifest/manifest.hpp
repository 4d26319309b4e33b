#pragma once
// The operations manifest: every operation of the service's API (its group, command name,
// method, path template, operation id and summary), carried inside the program as the file
// "openapi/operations.json".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::manifest {

struct operationDefinition {
    std::string Group;
    std::string Command;
    std::string Method;
    std::string Path;
    std::string OperationID;
    std::string Summary;
};

struct operationsManifest {
    std::string GeneratedFrom;
    std::int64_t OperationCount = 0;  // as the generator stated it; never checked against the rows
    std::vector<operationDefinition> Operations;
};

// Reads and decodes the embedded file afresh on every call. Nothing is validated beyond the
// JSON types. Throws "read embedded operations manifest: %w" or "parse operations manifest: %w".
operationsManifest loadOperationsManifest();

// The decoding alone: keys that match no field (compared ignoring ASCII case) are ignored,
// absent keys and null leave empty values. Throws Error with the decoder's message.
operationsManifest decodeOperationsManifest(std::string_view json);

// The bytes of a file of the tree compiled into the program ("openapi/operations.json").
// Throws "open <name>: file does not exist" for any other name.
std::string_view readEmbeddedFile(std::string_view name);

// A row of the embedded manifest, as decodeOperationsManifest reads it, decoded when the program
// was built.
struct BuiltInOperation {
    std::string_view group;
    std::string_view command;
    std::string_view method;
    std::string_view path;
    std::string_view operationID;
    std::string_view summary;
};

// The embedded manifest's rows by group and then by command, both in ascending byte order (rows
// of equal group and command keep the manifest's order), so that the command tree is built
// without decoding JSON: how many there are, and the one at index (below that count). Each row
// is made when asked for, so the tree makes only those it reaches. The texts are static.
std::size_t builtInOperationCount();
BuiltInOperation builtInOperation(std::size_t index);

}  // namespace veltrane::manifest
