/*
 * Builds the body of a request together with its content type. buildPayload picks one kind in a
 * fixed order, multipart, form, JSON, none, and does not look at the kinds it passes over.
 * Malformed key=value items are dropped by parseKeyValuePairs, while a malformed file item stops
 * the build with an error. File and JSON errors are wrapped so that the message names the step
 * that failed.
 */
#include "cmd/api/payload.hpp"

#include "client/multipart.hpp"
#include "client/query.hpp"
#include "core/error.hpp"
#include "core/path.hpp"
#include "core/read_file.hpp"
#include "json/read.hpp"
#include "text/quote.hpp"
#include "text/unicode.hpp"

namespace veltrane::api {
namespace {

void checkJSON(const std::string& bytes, std::string_view context) {
    try {
        // The text is checked but not rewritten, so it is sent with the spacing and key order it
        // was given.
        json::check(bytes);
    } catch (const Error& e) {
        throw Error::wrap(context, e);
    }
}

std::string formBody(const std::vector<std::string>& items) {
    client::Query form;
    for (auto& [key, value] : parseKeyValuePairs(items)) form[key] = {std::move(value)};
    return client::encodeQuery(form);
}

void addFilePart(client::MultipartBody& multipart, const std::string& item) {
    // The split is at the first "=", so a path may hold more of them: "doc = a=b.txt" gives field
    // "doc" and path "a=b.txt".
    const std::size_t eq = item.find('=');
    const std::string_view field =
        eq == std::string::npos ? std::string_view() : text::trimSpace(std::string_view(item).substr(0, eq));
    const std::string path =
        eq == std::string::npos ? std::string() : std::string(text::trimSpace(std::string_view(item).substr(eq + 1)));
    if (field.empty() || path.empty()) throw Error("invalid --file " + text::quote(item) + ", expected field=path");

    // Declared outside the try blocks because opening and adding are caught apart, each with its
    // own message, and the descriptor passes from one to the other.
    UniqueFd file;
    try {
        file = openForReading(path);
    } catch (const Error& e) {
        throw Error::wrap("open upload file " + text::quote(path), e);
    }
    try {
        multipart.addFile(field, baseName(path), std::move(file), path);
    } catch (const Error& e) {
        throw Error::wrap("copy file " + text::quote(path), e);
    }
}

}  // namespace

void requireOneJSONSource(const std::string& inlineJSON, const std::string& file) {
    // An empty string counts as not given, so an empty --json next to --json-file is accepted.
    if (!inlineJSON.empty() && !file.empty()) throw Error("use either --json or --json-file, not both");
}

std::optional<std::string> resolveJSONPayload(const std::string& inlineJSON, const std::string& file) {
    requireOneJSONSource(inlineJSON, file);
    if (!inlineJSON.empty()) {
        checkJSON(inlineJSON, "invalid --json payload");
        return inlineJSON;
    }
    if (file.empty()) return std::nullopt;
    std::string bytes;
    try {
        bytes = readWholeFile(file, json::kMaxTextBytes);
    } catch (const Error& e) {
        throw Error::wrap("read json file", e);
    }
    checkJSON(bytes, "invalid json file payload");
    return bytes;
}

Payload buildMultipartPayload(const std::vector<std::string>& fileItems, const std::vector<std::string>& fieldItems) {
    client::MultipartBody multipart;
    for (const auto& [name, value] : parseKeyValuePairs(fieldItems)) multipart.addField(name, value);
    for (const std::string& item : fileItems) addFilePart(multipart, item);
    // Taken before finish(): the braces below are evaluated left to right, so a contentType() call
    // written there would come after it.
    const std::string contentType = multipart.contentType();
    return Payload{multipart.finish(), contentType};
}

Payload buildPayload(const requestOptions& options) {
    // One item is enough, even a malformed one: --field x alone selects multipart, and the dropped
    // item leaves a body without parts.
    if (!options.FilePairs.empty() || !options.FieldPairs.empty()) {
        return buildMultipartPayload(options.FilePairs, options.FieldPairs);
    }
    if (!options.FormPairs.empty()) return Payload{formBody(options.FormPairs), "application/x-www-form-urlencoded"};
    if (!options.JSONBody.empty() || !options.JSONFile.empty()) {
        // One of the two sources is non-empty here, so the call returns a value or throws.
        return Payload{resolveJSONPayload(options.JSONBody, options.JSONFile), "application/json"};
    }
    return Payload{};
}

}  // namespace veltrane::api
