/*
 * Holds the fixed list of demo sites and renders a site as JSON; lookups scan the list.
 */
#include "sites.hpp"

namespace veltrane::devserver {

nlohmann::json siteJson(const Site& site) {
    return {
        {"id", site.id},     {"identifier", site.identifier}, {"name", site.name},           {"domain", site.domain},
        {"is_active", true}, {"created_at", site.createdAt},  {"updated_at", site.createdAt}};
}

Sites::Sites(const std::string& createdAt) {
    sites_.push_back({1, "blog", "Demo Blog", "blog.example.test", createdAt});
    sites_.push_back({2, "docs", "Documentation", "docs.example.test", createdAt});
}

const Site* Sites::find(std::string_view key) const {
    for (const Site& site : sites_) {
        // Ids are compared as text, so "1" finds the first site but "01" finds nothing, and a key
        // that is no number needs no special case.
        if (site.identifier == key || std::to_string(site.id) == key) return &site;
    }
    return nullptr;
}

}  // namespace veltrane::devserver
