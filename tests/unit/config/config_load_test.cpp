// Reading the configuration file: the default written on the first load, the reading rules, and
// the files that fail, which are never rewritten.
#include "config/config.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "config_file.hpp"
#include "core/error.hpp"
#include "error_of.hpp"
#include "process.hpp"

namespace veltrane::config {
namespace {

using testing::ConfigFile;
using testing::readFile;
using testing::writeFile;

// Compared byte for byte, so the four-space indent and the order of the keys count.
const std::string kDefaultFile =
    "current_profile: dev\n"
    "profiles:\n"
    "    dev:\n"
    "        base_url: http://localhost:8000\n";

using testing::errorOf;

TEST_F(ConfigFile, FirstLoadWritesTheDefault) {
    // With no umask the mode bits seen below are exactly those asked for. Under a common umask of
    // 022, a directory requested as 0777 would also show up as 0755 and pass.
    const mode_t old = umask(0);
    const Config config = Load(path);
    umask(old);
    EXPECT_EQ(config.CurrentProfile, "dev");
    ASSERT_EQ(config.Profiles.size(), 1u);
    EXPECT_EQ(config.Profiles.at("dev").BaseURL, "http://localhost:8000");
    EXPECT_EQ(readFile(path), kDefaultFile);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions together with setuid, setgid and
    // sticky.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    ASSERT_EQ(stat(dir.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u);
}

// Each file decodes on top of the default; the result is shown as current|name=url,...
TEST_F(ConfigFile, ReadingRules) {
    // Null and empty differ: "profiles: null" clears the map, "profiles: {}" keeps the default
    // dev. For one profile, a null entry leaves dev as it was, but a mapping replaces it whole, so
    // "other: 1" alone ends with a blank URL. An empty current_profile falls back to dev. Scalars
    // keep their spelling, so 0x1F stays 0x1F, and only the first YAML document is read.
    const struct {
        std::string file;
        std::string expected;
    } cases[] = {
        {"", "dev|dev=http://localhost:8000"},
        {"# only a comment\n", "dev|dev=http://localhost:8000"},
        {"~\n", "dev|dev=http://localhost:8000"},
        {"current_profile: prod\n", "prod|dev=http://localhost:8000"},
        {"profiles:\n    prod:\n        base_url: http://p/\n", "dev|dev=http://localhost:8000,prod=http://p/"},
        {"profiles: null\n", "dev|"},
        {"profiles: {}\n", "dev|dev=http://localhost:8000"},
        {"profiles:\n    dev:\n    x:\n", "dev|dev=http://localhost:8000,x="},
        {"profiles:\n    dev:\n        other: 1\n", "dev|dev="},
        {"profiles:\n    dev:\n        base_url:\n", "dev|dev="},
        {"current_profile: \"\"\n", "dev|dev=http://localhost:8000"},
        {"current_profile:\n", "dev|dev=http://localhost:8000"},
        {"current_profile: null\n", "dev|dev=http://localhost:8000"},
        {"current_profile: 12\n", "12|dev=http://localhost:8000"},
        {"current_profile: 0x1F\n", "0x1F|dev=http://localhost:8000"},
        {"current_profile: true\n", "true|dev=http://localhost:8000"},
        {"current_profile: 'it''s'\n", "it's|dev=http://localhost:8000"},
        {"current_profile: !!binary aGk=\n", "hi|dev=http://localhost:8000"},
        {"current_profile: !!binary |\n    aG\n    k=\n", "hi|dev=http://localhost:8000"},
        // Keys compare as they decode: a name that is another name's base64 is a name of its own.
        {"profiles:\n    !!binary 0SAgcHJPZA==:\n        base_url: http://b\n"
         "    0SAgcHJPZA==:\n        base_url: http://a\n",
         "dev|0SAgcHJPZA===http://a,dev=http://localhost:8000,\xd1  prOd=http://b"},
        {"unknown: [1, 2]\ncurrent_profile: a\n", "a|dev=http://localhost:8000"},
        {"x: &u http://u\nprofiles:\n    p:\n        base_url: *u\n", "dev|dev=http://localhost:8000,p=http://u"},
        {"current_profile: a\n---\ncurrent_profile: b\n", "a|dev=http://localhost:8000"},
    };
    for (const auto& c : cases) {
        writeConfig(c.file);
        // Holds either the rendered configuration or the error text, so a row that fails to load
        // shows its message in the mismatch.
        std::string got;
        try {
            const Config config = Load(path);
            got = config.CurrentProfile + "|";
            bool first = true;
            // The expected strings rely on the map's byte order: "0SAg..." comes before "dev", and
            // a name starting with \xd1 comes last.
            for (const auto& [name, profile] : config.Profiles) {
                got += (first ? "" : ",") + name + "=" + profile.BaseURL;
                first = false;
            }
        } catch (const Error& e) {
            got = e.message();
        }
        EXPECT_EQ(got, c.expected) << c.file;
        EXPECT_EQ(readFile(path), c.file);  // reading never rewrites an existing file
    }
}

TEST_F(ConfigFile, ShapeErrors) {
    const struct {
        std::string file;
        std::string expected;
    } cases[] = {
        {"profiles: [a, b]\n", "line 1: cannot unmarshal !!seq into map of profiles"},
        {"profiles: 5\n", "line 1: cannot unmarshal !!str `5` into map of profiles"},
        {"current_profile: [a]\n", "line 1: cannot unmarshal !!seq into string"},
        {"current_profile: {a: 1}\nprofiles:\n    p: text\n",
         "line 1: cannot unmarshal !!map into string\n  line 3: cannot unmarshal !!str `text` into profile"},
        {"- a\n- b\n", "line 1: cannot unmarshal !!seq into config"},
        {"just some words\n", "line 1: cannot unmarshal !!str `just so...` into config"},
        {"current_profile: a\ncurrent_profile: b\n",
         "line 2: mapping key \"current_profile\" already defined at line 1"},
        {"current_profile: a\n!!binary Y3VycmVudF9wcm9maWxl: b\n",
         "line 2: mapping key \"current_profile\" already defined at line 1"},
        {"profiles:\n    !!binary aGk=:\n    !!binary \"aG\\nk=\":\n",
         "line 3: mapping key \"hi\" already defined at line 2"},
        {"profiles:\n    \"\\N\":\n    \"\\u0085\":\n", "line 3: mapping key \"\\u0085\" already defined at line 2"},
        {"x: &a [1, 2]\nprofiles:\n    p: *a\n", "line 1: cannot unmarshal !!seq into profile"},  // where the anchor is
        {"current_profile: !!binary '%%%'\n", "line 1: !!binary value contains invalid base64 data"},
        // Bytes above 0x7F once crashed the reader.
        {"current_profile: !!binary aGk\xff\n", "line 1: !!binary value contains invalid base64 data"},
        {"profiles:\n    p:\n        base_url: !!binary \"aG\xc3\xa9k=\"\n",
         "line 3: !!binary value contains invalid base64 data"},
    };
    for (const auto& c : cases) {
        writeConfig(c.file);
        // The two spaces after the newline belong to the format; rows with a second error repeat
        // them inside their expected text.
        EXPECT_EQ(errorOf([&] { Load(path); }), "unmarshal config: yaml: unmarshal errors:\n  " + c.expected) << c.file;
        EXPECT_EQ(readFile(path), c.file);
    }
}

TEST_F(ConfigFile, BrokenFilesFailWithoutWriting) {
    std::string garbage;
    // 7919 is odd, so each run of 256 steps yields every byte value once, and 4096 bytes make 16
    // such rounds. The bytes are the same on every run, which keeps a failure repeatable.
    for (int i = 0; i < 4096; ++i) garbage.push_back(static_cast<char>((i * 7919 + 13) % 256));
    // Nested aliases: a holds ten items, b ten aliases of a and so 100 items, and z would expand
    // to 10^26. The load has to fail without expanding them.
    std::string laughs = "a: &a [x, x, x, x, x, x, x, x, x, x]\n";
    for (char c = 'b'; c <= 'z'; ++c) {
        laughs += std::string(1, c) + ": &" + c + " [";
        for (int i = 0; i < 10; ++i) laughs += std::string(i ? ", *" : "*") + static_cast<char>(c - 1);
        laughs += "]\n";
    }
    laughs += "profiles: *z\n";
    // The two long runs of open brackets test nesting depth: a reader that recursed once per
    // bracket without a limit could exhaust the stack instead of reporting an error.
    const std::string files[] = {
        "a: b: c\n",
        "current_profile: [unclosed\n",
        "\t- tab\n",
        std::string(100000, '['),
        std::string(50000, '{') + "a",
        garbage,
        laughs,
    };
    for (const std::string& file : files) {
        writeConfig(file);
        const std::string message = errorOf([&] { Load(path); });
        // Only the start is compared, because the detail differs from file to file. It is still
        // enough to catch a load that wrongly succeeds.
        EXPECT_EQ(message.rfind("unmarshal config: yaml: ", 0), 0u) << message;
        EXPECT_EQ(readFile(path), file);
    }
}

TEST_F(ConfigFile, UnreadableFiles) {
    // This creates the last part of the path, config.yaml itself, as a directory.
    std::filesystem::create_directories(path);  // a directory where the file should be
    EXPECT_EQ(errorOf([&] { Load(path); }), "read config file: read " + path + ": is a directory");
    std::filesystem::remove(path);

    // One byte over 8 MiB (8388608 bytes). The content is a single comment, which in a smaller
    // file loads as the default, so the size alone causes the failure.
    writeConfig(std::string((8 << 20) + 1, '#'));
    EXPECT_EQ(errorOf([&] { Load(path); }), "read config file: read " + path + ": file too large");

    std::filesystem::remove(path);
    std::filesystem::create_directories(home.path() + "/.config");
    // The directory has to go before a plain file can take its name. Opening a path through that
    // file fails with "not a directory", which must not be taken for a missing file, since that
    // would lead to writing the default.
    std::filesystem::remove_all(dir);
    writeFile(dir, "a file where the directory should be");
    EXPECT_EQ(errorOf([&] { Load(path); }), "read config file: open " + path + ": not a directory");
}

// Every escape of a double-quoted text reads as its UTF-8 character, as profile name, base URL
// and current profile, and what Save writes of it reads back the same.
TEST_F(ConfigFile, DoubleQuotedEscapesRoundTrip) {
    // The escapes name code points, not raw bytes: "\x85" reads as U+0085, two bytes in UTF-8. The
    // NUL row gives its length explicitly because a string built from the bare literal would end
    // at the NUL and be empty.
    const struct {
        std::string scalar;
        std::string text;
    } cases[] = {
        {R"("\0")", std::string("\0", 1)},
        {R"("\a\b\t\n\v\f\r\e")", "\a\b\t\n\v\f\r\x1b"},
        {"\"\\\t\"", "\t"},  // a backslash before a real tab
        {R"("\ \"\/\\")", " \"/\\"},
        {R"("\N")", "\u0085"},
        {R"("\_")", "\u00a0"},
        {R"("\L\P")", "\u2028\u2029"},
        {R"("\x41\xe9\x85")", "A\u00e9\u0085"},
        {R"("\u00e9\u4e16\u00A0")", "\u00e9\u4e16\u00a0"},
        {R"("\U0001F600")", "\U0001F600"},
        {R"("\u00e9\N\_\N\u00a0x\_")", "\u00e9\u0085\u00a0\u0085\u00a0x\u00a0"},
        // Other styles have no escapes.
        {R"('\N')", "\\N"},
        {R"(a\_b)", "a\\_b"},
    };
    for (const auto& c : cases) {
        // One scalar fills all three places, so the key, the value under it and the top-level
        // value must decode alike.
        writeConfig("current_profile: " + c.scalar + "\nprofiles:\n    " + c.scalar +
                    ":\n        base_url: " + c.scalar + "\n");
        for (int pass = 0; pass < 2; ++pass) {  // as written by hand, then as Save writes it
            const Config config = Load(path);
            EXPECT_EQ(config.CurrentProfile, c.text) << c.scalar << " pass " << pass;
            // Stops here if the name decoded differently; at() on the next line would throw.
            ASSERT_EQ(config.Profiles.count(c.text), 1u) << c.scalar << " pass " << pass;
            EXPECT_EQ(config.Profiles.at(c.text).BaseURL, c.text) << c.scalar << " pass " << pass;
            // The first pass replaces the handwritten file, so the second reads Save's own
            // spelling of the same text.
            Save(path, config);
        }
    }
}

}  // namespace
}  // namespace veltrane::config
