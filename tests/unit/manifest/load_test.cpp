// The operations manifest carried inside the program, as it is loaded: its header, its groups and
// its rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "manifest/manifest.hpp"
#include "manifest_rows.hpp"

namespace veltrane::manifest {
namespace {

using testing::fieldsOf;

// The command name a row should carry, given the names its group has already handed out.
std::string deriveCommand(const operationDefinition& op, std::set<std::string>& taken) {
    std::string slug;
    std::size_t start = 0;
    while (start <= op.Path.size()) {
        // Past the last slash find returns npos, which min cuts to the path's size; start then
        // becomes size + 1 and the loop ends.
        const std::size_t end = std::min(op.Path.find('/', start), op.Path.size());
        std::string segment = op.Path.substr(start, end - start);
        // Has to come before the continue below, or an empty segment would be read again without
        // end.
        start = end + 1;
        // Leading, trailing and doubled slashes leave no trace in the slug, so "/api/agents" and
        // "/api/agents/" both give "api-agents".
        if (segment.empty()) continue;
        if (segment.front() == '{' && segment.back() == '}') {
            segment = "by-" + segment.substr(1, segment.size() - 2);
            // Underscores change only inside a braced parameter; a plain segment keeps its own.
            std::replace(segment.begin(), segment.end(), '_', '-');
        }
        slug += (slug.empty() ? "" : "-") + segment;
    }
    // The path "/" has no segments at all, and its row becomes "get-root".
    if (slug.empty()) slug = "root";
    // Drops the group's name from the front: in "admin-content-types" the slug
    // "admin-content-types-distribute" loses 20 characters and leaves "distribute". The hyphen in
    // the test keeps a slug equal to its group whole, so "/sites/" in "sites" still gives
    // "get-sites".
    if (slug.starts_with(op.Group + "-")) slug.erase(0, op.Group.size() + 1);
    std::string method = op.Method;
    // The parameter is an unsigned char because std::tolower is undefined for a negative char
    // value.
    std::transform(method.begin(), method.end(), method.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string name = method + "-" + slug;
    if (taken.contains(name)) name += "-2";
    taken.insert(name);
    return name;
}

TEST(ManifestShipped, HeaderAndGroups) {
    const operationsManifest manifest = loadOperationsManifest();
    EXPECT_EQ(manifest.GeneratedFrom, "http://localhost:8000/openapi.json");
    // The decoder does not tie the stated count to the rows, so the two are checked separately
    // against the same number.
    EXPECT_EQ(manifest.OperationCount, 234);
    EXPECT_EQ(manifest.Operations.size(), 234u);

    // Comparing whole maps reports a new or vanished group as well as a changed count.
    std::map<std::string, int> counts;
    for (const auto& op : manifest.Operations) ++counts[op.Group];
    const std::map<std::string, int> expected = {
        {"admin-content-types", 1},
        {"admin-fraud-detection", 4},
        {"admin-monitoring", 7},
        {"agents", 17},
        {"authentication", 13},
        {"cache-management", 3},
        {"contact", 2},
        {"content-elements-admin", 6},
        {"content-types", 8},
        {"global-cost-settings", 16},
        {"health", 4},
        {"media", 20},
        {"media-folders", 7},
        {"pages-admin", 13},
        {"payments", 4},
        {"payments-webhooks", 1},
        {"posts", 9},
        {"public-content", 10},
        {"root", 1},
        {"search", 7},
        {"seo", 2},
        {"service-accounts", 5},
        {"site-statistics", 6},
        {"sites", 6},
        {"subscription", 7},
        {"system-prompts", 4},
        {"tenant-management", 12},
        {"transactions", 11},
        {"transferprompts", 4},
        {"translations", 12},
        {"user-site-associations", 5},
        {"users", 6},
        {"website-generation", 1},
    };
    EXPECT_EQ(counts, expected);
    // These words name the program's own commands, which a group would hide.
    for (const char* reserved : {"request", "endpoints", "groups"}) EXPECT_FALSE(counts.contains(reserved)) << reserved;
}

TEST(ManifestShipped, RowsCompleteAndCommandsUnique) {
    // One set serves the whole manifest, so a command may not recur even in a different group.
    std::set<std::string> commands;
    for (const auto& op : loadOperationsManifest().Operations) {
        EXPECT_TRUE(commands.insert(op.Command).second) << "duplicate " << op.Command;
        // Copies of the fields, in the order group, command, method, path, id, summary.
        const auto [group, command, method, path, id, summary] = fieldsOf(op);
        for (const std::string* field : {&group, &command, &method, &path, &id, &summary}) {
            EXPECT_FALSE(field->empty()) << op.Group << " " << op.Command << " " << op.Path;
        }
    }
}

TEST(ManifestShipped, CommandNamesFollowFromMethodAndPath) {
    std::map<std::string, std::vector<operationDefinition>> groups;
    // Rows are gathered by group first because a clash of names is settled within a group.
    for (const auto& op : loadOperationsManifest().Operations) groups[op.Group].push_back(op);
    for (auto& [group, rows] : groups) {
        // "/x" before "/x/", so the one without the slash gets the plain name.
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            return std::tie(a.Method, a.Path) < std::tie(b.Method, b.Path);
        });
        // Starts empty for each group. In "agents" the sorted "/api/agents" takes
        // "get-api-agents", and "/api/agents/" then finds it taken and gets "get-api-agents-2".
        std::set<std::string> taken;
        for (const auto& op : rows) EXPECT_EQ(op.Command, deriveCommand(op, taken)) << op.Method << " " << op.Path;
    }
}

TEST(ManifestShipped, KnownRows) {
    const std::vector<operationDefinition> expected = {
        {"admin-content-types", "post-distribute", "POST", "/admin/content-types/distribute",
         "distribute_content_type_admin_content_types_distribute_post", "Distribute Content Type"},
        {"admin-fraud-detection", "post-admin-fraud-block-tenant-by-tenant-id", "POST",
         "/admin/fraud/block-tenant/{tenant_id}", "block_abusive_tenant_admin_fraud_block_tenant__tenant_id__post",
         "Block Abusive Tenant"},
        {"agents", "get-api-agents", "GET", "/api/agents", "list_agents_api_agents_get", "List Agents"},
        {"agents", "get-api-agents-2", "GET", "/api/agents/", "list_agents_api_agents__get", "List Agents"},
        {"health", "get-health", "GET", "/health", "health_check_health_get", "Health Check"},
        {"posts", "get-by-site-identifier-posts-by-post-id", "GET", "/{site_identifier}/posts/{post_id}",
         "get_post__site_identifier__posts__post_id__get", "Get Post"},
        {"root", "get-root", "GET", "/", "root__get", "Root"},
        {"search", "get-admin-health", "GET", "/search/admin/health", "elasticsearch_health_search_admin_health_get",
         "Elasticsearch Health"},
        {"sites", "get-sites", "GET", "/sites/", "get_sites_sites__get", "Get Sites"},
    };
    const auto rows = loadOperationsManifest().Operations;
    for (const auto& want : expected) {
        // The command alone is enough to find a row, given that commands are unique across groups.
        const auto found =
            std::find_if(rows.begin(), rows.end(), [&](const auto& op) { return op.Command == want.Command; });
        // Ends the test before the end iterator could be dereferenced below.
        ASSERT_NE(found, rows.end()) << want.Command;
        EXPECT_EQ(fieldsOf(*found), fieldsOf(want)) << want.Command;
    }
}

}  // namespace
}  // namespace veltrane::manifest
