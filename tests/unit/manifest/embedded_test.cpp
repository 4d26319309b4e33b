// What the program carries of the manifest: the one embedded file, and the rows decoded when the
// program was built.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "error_of.hpp"
#include "manifest/manifest.hpp"
#include "manifest_rows.hpp"

namespace veltrane::manifest {
namespace {

using testing::errorOf;
using testing::fieldsOf;

// The built-in table is ordered by group and then command, so the loaded rows are sorted by the
// same pair before the two are compared position by position.
TEST(ManifestShipped, BuiltInRowsAreTheManifestSorted) {
    std::vector<operationDefinition> rows = loadOperationsManifest().Operations;
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return std::tie(a.Group, a.Command) < std::tie(b.Group, b.Command);
    });
    // Must hold before the loop, which uses the loaded row count to index the built-in table.
    ASSERT_EQ(builtInOperationCount(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const BuiltInOperation b = builtInOperation(i);
        // The fields are copied into an operationDefinition so that fieldsOf can compare both
        // sides in the same form.
        const operationDefinition got{std::string(b.group), std::string(b.command),     std::string(b.method),
                                      std::string(b.path),  std::string(b.operationID), std::string(b.summary)};
        EXPECT_EQ(fieldsOf(got), fieldsOf(rows[i])) << i;
    }
}

TEST(ManifestEmbedded, OnlyTheOperationsFile) {
    EXPECT_EQ(errorOf([] { readEmbeddedFile("openapi/other.json"); }), "open openapi/other.json: file does not exist");
    const std::string_view text = readEmbeddedFile("openapi/operations.json");
    // Stops the test on an empty text, on which front() would be undefined.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.front(), '{');
    EXPECT_EQ(decodeOperationsManifest(text).Operations.size(), 234u);
}

}  // namespace
}  // namespace veltrane::manifest
