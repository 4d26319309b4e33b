#pragma once
// The handlers of the CMS API, one per operation; api_routes.cpp ties them to paths.
#include "answer.hpp"
#include "query.hpp"
#include "router.hpp"
#include "sites.hpp"

namespace veltrane::devserver {

// user_handlers.cpp
Answer login(const Call& call);
Answer currentUser(const Call& call);

// site_handlers.cpp
Answer listSites(const Call& call);
Answer getSite(const Call& call);
Answer listFolders(const Call& call);
// The site named by the {site} segment; a Refusal with 404 when there is none.
const Site& siteOf(const Call& call);

// post_handlers.cpp
Answer listPosts(const Call& call);
Answer getPost(const Call& call);
Answer createPost(const Call& call);
Answer updatePost(const Call& call);
Answer deletePost(const Call& call);

// media_handlers.cpp
Answer listMedia(const Call& call);
Answer getMedia(const Call& call);
Answer uploadMedia(const Call& call);
Answer deleteMedia(const Call& call);
Answer downloadMedia(const Call& call);

// openapi.cpp
Answer openapiDocument(const Call& call);

// A list answer: the page as a JSON array, the count of all matches in X-Total-Count.
Answer pageAnswer(const PageOf& page);

}  // namespace veltrane::devserver
