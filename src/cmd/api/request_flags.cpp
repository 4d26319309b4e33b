/*
 * Registers the flags of a request and binds each to a field of one requestOptions record, so that
 * parsing fills the record directly. The record must stay in place for as long as the flag set is
 * used. Method, path and auth have to be preset before the call, because their current values
 * become the defaults.
 */
#include "cmd/api/request_flags.hpp"

namespace veltrane::api {

void attachRequestFlags(cli::FlagSet& flags, requestOptions& options, PathFlag path) {
    flags.addString("method", 0, &options.Method, options.Method, "HTTP method (GET|POST|PUT|PATCH|DELETE)");
    // Without --path, Path keeps what the caller put there, such as an operation's template.
    if (path == PathFlag::Bound)
        flags.addString("path", 0, &options.Path, options.Path, "Endpoint path, e.g. /auth/currentuser");
    flags.addStringArray("query", 0, &options.QueryPairs, {}, "Query param key=value (repeatable)");
    flags.addStringArray("header", 0, &options.HeaderPairs, {}, "Header key=value (repeatable)");
    flags.addStringArray("form", 0, &options.FormPairs, {}, "Form-urlencoded key=value (repeatable)");
    flags.addStringArray("field", 0, &options.FieldPairs, {}, "Multipart field key=value (repeatable)");
    flags.addStringArray("file", 0, &options.FilePairs, {}, "Multipart file field=path (repeatable)");
    flags.addString("json", 0, &options.JSONBody, "", "Inline JSON payload string");
    flags.addString("json-file", 0, &options.JSONFile, "", "Path to JSON payload file");
    flags.addBool("auth", 0, &options.RequireAuth, options.RequireAuth, "Attach bearer token from active profile");
}

}  // namespace veltrane::api
