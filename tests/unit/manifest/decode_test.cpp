// How the JSON of the operations manifest is decoded.
#include <gtest/gtest.h>

#include "core/error.hpp"
#include "error_of.hpp"
#include "manifest/manifest.hpp"
#include "manifest_rows.hpp"

namespace veltrane::manifest {
namespace {

using testing::errorOf;
using testing::fieldsOf;

// Member names match in any case, unknown members are skipped, and null leaves a field empty or
// zero. A null entry in the list still makes a row: the last case yields two rows, the first with
// all fields empty.
TEST(ManifestDecode, Lenient) {
    const struct {
        std::string json;
        std::string generatedFrom;
        // The count is taken as written and not derived from the rows: 5 beside a single row stays
        // 5, and a row without a count gives 0.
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
        // A differing size has to end the test here, because the loop below indexes the decoded
        // rows by positions taken from the expected ones.
        ASSERT_EQ(got.Operations.size(), c.rows.size()) << c.json;
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(fieldsOf(got.Operations[i]), fieldsOf(c.rows[i])) << c.json;
    }
}

TEST(ManifestDecode, WrongTypesFail) {
    const struct {
        std::string json;
        // Only the start is compared, up to the JSON type that was found. It is empty for the two
        // syntax errors, which leaves their wording open.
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
        // Any message starts with an empty messageStart, so for the syntax errors this check alone
        // shows that decoding failed.
        EXPECT_NE(message, "(no error)") << c.json;
        EXPECT_TRUE(message.starts_with(c.messageStart)) << c.json << " -> " << message;
    }
}

}  // namespace
}  // namespace veltrane::manifest
