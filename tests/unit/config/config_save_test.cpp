// Writing the configuration file: what it reads back as, the form of awkward texts, the mode and
// link of the file it replaces, and the failures.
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

using testing::errorOf;

// Many names would change type or break the syntax if written plain: "12", "true", "null" and "~"
// read as other YAML types, "a: b" as a mapping and "#hash" as a comment.
TEST_F(ConfigFile, SaveRoundTripsAwkwardNames) {
    Config config;
    config.CurrentProfile = "say \"hi\"";
    // The last two: a name that is not UTF-8, written as !!binary, and that base64 as a name.
    const std::string names[] = {
        "say \"hi\"",  "with space", "a: b",        "x:y", "\u00e9t\u00e9", "12",    "1.5",   "true", "yes",
        "off",         "null",       "~",           "",    "-dash",         "#hash", "env10", "env2", "'q'",
        "line\nbreak", "\xd1  prOd", "0SAgcHJPZA=="};
    for (const std::string& name : names) config.Profiles[name] = Profile{"http://" + name + "/"};
    config.Profiles["empty"] = Profile{""};
    Save(path, config);
    const Config loaded = Load(path);
    EXPECT_EQ(loaded.CurrentProfile, config.CurrentProfile);
    // The saved configuration has no dev, but Load decodes on top of the default, hence one more.
    EXPECT_EQ(loaded.Profiles.size(), config.Profiles.size() + 1);  // the default dev comes back too
    for (const auto& [name, profile] : config.Profiles) {
        ASSERT_EQ(loaded.Profiles.count(name), 1u) << name;
        EXPECT_EQ(loaded.Profiles.at(name).BaseURL, profile.BaseURL) << name;
    }
    const std::string file = readFile(path);
    EXPECT_NE(file.find("    empty:\n        base_url: \"\"\n"), std::string::npos) << file;
    // Names are written in natural order, digits compared as numbers: 2 before 10. Plain byte
    // order would put env10 first.
    EXPECT_LT(file.find("    env2:"), file.find("    env10:"));
}

// The 4 in the block header states the indent relative to the profile's keys. Without it, the
// leading space of " 0" would be taken for indentation. The "-" marks a text without a final
// newline: "x\n\ty" needs it, " 0\n" does not.
TEST_F(ConfigFile, MultiLineBaseURLsAreLiteralBlocks) {
    Config config = defaultConfig();
    config.Profiles["a"] = Profile{" 0\n"};
    config.Profiles["b"] = Profile{"x\n\ty"};
    Save(path, config);
    EXPECT_EQ(readFile(path),
              "current_profile: dev\n"
              "profiles:\n"
              "    a:\n"
              "        base_url: |4\n"
              "             0\n"
              "    b:\n"
              "        base_url: |4-\n"
              "            x\n"
              "            \ty\n"
              "    dev:\n"
              "        base_url: http://localhost:8000\n");
    const Config loaded = Load(path);
    EXPECT_EQ(loaded.Profiles.at("a").BaseURL, " 0\n");
    EXPECT_EQ(loaded.Profiles.at("b").BaseURL, "x\n\ty");
}

TEST_F(ConfigFile, SaveKeepsModeAndLink) {
    Save(path, defaultConfig());
    // 0640 differs from the 0600 of a newly written default, so the check below passes only if
    // Save takes over the mode of the file it replaces.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    Config config = defaultConfig();
    config.Profiles["prod"] = Profile{"https://prod"};
    Save(path, config);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // A linked configuration: the file behind the link changes, the link stays.
    const std::string real = home.path() + "/real.yaml";
    std::filesystem::rename(path, real);
    // A relative target resolves from the link's own directory, so two levels up from
    // .config/veltrane is the home directory, where real.yaml lies.
    std::filesystem::create_symlink("../../real.yaml", path);
    config.CurrentProfile = "prod";
    Save(path, config);
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(readFile(real).rfind("current_profile: prod\n", 0), 0u);
    EXPECT_EQ(Load(path).CurrentProfile, "prod");
    // The exact name check would also catch a lock file that stayed behind.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        EXPECT_EQ(entry.path().filename(), "config.yaml");  // no temporary file left behind
    }
}

TEST_F(ConfigFile, SaveErrors) {
    // A plain file named .config blocks the creation of the directory below it. It is removed
    // afterwards so that the second case gets as far as opening the file.
    writeFile(home.path() + "/.config", "a file where the directory should be");
    EXPECT_EQ(errorOf([&] { Save(path, defaultConfig()); }),
              "create config directory: mkdir " + home.path() + "/.config: not a directory");
    std::filesystem::remove(home.path() + "/.config");
    std::filesystem::create_directories(path);
    EXPECT_EQ(errorOf([&] { Save(path, defaultConfig()); }), "write config file: open " + path + ": is a directory");
}

}  // namespace
}  // namespace veltrane::config
