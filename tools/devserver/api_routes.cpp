// The paths of the CMS API that the service answers. Literal paths come first: the first
// template that matches wins, and /{site}/... would otherwise take them.
#include "handlers.hpp"
#include "state.hpp"

namespace veltrane::devserver {

// Builds the table that ties each path template to its operations and their handlers. An operation
// gives, in order, the method, a summary, an identifier, the status on success, a flag, the query
// parameter names and the handler. The flag is false here just for sign-in and the OpenAPI
// document, as it is for the control routes, which are answered without a token. The vector keeps
// the order written here, so a new row's position matters as much as its content.
std::vector<Route> apiRoutes() {
    // Query names are listed for the two list operations alone; the others pass an empty list.
    const std::vector<std::string> postQuery = {"page", "size", "search"};
    const std::vector<std::string> mediaQuery = {"page",      "size",  "folder_id", "include_subfolders",
                                                 "file_type", "search"};
    // Methods on the same path share one row: /{site}/media/ holds both GET and POST.
    return {
        {"/auth/login", "auth", {{"POST", "Sign in with a user name and password", "login", 200, false, {}, login}}},
        {"/auth/currentuser", "auth", {{"GET", "Show the signed-in user", "current_user", 200, true, {}, currentUser}}},
        {"/openapi.json", "meta", {{"GET", "This OpenAPI document", "openapi", 200, false, {}, openapiDocument}}},
        {"/sites/", "sites", {{"GET", "List sites", "list_sites", 200, true, {}, listSites}}},
        {"/sites/{site_id}",
         "sites",
         {{"GET", "Get one site by identifier or id", "get_site", 200, true, {}, getSite}}},
        {"/{site}/posts/",
         "posts",
         {{"GET", "List the posts of a site", "list_posts", 200, true, postQuery, listPosts},
          {"POST", "Create a post", "create_post", 201, true, {}, createPost}}},
        {"/{site}/posts/{post_id}",
         "posts",
         {{"GET", "Get one post", "get_post", 200, true, {}, getPost},
          {"PATCH", "Update a post", "update_post", 200, true, {}, updatePost},
          {"DELETE", "Delete a post", "delete_post", 204, true, {}, deletePost}}},
        {"/{site}/media/",
         "media",
         {{"GET", "List the media items of a site", "list_media", 200, true, mediaQuery, listMedia},
          {"POST", "Upload a media file", "upload_media", 201, true, {}, uploadMedia}}},
        {"/{site}/media/{media_id}",
         "media",
         {{"GET", "Get one media item", "get_media", 200, true, {}, getMedia},
          {"DELETE", "Delete a media item", "delete_media", 204, true, {}, deleteMedia}}},
        {"/{site}/media/{media_id}/file",
         "media",
         {{"GET", "Download the file of a media item", "download_media", 200, true, {}, downloadMedia}}},
        {"/{site}/folders/",
         "media",
         {{"GET", "List the media folders of a site", "list_folders", 200, true, {}, listFolders}}},
    };
}

}  // namespace veltrane::devserver
