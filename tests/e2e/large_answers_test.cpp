// Answers whose printed form is far larger than the answer itself: the views write as they go,
// so a deeply nested answer prints in full under a memory limit far below the size of its output.
// And JSON the program reads whole, held in little more memory than its own size.
#include <zlib.h>

#include "service_test_fixture.hpp"

namespace veltrane::testing {
namespace {

using Answer = ScriptedAnswer;

using LargeAnswers = ServiceCommands;

// {"a":{"a": ... {"a":1} ... }} with depth objects.
std::string nested(int depth) {
    std::string body;
    for (int i = 0; i < depth; ++i) body += "{\"a\":";
    return body + "1" + std::string(static_cast<std::size_t>(depth), '}');
}

// The sizes of the indented views of nested(depth), line by line.
std::size_t jsonSize(std::size_t depth) {
    std::size_t size = 2;                                       // {
    for (std::size_t k = 1; k < depth; ++k) size += 2 * k + 7;  // "a": {
    size += 2 * depth + 7;                                      // "a": 1
    for (std::size_t k = 0; k < depth; ++k) size += 2 * k + 2;  // }
    return size;
}

std::size_t yamlSize(std::size_t depth) {
    std::size_t size = 0;
    for (std::size_t k = 0; k + 1 < depth; ++k) size += 4 * k + 3;  // a:
    return size + 4 * (depth - 1) + 5 + 1;                          // a: 1, then the empty line
}

TEST_F(LargeAnswers, DeepAnswersPrintInFullUnderAMemoryLimit) {
#if VELTRANE_SANITIZED_BUILD
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit allows";
#endif
    // 9,990 levels: under the nesting limit, 70 KB of answer, 100 MB of JSON and 200 MB of YAML,
    // against a limit of 96 MiB.
    constexpr int kDepth = 9990;
    constexpr long kLimitKiB = 96L * 1024;  // the program's libraries alone map about 30 MiB
    server.fallback(Answer{200, nested(kDepth)});
    const struct {
        const char* view;
        std::size_t size;
    } cases[] = {
        {"table", 25 + 7 * (kDepth - 1) + 2},  // a, then map[a:map[a:...1]...]
        {"json", jsonSize(kDepth)},
        {"yaml", yamlSize(kDepth)},
    };
    for (const auto& c : cases) {
        const ProcessResult r = runLimited(kLimitKiB, {"sites", "list", "--output", c.view});
        EXPECT_EQ(r.err, "status 0\n") << c.view;
        EXPECT_EQ(r.out, std::to_string(c.size) + "\n") << c.view;
    }
}

// {"<member>":[{},{},...{}]<rest>} of about 32 MiB, with count empty objects: the shape that costs a
// value model the most per byte.
constexpr std::size_t kEmptyObjects = ((std::size_t{32} << 20) - 12) / 3;

std::string emptyObjects(const std::string& member, const std::string& rest) {
    std::string body = "{\"" + member + "\":[";
    body.reserve(body.size() + 3 * kEmptyObjects + rest.size() + 2);
    for (std::size_t i = 0; i < kEmptyObjects; ++i) body += i == 0 ? "{}" : ",{}";
    return body + "]" + rest + "}";
}

// The sign-in answer, the OpenAPI document and a --json-file payload of 32 MiB each, under an
// address-space limit of 160 MiB: a value model of about 35 bytes per byte of JSON needed over
// 1.1 GiB for each of them.
TEST_F(LargeAnswers, ThirtyTwoMiBOfJSONReadUnderAMemoryLimit) {
#if VELTRANE_SANITIZED_BUILD
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit allows";
#endif
    constexpr long kLimitKiB = 160L * 1024;
    const std::string login = emptyObjects("detail", "");
    const std::string openapi = emptyObjects("info", R"(,"paths":{"/a":{"get":{},"post":{},"parameters":[]}})");
    server.script({Answer{401, login}, Answer{200, openapi}, Answer{200, R"({"ok":true})"}});

    // The failure quotes the answer's one-line form, cut after 64 KiB.
    std::string shown = "map[detail:[map[]";
    while (shown.size() < 65536) shown += " map[]";
    const std::size_t shownSize = 12 + 6 * kEmptyObjects - 1 + 2;
    ProcessResult r = runLimited(kLimitKiB, {"auth", "login", "--username", "ada", "--password", "pw"});
    EXPECT_EQ(r.err.rfind("Error: login failed with status 401: " + shown.substr(0, 65536) + " ... (" +
                              std::to_string(shownSize - 65536) + " more bytes)\n",
                          0),
              0u)
        << r.err.substr(0, 200);
    EXPECT_TRUE(r.err.ends_with("status 1\n")) << r.err.substr(r.err.size() - 100);

    r = runLimited(kLimitKiB, {"api", "endpoints"});
    EXPECT_EQ(r.err, "status 0\n");
    EXPECT_EQ(r.out, std::to_string(std::string_view("GET    /a\nPOST   /a\n\nTotal endpoints: 2\n").size()) + "\n");

    const TempDir files;
    const std::string payload = files.path() + "/payload.json";
    writeFile(payload, login);
    r = runLimited(kLimitKiB, {"api", "request", "--method", "POST", "--path", "/x", "--json-file", payload});
    EXPECT_EQ(r.err, "status 0\n");
    const std::vector<RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_TRUE(requests[2].body == login);
}

// 257 MiB of zeros gzipped into about 260 KB: the ceiling counts what the answer decodes to.
TEST_F(LargeAnswers, AGzipBombStopsAtTheCeiling) {
#if VELTRANE_SANITIZED_BUILD
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit allows";
#endif
    constexpr long kLimitKiB = 640L * 1024;
    z_stream z{};
    ASSERT_EQ(deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY), Z_OK);
    std::string bomb(std::size_t{1} << 20, '\0');
    const std::string zeros(std::size_t{1} << 20, '\0');
    z.next_out = reinterpret_cast<Bytef*>(bomb.data());
    z.avail_out = static_cast<uInt>(bomb.size());
    for (int mebibyte = 0; mebibyte < 257; ++mebibyte) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = static_cast<uInt>(zeros.size());
        ASSERT_EQ(deflate(&z, mebibyte == 256 ? Z_FINISH : Z_NO_FLUSH), mebibyte == 256 ? Z_STREAM_END : Z_OK);
    }
    bomb.resize(z.total_out);
    deflateEnd(&z);
    server.fallback(Answer{200, bomb, {{"Content-Encoding", "gzip"}}});
    const ProcessResult r = runLimited(kLimitKiB, {"sites", "list"});
    EXPECT_EQ(r.err.rfind("Error: read response body: the answer is larger than 256 MiB\n", 0), 0u) << r.err;
    EXPECT_TRUE(r.err.ends_with("status 1\n")) << r.err;
}

}  // namespace
}  // namespace veltrane::testing
