#pragma once
// A free-form request as the command line gives it (api request and the commands made from the
// operations manifest), and the steps that turn its key=value items into parts of the request.
#include <map>
#include <string>
#include <vector>

namespace veltrane::api {

struct requestOptions {
    std::string Method;                    // as typed; trimmed and upper-cased when sent
    std::string Path;                      // a path, or a template with {placeholders}
    std::vector<std::string> PathParams;   // key=value, for the placeholders
    std::vector<std::string> QueryPairs;   // key=value
    std::vector<std::string> HeaderPairs;  // key=value
    std::vector<std::string> FormPairs;    // key=value, a form-urlencoded body
    std::vector<std::string> FieldPairs;   // key=value, text parts of a multipart body
    std::vector<std::string> FilePairs;    // field=path, file parts of a multipart body
    std::string JSONBody;                  // inline JSON
    std::string JSONFile;                  // a file holding the JSON body
    bool RequireAuth = false;              // send the profile's token
    bool operator==(const requestOptions&) const = default;
};

using KeyValues = std::map<std::string, std::string>;

// Splits each item at its first "=" and trims white space around both halves; items without
// "=" or with an empty key are dropped, and a later key replaces an earlier one.
KeyValues parseKeyValuePairs(const std::vector<std::string>& items);

// Puts the --path-param values into the template's placeholders, unescaped. Throws
// "missing --path-param for {name}" for the leftmost placeholder left unfilled.
std::string applyPathParams(const std::string& path, const std::vector<std::string>& items);

// The base URL without trailing "/"s, the path (given a leading "/"), and the query: the path's
// own, with each --query key set to its one value, re-encoded in byte order of the keys. Escapes
// in the path are kept as written; bytes a path cannot hold are escaped. Throws
// "build request url: %w" when no URL can be made of them.
std::string buildRequestURL(const std::string& baseURL, const std::string& path,
                            const std::vector<std::string>& queryItems);

}  // namespace veltrane::api
