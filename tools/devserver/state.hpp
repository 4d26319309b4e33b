#pragma once
// Everything the service keeps while it runs, shared by all request threads; each part guards
// itself.
#include <cstddef>
#include <string>
#include <vector>

#include "clock.hpp"
#include "faults.hpp"
#include "media_store.hpp"
#include "pause.hpp"
#include "post_store.hpp"
#include "request_log.hpp"
#include "router.hpp"
#include "sites.hpp"
#include "tokens.hpp"

namespace veltrane::devserver {

struct Credentials {
    std::string username;
    std::string password;
};

// The routes of the CMS API (api_routes.cpp) and of the test switches (control_routes.cpp).
std::vector<Route> apiRoutes();
std::vector<Route> controlRoutes();

inline constexpr std::size_t kPostLimitBytes = 256u << 20;

struct State {
    State(Credentials signIn, std::size_t mediaLimitBytes)
        : credentials(std::move(signIn)),
          startedAt(timestamp()),
          sites(startedAt),
          posts(startedAt, kPostLimitBytes),
          media(mediaLimitBytes),
          api(apiRoutes()),
          control(controlRoutes()) {}

    const Credentials credentials;
    const std::string startedAt;
    const Sites sites;
    PostStore posts;
    MediaStore media;
    TokenSet tokens;
    FaultQueue faults;
    RequestLog requests;
    Pause pause;
    const std::vector<Route> api;
    const std::vector<Route> control;
};

}  // namespace veltrane::devserver
