// The operations manifest carried inside the program, and how its JSON is decoded.
#include "manifest/manifest.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <tuple>

#include "core/error.hpp"
#include "error_of.hpp"

namespace veltrane::manifest {
namespace {

using testing::errorOf;

// The tuple holds references into op, so op must outlive it. It lets two rows be compared field by
// field in one expectation.
auto fieldsOf(const operationDefinition& op) {
    return std::tie(op.Group, op.Command, op.Method, op.Path, op.OperationID, op.Summary);
}

// The command name a row should carry, given the names its group has already handed out.
std::string deriveCommand(const operationDefinition& op, std::set<std::string>& taken) {
    // For /admin/fraud/block-tenant/{tenant_id} the segments join to
    // admin-fraud-block-tenant-by-tenant-id, and POST makes it
    // post-admin-fraud-block-tenant-by-tenant-id.
    std::string slug;
    std::size_t start = 0;
    while (start <= op.Path.size()) {
        // After the last slash find() returns npos, which min turns into the path's length; start
        // then becomes size() + 1 and ends the loop.
        const std::size_t end = std::min(op.Path.find('/', start), op.Path.size());
        std::string segment = op.Path.substr(start, end - start);
        start = end + 1;
        // Leading and trailing slashes give empty segments, so /api/agents and /api/agents/ share
        // a slug. start has already moved on, so skipping cannot stall the loop.
        if (segment.empty()) continue;
        if (segment.front() == '{' && segment.back() == '}') {
            segment = "by-" + segment.substr(1, segment.size() - 2);
            std::replace(segment.begin(), segment.end(), '_', '-');
        }
        slug += (slug.empty() ? "" : "-") + segment;
    }
    // The path "/" has no segments at all and would otherwise yield a name ending in a bare dash.
    if (slug.empty()) slug = "root";
    // The group is cut only together with its dash: in group search, search-admin-health becomes
    // admin-health, while in group sites the slug sites stays whole and gives get-sites.
    if (slug.starts_with(op.Group + "-")) slug.erase(0, op.Group.size() + 1);
    std::string method = op.Method;
    // The unsigned char parameter matters, as std::tolower is undefined for negative values other
    // than EOF.
    std::transform(method.begin(), method.end(), method.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string name = method + "-" + slug;
    // The result depends on the rows seen before: /api/agents takes get-api-agents, so
    // /api/agents/ after it becomes get-api-agents-2.
    if (taken.contains(name)) name += "-2";
    taken.insert(name);
    return name;
}

TEST(ManifestShipped, HeaderAndGroups) {
    const operationsManifest manifest = loadOperationsManifest();
    EXPECT_EQ(manifest.GeneratedFrom, "http://localhost:8000/openapi.json");
    // The count is a member of the JSON and is not computed from the rows, so the number and the
    // size of the list are checked separately.
    EXPECT_EQ(manifest.OperationCount, 234);
    EXPECT_EQ(manifest.Operations.size(), 234u);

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
    // Comparing whole maps makes a new or vanished group fail as well as a changed count. The
    // expected counts add up to 234, so this table and the totals have to change together.
    EXPECT_EQ(counts, expected);
    // These words name the program's own commands, which a group would hide.
    for (const char* reserved : {"request", "endpoints", "groups"}) EXPECT_FALSE(counts.contains(reserved)) << reserved;
}

TEST(ManifestShipped, RowsCompleteAndCommandsUnique) {
    // One set spans the whole manifest, so a command may not repeat even in another group.
    // KnownRows depends on that when it finds rows by command alone.
    std::set<std::string> commands;
    for (const auto& op : loadOperationsManifest().Operations) {
        EXPECT_TRUE(commands.insert(op.Command).second) << "duplicate " << op.Command;
        // The bindings refer to op's own strings, so the addresses taken in the loop point into
        // the row and nothing is copied.
        const auto [group, command, method, path, id, summary] = fieldsOf(op);
        for (const std::string* field : {&group, &command, &method, &path, &id, &summary}) {
            EXPECT_FALSE(field->empty()) << op.Group << " " << op.Command << " " << op.Path;
        }
    }
}

TEST(ManifestShipped, CommandNamesFollowFromMethodAndPath) {
    // Rows are copied into their groups because each group is sorted before its names are derived.
    std::map<std::string, std::vector<operationDefinition>> groups;
    for (const auto& op : loadOperationsManifest().Operations) groups[op.Group].push_back(op);
    for (auto& [group, rows] : groups) {
        // "/x" before "/x/", so the one without the slash gets the plain name.
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            return std::tie(a.Method, a.Path) < std::tie(b.Method, b.Path);
        });
        // A new set for each group, since suffixes are handed out within a group; deriveCommand
        // has to see the rows in sorted order to give "-2" to the right one.
        std::set<std::string> taken;
        for (const auto& op : rows) EXPECT_EQ(op.Command, deriveCommand(op, taken)) << op.Method << " " << op.Path;
    }
}

TEST(ManifestShipped, KnownRows) {
    // Between them these rows cover the naming cases: a group prefix cut off (post-distribute), a
    // group that is no prefix of the path, a path parameter, a trailing slash that clashes, one
    // that does not, and the root path.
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
    // Held in a variable because found and rows.end() must be iterators into the same vector that
    // is still alive.
    const auto rows = loadOperationsManifest().Operations;
    for (const auto& want : expected) {
        const auto found =
            std::find_if(rows.begin(), rows.end(), [&](const auto& op) { return op.Command == want.Command; });
        ASSERT_NE(found, rows.end()) << want.Command;
        EXPECT_EQ(fieldsOf(*found), fieldsOf(want)) << want.Command;
    }
}

TEST(ManifestShipped, BuiltInRowsAreTheManifestSorted) {
    std::vector<operationDefinition> rows = loadOperationsManifest().Operations;
    // The built-in rows are ordered by group and then command, so the manifest's rows are put in
    // that order before both are walked by index.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return std::tie(a.Group, a.Command) < std::tie(b.Group, b.Command);
    });
    // Stops the test on a mismatch, so the loop never asks for a built-in row beyond the count.
    ASSERT_EQ(builtInOperationCount(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const BuiltInOperation b = builtInOperation(i);
        // Copied into an operationDefinition so that fieldsOf applies to both sides; got outlives
        // the references taken from it.
        const operationDefinition got{std::string(b.group), std::string(b.command),     std::string(b.method),
                                      std::string(b.path),  std::string(b.operationID), std::string(b.summary)};
        EXPECT_EQ(fieldsOf(got), fieldsOf(rows[i])) << i;
    }
}

// Missing and null members keep their empty or zero defaults, unknown members are skipped and
// names match in any letter case. A null row still counts as a row, with all its fields empty.
TEST(ManifestDecode, Lenient) {
    const struct {
        std::string json;
        std::string generatedFrom;
        std::int64_t count;
        std::vector<operationDefinition> rows;
    } cases[] = {
        {R"({"operations": []})", "", 0, {}},
        {"null", "", 0, {}},
        {R"({"extra": {"x": [1]}, "generated_from": "g", "operations": [{"group": "g1", "other": 1}]})",
         "g",
         0,
         {{"g1", "", "", "", "", ""}}},
        {R"({"GENERATED_FROM": "u", "Operation_Count": 3, "OPERATIONS": [{"GROUP": "a", "Command": "c",
            "mEtHoD": "GET", "PATH": "/", "Operation_ID": "o", "SUMMARY": "s"}]})",
         "u",
         3,
         {{"a", "c", "GET", "/", "o", "s"}}},
        {R"({"operation_count": 5, "operations": [{"group": "a"}]})", "", 5, {{"a", "", "", "", "", ""}}},
        {R"({"generated_from": null, "operation_count": null, "operations": [null, {"group": null, "path": "/p"}]})",
         "",
         0,
         {{}, {"", "", "", "/p", "", ""}}},
    };
    for (const auto& c : cases) {
        const operationsManifest got = decodeOperationsManifest(c.json);
        EXPECT_EQ(got.GeneratedFrom, c.generatedFrom) << c.json;
        EXPECT_EQ(got.OperationCount, c.count) << c.json;
        // The loop indexes got by the expected rows, so a shorter result has to end the test here.
        ASSERT_EQ(got.Operations.size(), c.rows.size()) << c.json;
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(fieldsOf(got.Operations[i]), fieldsOf(c.rows[i])) << c.json;
    }
}

TEST(ManifestDecode, WrongTypesFail) {
    const struct {
        std::string json;
        // An empty start matches any message: for text that is not JSON at all, only the failure
        // itself is checked.
        std::string messageStart;
    } cases[] = {
        {"not json", ""},
        {R"({"operations": [})", ""},
        {"[]", "json: cannot unmarshal array"},
        {R"({"operation_count": "x"})", "json: cannot unmarshal string"},
        {R"({"operation_count": 1.5})", "json: cannot unmarshal number"},
        {R"({"operations": {}})", "json: cannot unmarshal object"},
        {R"({"operations": [3]})", "json: cannot unmarshal number"},
        {R"({"operations": [{"group": 7}]})", "json: cannot unmarshal number"},
    };
    for (const auto& c : cases) {
        const std::string message = errorOf([&] { decodeOperationsManifest(c.json); });
        // Needed beside the prefix check, because "(no error)" also starts with the empty string.
        EXPECT_NE(message, "(no error)") << c.json;
        EXPECT_TRUE(message.starts_with(c.messageStart)) << c.json << " -> " << message;
    }
}

TEST(ManifestEmbedded, OnlyTheOperationsFile) {
    EXPECT_EQ(errorOf([] { readEmbeddedFile("openapi/other.json"); }), "open openapi/other.json: file does not exist");
    const std::string_view text = readEmbeddedFile("openapi/operations.json");
    // Must stop the test, as front() on an empty view is undefined.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.front(), '{');
    EXPECT_EQ(decodeOperationsManifest(text).Operations.size(), 234u);
}

}  // namespace
}  // namespace veltrane::manifest
