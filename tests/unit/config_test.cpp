// The configuration file: where it lives, how it is read and written, and profile choice.
#include "config/config.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "config/file_lock.hpp"
#include "core/error.hpp"
#include "error_of.hpp"
#include "process.hpp"

namespace veltrane::config {
namespace {

using testing::readFile;
using testing::ScopedEnv;
using testing::TempDir;
using testing::writeFile;

// The exact text that the first load writes, indentation included.
const std::string kDefaultFile =
    "current_profile: dev\n"
    "profiles:\n"
    "    dev:\n"
    "        base_url: http://localhost:8000\n";

using testing::errorOf;

// Gives each test its own home directory and the path of a configuration in it. Neither the
// directory nor the file exists at first, so a test can start from an empty home.
class ConfigFile : public ::testing::Test {
protected:
    // Must stay the first member: dir is built from home and path from dir, and members are
    // initialized in the order they are declared.
    TempDir home;
    const std::string dir = home.path() + "/.config/veltrane";
    const std::string path = dir + "/config.yaml";

    // Creates the missing parent directories first, so it works in a fresh home.
    void writeConfig(const std::string& content) {
        std::filesystem::create_directories(dir);
        writeFile(path, content);
    }
};

TEST(ConfigPath, FromTheEnvironment) {
    // No value means that the variable is unset, an empty text that it is set but empty; both
    // count as undefined. Paths are cleaned up: "/xdg//a/./b/../" gives /xdg/a, and "rel/../../r"
    // gives ../r. A relative XDG_CONFIG_HOME is an error, while a relative HOME is accepted.
    const struct {
        std::optional<std::string> xdg, home;
        std::string expected;
    } cases[] = {
        {std::nullopt, "/home/user", "/home/user/.config/veltrane/config.yaml"},
        {"", "/home/user", "/home/user/.config/veltrane/config.yaml"},
        {"/xdg", "/home/user", "/xdg/veltrane/config.yaml"},
        {"/xdg//a/./b/../", std::nullopt, "/xdg/a/veltrane/config.yaml"},
        {std::nullopt, "/home//user/./x/../", "/home/user/.config/veltrane/config.yaml"},
        {std::nullopt, "/../..", "/.config/veltrane/config.yaml"},
        {std::nullopt, "rel/../../r", "../r/.config/veltrane/config.yaml"},
        {"relative/dir", "/home/user", "resolve user config dir: path in $XDG_CONFIG_HOME is relative"},
        {std::nullopt, std::nullopt, "resolve user config dir: neither $XDG_CONFIG_HOME nor $HOME are defined"},
        {"", "", "resolve user config dir: neither $XDG_CONFIG_HOME nor $HOME are defined"},
    };
    for (const auto& c : cases) {
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        // Holds either the path or the error message, so one column of expectations serves both
        // outcomes.
        std::string got;
        try {
            got = ConfigPath();
        } catch (const Error& e) {
            got = e.message();
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(ConfigFile, FirstLoadWritesTheDefault) {
    // With the mask cleared, the modes checked below are those the code asked for, not what the
    // environment's mask left of them. The mask belongs to the whole process, hence the restore
    // right after loading.
    const mode_t old = umask(0);
    const Config config = Load(path);
    umask(old);
    EXPECT_EQ(config.CurrentProfile, "dev");
    ASSERT_EQ(config.Profiles.size(), 1u);
    EXPECT_EQ(config.Profiles.at("dev").BaseURL, "http://localhost:8000");
    EXPECT_EQ(readFile(path), kDefaultFile);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // 07777 also covers the setuid, setgid and sticky bits, so none of these may be set. The file
    // is for its owner alone, while the directory can be read by others.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    ASSERT_EQ(stat(dir.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u);
}

// Each file decodes on top of the default; the result is shown as current|name=url,...
TEST_F(ConfigFile, ReadingRules) {
    // A new profile joins the default dev. An empty profiles map changes nothing, but null clears
    // it. A null dev keeps its default, whereas a dev given as a map is replaced whole and loses
    // its URL if none is stated. Empty or null current_profile falls back to dev. Plain scalars
    // keep their spelling, so 0x1F is not turned into 31; aGk= is base64 for "hi". Only the first
    // of several documents is read.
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
        {"unknown: [1, 2]\ncurrent_profile: a\n", "a|dev=http://localhost:8000"},
        {"x: &u http://u\nprofiles:\n    p:\n        base_url: *u\n", "dev|dev=http://localhost:8000,p=http://u"},
        {"current_profile: a\n---\ncurrent_profile: b\n", "a|dev=http://localhost:8000"},
    };
    for (const auto& c : cases) {
        writeConfig(c.file);
        std::string got;
        try {
            const Config config = Load(path);
            // Flattens the result to one line, so that missing, extra and changed profiles all
            // show up in a single comparison.
            got = config.CurrentProfile + "|";
            bool first = true;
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

// Files that are valid YAML syntax but hold the wrong kind of value. The file must be left as it
// was, so that the user can still repair it by hand.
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
        {"x: &a [1, 2]\nprofiles:\n    p: *a\n", "line 1: cannot unmarshal !!seq into profile"},  // where the anchor is
        {"current_profile: !!binary '%%%'\n", "line 1: !!binary value contains invalid base64 data"},
        // Bytes above 0x7F once crashed the reader.
        {"current_profile: !!binary aGk\xff\n", "line 1: !!binary value contains invalid base64 data"},
        {"profiles:\n    p:\n        base_url: !!binary \"aG\xc3\xa9k=\"\n",
         "line 3: !!binary value contains invalid base64 data"},
    };
    for (const auto& c : cases) {
        writeConfig(c.file);
        EXPECT_EQ(errorOf([&] { Load(path); }), "unmarshal config: yaml: unmarshal errors:\n  " + c.expected) << c.file;
        EXPECT_EQ(readFile(path), c.file);
    }
}

// Input that is hostile to a parser: bad syntax, very deep nesting, arbitrary bytes and exploding
// aliases. Each must end in an ordinary error, without a crash, exhausted memory or a write.
TEST_F(ConfigFile, BrokenFilesFailWithoutWriting) {
    std::string garbage;
    // A fixed formula, so every run tests the same bytes. 7919 is odd, so any 256 consecutive
    // bytes contain each value exactly once, including NUL and bytes that are not valid UTF-8.
    for (int i = 0; i < 4096; ++i) garbage.push_back(static_cast<char>((i * 7919 + 13) % 256));
    // The first list holds ten items, and each later letter lists its predecessor ten times.
    // Expanded, b has 100 items and z has 10^26, so a reader that copied out the aliases would
    // never finish.
    std::string laughs = "a: &a [x, x, x, x, x, x, x, x, x, x]\n";
    for (char c = 'b'; c <= 'z'; ++c) {
        laughs += std::string(1, c) + ": &" + c + " [";
        for (int i = 0; i < 10; ++i) laughs += std::string(i ? ", *" : "*") + static_cast<char>(c - 1);
        laughs += "]\n";
    }
    // Puts the last list where a profiles map is expected, so the reader has to look at it.
    laughs += "profiles: *z\n";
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
        // Only the common beginning is compared, as the remainder depends on the file.
        EXPECT_EQ(message.rfind("unmarshal config: yaml: ", 0), 0u) << message;
        EXPECT_EQ(readFile(path), file);
    }
}

TEST_F(ConfigFile, UnreadableFiles) {
    std::filesystem::create_directories(path);  // a directory where the file should be
    EXPECT_EQ(errorOf([&] { Load(path); }), "read config file: read " + path + ": is a directory");
    // The directory is empty, so a plain remove is enough to make room for a file of that name.
    std::filesystem::remove(path);

    // One byte over 8 MiB, made of a single comment line. As YAML it would be acceptable, so the
    // size alone is what fails.
    writeConfig(std::string((8 << 20) + 1, '#'));
    EXPECT_EQ(errorOf([&] { Load(path); }), "read config file: read " + path + ": file too large");

    std::filesystem::remove(path);
    std::filesystem::create_directories(home.path() + "/.config");
    // Replaces the configuration directory by a file. This must be reported and not be taken for a
    // missing configuration, which would lead to writing the default.
    std::filesystem::remove_all(dir);
    writeFile(dir, "a file where the directory should be");
    EXPECT_EQ(errorOf([&] { Load(path); }), "read config file: open " + path + ": not a directory");
}

// Names that would change type or break the syntax if written bare: numbers, booleans, null, an
// empty name, a leading dash or hash, quotes, a colon with a space and a line break. The base URLs
// contain the same texts, so values are tested along with keys.
TEST_F(ConfigFile, SaveRoundTripsAwkwardNames) {
    Config config;
    config.CurrentProfile = "say \"hi\"";
    const std::string names[] = {
        "say \"hi\"", "with space", "a: b", "x:y",   "\u00e9t\u00e9", "12",    "1.5",  "true", "yes",        "off",
        "null",       "~",          "",     "-dash", "#hash",         "env10", "env2", "'q'",  "line\nbreak"};
    for (const std::string& name : names) config.Profiles[name] = Profile{"http://" + name + "/"};
    config.Profiles["empty"] = Profile{""};
    Save(path, config);
    const Config loaded = Load(path);
    EXPECT_EQ(loaded.CurrentProfile, config.CurrentProfile);
    EXPECT_EQ(loaded.Profiles.size(), config.Profiles.size() + 1);  // the default dev comes back too
    for (const auto& [name, profile] : config.Profiles) {
        // Stops before at() is called for a name that was lost.
        ASSERT_EQ(loaded.Profiles.count(name), 1u) << name;
        EXPECT_EQ(loaded.Profiles.at(name).BaseURL, profile.BaseURL) << name;
    }
    const std::string file = readFile(path);
    EXPECT_NE(file.find("    empty:\n        base_url: \"\"\n"), std::string::npos) << file;
    // Digits in names are ordered by their value: 2 comes before 10, where a comparison by
    // character would put env10 first.
    EXPECT_LT(file.find("    env2:"), file.find("    env10:"));
}

// Every escape of a double-quoted text reads as its UTF-8 character, as profile name, base URL
// and current profile, and what Save writes of it reads back the same.
TEST_F(ConfigFile, DoubleQuotedEscapesRoundTrip) {
    // In the raw literals the backslashes reach the file and are decoded by the reader. The
    // expected NUL is built with an explicit length of 1, since a plain C string would end before
    // it.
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
        // The same scalar is used as value, as key and as nested value, because a key could be
        // read or written differently from a value.
        writeConfig("current_profile: " + c.scalar + "\nprofiles:\n    " + c.scalar +
                    ":\n        base_url: " + c.scalar + "\n");
        // The first pass reads the handwritten file and saves it; the second reads that saved text
        // and must find the same characters.
        for (int pass = 0; pass < 2; ++pass) {  // as written by hand, then as Save writes it
            const Config config = Load(path);
            EXPECT_EQ(config.CurrentProfile, c.text) << c.scalar << " pass " << pass;
            ASSERT_EQ(config.Profiles.count(c.text), 1u) << c.scalar << " pass " << pass;
            EXPECT_EQ(config.Profiles.at(c.text).BaseURL, c.text) << c.scalar << " pass " << pass;
            Save(path, config);
        }
    }
}

// Values with line breaks are written as blocks. The 4 states the indentation explicitly; without
// it, the leading space of " 0" would be taken for indentation. The minus sign marks a text
// without a final newline: " 0\n" gets |4 and "x\n\ty" gets |4-.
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
    // Reading back shows that the leading space, the tab and the presence or absence of the last
    // newline all survive.
    const Config loaded = Load(path);
    EXPECT_EQ(loaded.Profiles.at("a").BaseURL, " 0\n");
    EXPECT_EQ(loaded.Profiles.at("b").BaseURL, "x\n\ty");
}

TEST_F(ConfigFile, SaveKeepsModeAndLink) {
    Save(path, defaultConfig());
    // A mode different from the 0600 of a new file, so that a save which recreated the file with
    // its default mode would be noticed.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    Config config = defaultConfig();
    config.Profiles["prod"] = Profile{"https://prod"};
    Save(path, config);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // A linked configuration: the file behind the link changes, the link stays.
    const std::string real = home.path() + "/real.yaml";
    // Moves the file two levels up, to the home directory. The link's target is relative to the
    // directory that holds the link, so ../../real.yaml leads from .config/veltrane to it.
    std::filesystem::rename(path, real);
    std::filesystem::create_symlink("../../real.yaml", path);
    config.CurrentProfile = "prod";
    Save(path, config);
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(readFile(real).rfind("current_profile: prod\n", 0), 0u);
    EXPECT_EQ(Load(path).CurrentProfile, "prod");
    // After three saves the directory holds nothing but the link: no temporary file and no lock
    // file either.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        EXPECT_EQ(entry.path().filename(), "config.yaml");  // no temporary file left behind
    }
}

TEST_F(ConfigFile, SaveErrors) {
    // The obstacle is the parent of the configuration directory, and the message names that
    // parent, the place where creation failed, not the full path.
    writeFile(home.path() + "/.config", "a file where the directory should be");
    EXPECT_EQ(errorOf([&] { Save(path, defaultConfig()); }),
              "create config directory: mkdir " + home.path() + "/.config: not a directory");
    // The file has to go before directories can be created below that name.
    std::filesystem::remove(home.path() + "/.config");
    std::filesystem::create_directories(path);
    EXPECT_EQ(errorOf([&] { Save(path, defaultConfig()); }), "write config file: open " + path + ": is a directory");
}

// The lock excludes a second holder even within one process, which is what lets a single test
// check the waiting.
TEST_F(ConfigFile, FileLockWaitsOnlyAsLongAsAllowed) {
    using std::chrono::milliseconds;
    std::filesystem::create_directories(dir);
    const std::string lockPath = path + ".lock";
    {
        // A wait of zero is enough for a free lock. The scope ends its lifetime and so releases it
        // before the next attempt.
        const FileLock held(lockPath, milliseconds(0));
        EXPECT_EQ(errorOf([&] { const FileLock second(lockPath, milliseconds(50)); }),
                  "timed out after 50ms waiting for " + lockPath);
    }
    // The helper returns this text when nothing was thrown, so it stands for success.
    EXPECT_EQ(errorOf([&] { const FileLock again(lockPath, milliseconds(0)); }), "(no error)");  // released

    // A link in the lock file's place is not followed, so nothing is created where it points.
    const std::string linked = dir + "/linked.lock";
    // The link points to a file that does not exist. Opening it for creation while following links
    // would create that file, which the last check rules out.
    std::filesystem::create_symlink(home.path() + "/elsewhere", linked);
    EXPECT_EQ(errorOf([&] { const FileLock lock(linked, milliseconds(0)); }),
              "open " + linked + ": too many levels of symbolic links");
    EXPECT_FALSE(std::filesystem::exists(home.path() + "/elsewhere"));
}

// An empty name selects the current profile. Names must match exactly: neither "Prod" nor " prod"
// finds prod, as case and blanks count.
TEST(ResolveProfile, PicksTheNamedOrCurrentProfile) {
    Config config = defaultConfig();
    config.Profiles["prod"] = Profile{"https://prod/"};
    EXPECT_EQ(ResolveProfile(config, "").name, "dev");
    EXPECT_EQ(ResolveProfile(config, "prod").profile.BaseURL, "https://prod/");
    EXPECT_EQ(errorOf([&] { ResolveProfile(config, "Prod"); }), "profile \"Prod\" does not exist");
    EXPECT_EQ(errorOf([&] { ResolveProfile(config, " prod"); }), "profile \" prod\" does not exist");
    // With no name given and none current, the error differs from that of an unknown profile.
    config.CurrentProfile = "";
    EXPECT_EQ(errorOf([&] { ResolveProfile(config, ""); }), "profile is empty");
    // The current profile is looked up like a named one, so a leftover name is an error and does
    // not fall back to dev.
    config.CurrentProfile = "gone";
    EXPECT_EQ(errorOf([&] { ResolveProfile(config, ""); }), "profile \"gone\" does not exist");
}

}  // namespace
}  // namespace veltrane::config
