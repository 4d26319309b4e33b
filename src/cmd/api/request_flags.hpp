#pragma once
// The flags of a free-form request, bound to its record.
#include "cli/flag.hpp"
#include "cmd/api/request_options.hpp"

namespace veltrane::api {

// --method, --path (only when it is Bound), --query, --header, --form, --field, --file, --json,
// --json-file and --auth, in that order; their defaults are the record's values.
enum class PathFlag { Bound, Left };
void attachRequestFlags(cli::FlagSet& flags, requestOptions& options, PathFlag path);

}  // namespace veltrane::api
