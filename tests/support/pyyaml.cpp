/*
 * Hands a short Python script to the system interpreter, which loads one YAML file with two
 * loaders and prints both values as JSON.
 */
#include "pyyaml.hpp"

namespace veltrane::testing {
namespace {

// Both loaders and json.dumps finish before print writes, so a failure in either leaves standard
// output empty.
constexpr const char* kReader = R"(import json, sys, yaml

def checked(value):
    if isinstance(value, dict):
        for key in value:
            if not isinstance(key, str):
                raise TypeError("key %r is not a text" % (key,))
        return {key: checked(item) for key, item in value.items()}
    if isinstance(value, list):
        return [checked(item) for item in value]
    return value

with open(sys.argv[1], "rb") as f:  # bytes: the loaders see the line breaks as written
    text = f.read()
values = [checked(yaml.load(text, Loader=loader)) for loader in (yaml.SafeLoader, yaml.CSafeLoader)]
print(json.dumps(values, allow_nan=False))
)";

}  // namespace

// After -c the path arrives as sys.argv[1], so it needs no quoting.
ProcessResult readWithPyYAML(const std::string& path) { return runProgram("/usr/bin/python3", {"-c", kReader, path}); }

}  // namespace veltrane::testing
