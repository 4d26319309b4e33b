// Sites and their media folders.
#include "folders.hpp"
#include "handlers.hpp"
#include "state.hpp"

namespace veltrane::devserver {

// Works only on routes whose template has {site}, since pathParam throws for a name that was not
// captured. The reference leads into the constant list in State and stays valid as long as that
// does.
const Site& siteOf(const Call& call) {
    const Site* site = call.state.sites.find(call.pathParam("site"));
    if (site == nullptr) throw Refusal(404, "Site not found");
    return *site;
}

Answer pageAnswer(const PageOf& page) {
    Answer answer = jsonAnswer(200, json(page.items));
    // The total counts the items before paging, so a client can work out the pages: 45 items at
    // size 20 make three.
    answer.headers.emplace_back("X-Total-Count", std::to_string(page.total));
    return answer;
}

Answer listSites(const Call& call) {
    json sites = json::array();
    for (const Site& site : call.state.sites.all()) sites.push_back(siteJson(site));
    return jsonAnswer(200, sites);
}

Answer getSite(const Call& call) {
    const Site* site = call.state.sites.find(call.pathParam("site_id"));
    if (site == nullptr) throw Refusal(404, "Site not found");
    return jsonAnswer(200, siteJson(*site));
}

Answer listFolders(const Call& call) {
    // Called only for its 404 on an unknown site; the list itself does not depend on the site.
    siteOf(call);
    json list = json::array();
    for (const Folder& folder : folders()) list.push_back(folderJson(folder));
    return jsonAnswer(200, list);
}

}  // namespace veltrane::devserver
