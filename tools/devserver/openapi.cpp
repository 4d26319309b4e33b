// The OpenAPI document, built from the route table so that it always lists what is served.
#include <cctype>

#include "handlers.hpp"
#include "state.hpp"

namespace veltrane::devserver {
namespace {

// Keyed by parameter name alone, for path and query alike. A new numeric or boolean parameter has
// to be added here, or it is described as a string.
json schemaOf(const std::string& name) {
    if (name == "page" || name == "size" || name == "folder_id") return {{"type", "integer"}};
    if (name == "include_subfolders") return {{"type", "boolean"}};
    return {{"type", "string"}};
}

json parametersOf(const Route& route, const Operation& operation) {
    json parameters = json::array();
    // For "/{a}/{b}", open is 1 and close is 3, which gives "a"; the search goes on from 2 and
    // finds the next brace at 5. Parameters thus appear in path order.
    for (std::size_t open = route.path.find('{'); open != std::string::npos; open = route.path.find('{', open + 1)) {
        const std::size_t close = route.path.find('}', open);
        const std::string name = route.path.substr(open + 1, close - open - 1);
        // OpenAPI demands required: true for path parameters.
        parameters.push_back({{"name", name}, {"in", "path"}, {"required", true}, {"schema", schemaOf(name)}});
    }
    for (const std::string& name : operation.queryParams) {
        parameters.push_back({{"name", name}, {"in", "query"}, {"required", false}, {"schema", schemaOf(name)}});
    }
    return parameters;
}

// OpenAPI spells the method keys of a path in lower case, so "GET" becomes "get".
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

json operationJson(const Route& route, const Operation& operation) {
    // Nested braces of string-keyed pairs become JSON objects, so the tag list has to ask for an
    // array by name.
    json item = {{"summary", operation.summary},
                 {"operationId", operation.operationId},
                 {"tags", json::array({route.tag})},
                 {"responses", {{std::to_string(operation.status), {{"description", "Successful Response"}}}}}};
    const json parameters = parametersOf(route, operation);
    if (!parameters.empty()) item["parameters"] = parameters;
    // An empty list overrides the document-wide requirement and marks the operation as open
    // without a token; leaving the member out would inherit that requirement.
    if (!operation.needsToken) item["security"] = json::array();
    return item;
}

}  // namespace

Answer openapiDocument(const Call& call) {
    json paths = json::object();
    for (const Route& route : call.state.api) {
        json item = json::object();
        for (const Operation& operation : route.operations)
            item[lower(operation.method)] = operationJson(route, operation);
        // A second route with the same path would replace this entry, so one route has to carry
        // all methods of its path.
        paths[route.path] = item;
    }
    json bearer = {{"type", "oauth2"}};
    // The password flow must have a scopes member, even with no scopes to offer.
    bearer["flows"]["password"] = {{"tokenUrl", "auth/login"}, {"scopes", json::object()}};
    json requirement = json::object();
    // This name must equal the key under securitySchemes below, since the requirement refers to
    // the scheme by it.
    requirement["OAuth2PasswordBearer"] = json::array();
    return jsonAnswer(200, {{"openapi", "3.1.0"},
                            {"info",
                             {{"title", "Veltrane CMS (local dev service)"},
                              {"version", "1.0.0"},
                              {"description", "An in-memory stand-in for the Veltrane CMS API."}}},
                            {"paths", paths},
                            {"components", {{"securitySchemes", {{"OAuth2PasswordBearer", bearer}}}}},
                            {"security", json::array({requirement})}});
}

}  // namespace veltrane::devserver
