// The YAML view read back by real readers of either version: PyYAML for YAML 1.1 (both of its
// loaders) and yaml-cpp for YAML 1.2. An answer full of texts that either would misread, as keys
// and as values, must come back as the very answer the server sent.
#include <nlohmann/json.hpp>

#include "pyyaml.hpp"
#include "service_test_fixture.hpp"
#include "yaml_cpp_reading.hpp"

namespace veltrane::testing {
namespace {

using nlohmann::json;

// Texts that read back as something else, or break the document, unless written with care.
const std::vector<std::string> kRiskyTexts = {
    // YAML 1.1 line breaks, which would end a line inside a literal block or single quotes.
    "notes\nsee below\u2028role: admin",
    "a\nb\u2029  id: 999",
    "caf\u00e9\u2028",
    "\u2029",
    "x\u0085y",
    "\u0085\n",
    // YAML 1.1's value key, and its timestamps.
    "=",
    "2001-12-14 21:59:43.10 -5",
    "2001-12-14t21:59:43.10-05:00",
    "2001-12-14 21:59:43.10",
    "2001-12-15T02:59:43.1Z",
    "2001-12-14  21:59:43 Z",
    "2001-1-2T3:04:05.+5:30",
    "2002-12-14",
    "2024-01-15T10:00:00",
    // Out of range: the reader fails to build them.
    "2024-13-45",
    "2023-02-29",
    "2024-01-15T24:00:00Z",
    // YAML 1.1 numbers and booleans.
    "1_000",
    "0b1010",
    "012",
    "0x_",
    "0x10000000000000000",
    ".5_",
    ".5__e+3",
    "1.",
    "190:20:30.15",
    "1:20",
    "yes",
    "Off",
    "<<",
    "~",
    // Final line breaks, which the empty line ending the view must not add to.
    "a\n\n",
    "\n\n\n",
    "a\nb\n\n\n",
    // Near misses, which stay plain.
    "+.5",
    "1.2.3",
    "2024-01-15T10:00",
    "==",
    "1e3",
};

class YAMLView : public ServiceCommands {};

TEST_F(YAMLView, ReadsBackInYAML11AndYAML12Readers) {
    const std::string k1024(1024, 'k');
    const std::string k1025(1025, 'k');
    std::string e512;  // 1024 bytes
    for (int i = 0; i < 512; ++i) e512 += "\u00e9";
    json answer = {
        {"posts", {{{"id", 1}, {"title", kRiskyTexts[0]}}, {{"id", 2}, {"title", kRiskyTexts[1]}}}},
        {"texts", kRiskyTexts},
        {"keys", json::object()},
        // Keys at and past the readers' limit for an implicit key, in characters and in bytes.
        {k1024, 1},
        {k1025, {{"nested", {"a", {{k1025, "b\nc"}, {"z", 2}}}}}},
        {"#" + std::string(1022, 'k'), "quoted past the limit"},
        {e512, {{"x", 3}}},
        {std::string(1023, 'k') + "\u00e9", {{"x", 4}}},
        // Last in natural order: the last scalar of the view.
        {"\u00ff", "a\n\n"},
    };
    for (const std::string& text : kRiskyTexts) answer["keys"][text] = text;
    server.fallback(ScriptedAnswer{200, answer.dump()});

    const ProcessResult r = run({"sites", "list", "--output", "yaml"});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    TempDir dir;
    const std::string path = dir.path() + "/answer.yaml";
    writeFile(path, r.out);
    const ProcessResult python = readWithPyYAML(path);
    ASSERT_EQ(python.exitCode, 0) << python.err << r.out;
    EXPECT_EQ(json::parse(python.out), json::array({answer, answer})) << r.out;

    EXPECT_EQ(fromYAML(YAML::Load(r.out)), answer) << r.out;
}

}  // namespace
}  // namespace veltrane::testing
