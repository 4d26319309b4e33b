#pragma once
// The sites of the service: seeded at start and never changed, so they need no lock.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace veltrane::devserver {

struct Site {
    std::int64_t id = 0;
    std::string identifier;
    std::string name;
    std::string domain;
    std::string createdAt;
};

nlohmann::json siteJson(const Site& site);

class Sites {
public:
    // Seeds "blog" (id 1) and "docs" (id 2), created at createdAt.
    explicit Sites(const std::string& createdAt);

    const std::vector<Site>& all() const { return sites_; }
    // By identifier, or by numeric id; nullptr when there is none.
    const Site* find(std::string_view key) const;

private:
    std::vector<Site> sites_;
};

}  // namespace veltrane::devserver
