// docs generate: the manual of the real command tree, written into temporary directories
// in-process and read back whole.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>

#include "cmd/root.hpp"
#include "cmd_in_process.hpp"
#include "manual_pages.hpp"

namespace veltrane::testing {
namespace {

namespace fs = std::filesystem;

// Handed to footer() whenever an expected page is put together.
const std::string kGenerator = "veltrane docs generate";

// This block is the same on every page below the root, so the expected pages share it and differ
// only in their own options and links.
const std::string kInheritedOptions =
    "### Options inherited from parent commands\n\n```\n" + kGlobalOptions + "```\n\n";

// Today in local time as the footer writes it, worked out here on its own.
std::string today() {
    // Month names come from a fixed table, so the locale has no say in them.
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_mon counts from 0 and tm_year from 1900, and the day is not padded: mday 5, mon 2, year
    // 125 gives "5-Mar-2025".
    return std::to_string(local.tm_mday) + "-" + months[local.tm_mon] + "-" + std::to_string(local.tm_year + 1900);
}

// Pairs a run with its date, because the expected footers can only be built once the day of the
// run is known.
struct Generated {
    InProcessResult result;
    std::string date;  // the day the run's footers carry
};

// Runs args again should the day change while they run, so the date is known.
Generated runOnOneDay(InProcess& veltrane, const cli::Args& args) {
    // If midnight falls between the two readings, the footers could carry either day, so the run
    // is repeated. This needs a command that can run twice on the same directory with the same
    // result; the second run replaces the pages of the first.
    for (;;) {
        const std::string before = today();
        InProcessResult result = veltrane.run(args);
        const std::string after = today();
        if (before == after) return {std::move(result), after};
    }
}

// A run that reaches for the configuration, the token store or the network fails.
void forbidTheOutsideWorld(InProcess& veltrane) {
    // The hooks throw instead of recording a call, so a forbidden access turns up as the run's
    // error, and the text says which one it was. This has to be called before the run it guards.
    veltrane.env.configPath = []() -> std::string { throw Error("the configuration was read"); };
    veltrane.env.openTokenStore = [](const std::string&,
                                     const std::function<void()>&) -> std::unique_ptr<keyring::Store> {
        throw Error("the token store was opened");
    };
    veltrane.env.openTransport = []() -> std::unique_ptr<client::Transport> { throw Error("a transport was opened"); };
}

// Compares a few pages in full, one of each shape: the root, a group with children, a leaf with an
// argument, a leaf whose flag has a default, and a generated API operation.
TEST(DocsGenerate, PagesOfTheRealTree) {
    TempDir temp;
    const std::string dir = temp.path() + "/manual/cli";  // parents made too
    InProcess veltrane;
    forbidTheOutsideWorld(veltrane);
    const Generated run = runOnOneDay(veltrane, {"docs", "generate", "--dir", dir});
    ASSERT_EQ(run.result.error, std::nullopt) << run.result.err;
    EXPECT_EQ(run.result.out, "");
    EXPECT_EQ(run.result.err, "");

    // The pages are keyed by file name, so a missing page can be told from one with wrong content.
    const std::map<std::string, std::string> pages = readDir(dir);
    const struct {
        std::string name;
        // The footer is kept apart because it holds the date, which is added at comparison time.
        std::string body;  // the page up to its footer
    } cases[] = {
        {"veltrane.md", kRootPage},
        {"veltrane_posts.md",
         "## veltrane posts\n\n"
         "Manage posts\n\n"
         "### Options\n\n"
         "```\n"
         "  -h, --help   help for posts\n"
         "```\n\n" +
             kInheritedOptions +
             "### SEE ALSO\n\n"
             "* [veltrane](veltrane.md)\t - Veltrane CMS CLI\n"
             "* [veltrane posts create](veltrane_posts_create.md)\t - Create a post using JSON payload\n"
             "* [veltrane posts delete](veltrane_posts_delete.md)\t - Delete a post\n"
             "* [veltrane posts get](veltrane_posts_get.md)\t - Get one post\n"
             "* [veltrane posts list](veltrane_posts_list.md)\t - List posts for a site\n"
             "* [veltrane posts update](veltrane_posts_update.md)\t - Update a post using JSON payload\n"
             "\n"},
        {"veltrane_sites_get.md",
         "## veltrane sites get\n\n"
         "Get one site by identifier\n\n"
         "```\n"
         "veltrane sites get [site-identifier] [flags]\n"
         "```\n\n"
         "### Options\n\n"
         "```\n"
         "  -h, --help   help for get\n"
         "```\n\n" +
             kInheritedOptions +
             "### SEE ALSO\n\n"
             "* [veltrane sites](veltrane_sites.md)\t - Manage sites\n"
             "\n"},
        {"veltrane_docs_generate.md",
         "## veltrane docs generate\n\n"
         "Generate markdown docs from command tree\n\n"
         "```\n"
         "veltrane docs generate [flags]\n"
         "```\n\n"
         "### Options\n\n"
         "```\n"
         "      --dir string   Output directory for markdown files (default \"docs/cli\")\n"
         "  -h, --help         help for generate\n"
         "```\n\n" +
             kInheritedOptions +
             "### SEE ALSO\n\n"
             "* [veltrane docs](veltrane_docs.md)\t - Generate CLI documentation\n"
             "\n"},
        {"veltrane_api_posts_get-by-site-identifier-posts-by-post-id.md",
         "## veltrane api posts get-by-site-identifier-posts-by-post-id\n\n"
         "Get Post\n\n"
         "### Synopsis\n\n"
         "GET /{site_identifier}/posts/{post_id} (get_post__site_identifier__posts__post_id__get)\n\n"
         "```\n"
         "veltrane api posts get-by-site-identifier-posts-by-post-id [flags]\n"
         "```\n\n"
         "### Options\n\n"
         "```\n"
         "      --auth                     Attach bearer token from active profile (default true)\n"
         "      --field stringArray        Multipart field key=value (repeatable)\n"
         "      --file stringArray         Multipart file field=path (repeatable)\n"
         "      --form stringArray         Form-urlencoded key=value (repeatable)\n"
         "      --header stringArray       Header key=value (repeatable)\n"
         "  -h, --help                     help for get-by-site-identifier-posts-by-post-id\n"
         "      --json string              Inline JSON payload string\n"
         "      --json-file string         Path to JSON payload file\n"
         "      --method string            HTTP method (GET|POST|PUT|PATCH|DELETE) (default \"GET\")\n"
         "      --path-param stringArray   Path placeholder value key=value (repeatable)\n"
         "      --query stringArray        Query param key=value (repeatable)\n"
         "```\n\n" +
             kInheritedOptions +
             "### SEE ALSO\n\n"
             "* [veltrane api posts](veltrane_api_posts.md)\t - OpenAPI group command (9 operations)\n"
             "\n"},
    };
    for (const auto& c : cases) {
        const auto page = pages.find(c.name);
        // Has to stop the test on a missing page, since the next line dereferences the iterator.
        ASSERT_NE(page, pages.end()) << c.name;
        EXPECT_EQ(page->second, c.body + footer(kGenerator, run.date)) << c.name;
    }
}

// The two sets are compared for equality, so a page too many fails just like a missing one.
TEST(DocsGenerate, WritesAPageForEveryDocumentedCommandOnly) {
    TempDir temp;
    InProcess veltrane;
    ASSERT_EQ(veltrane.run({"docs", "generate", "--dir", temp.path()}).error, std::nullopt);
    const std::set<std::string> written = namesOf(readDir(temp.path()));
    const std::set<std::string> expected = pagesOfTheRealTree();
    EXPECT_EQ(written, expected);
    // Follows from the equality above only if the expected set has no help page either, hence a
    // check of its own.
    EXPECT_EQ(written.count("veltrane_help.md"), 0u);

    // Every generated operation of the manifest has its page under its group.
    const auto operations = std::count_if(written.begin(), written.end(), [](const std::string& name) {
        // Underscores separate the command levels, while words within a name are joined by
        // hyphens. An operation such as veltrane_api_posts_get-by-... has three, its group page
        // veltrane_api_posts.md only two.
        return name.rfind("veltrane_api_", 0) == 0 && std::count(name.begin(), name.end(), '_') == 3;
    });
    // An exact count, so it has to change whenever the manifest gains or loses an operation.
    EXPECT_EQ(operations, 234);
}

// Keeps the working directory of the test process for the life of the object.
class WorkingDirectory {
public:
    // The old directory is saved in the initializer, before the body changes it; the other way
    // round there would be nothing to go back to.
    explicit WorkingDirectory(const std::string& dir) : old_(fs::current_path()) { fs::current_path(dir); }
    ~WorkingDirectory() { fs::current_path(old_); }
    // A copy would restore the directory a second time, at the end of its own life.
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    fs::path old_;
};

// Sets the file-creation mask for the life of the object.
class Umask {
public:
    // umask() returns the mask it replaces, so one call both sets the new one and saves the old.
    explicit Umask(mode_t mask) : old_(umask(mask)) {}
    ~Umask() { umask(old_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t old_;
};

// Gives 0 when the file cannot be examined, which matches none of the modes expected below, so a
// missing file fails the check.
mode_t permissionsOf(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return 0;
    // Drops the file type bits and keeps the permissions along with the set-id and sticky bits.
    return info.st_mode & 07777;
}

// A missing --dir, an empty one, and an empty one followed by extra words must all end up in
// docs/cli below the working directory.
TEST(DocsGenerate, WritesIntoDocsCliOfTheWorkingDirectoryByDefault) {
    const std::set<std::string> expected = pagesOfTheRealTree();
    // With an empty mask the modes seen later are exactly those the command asked for. Under a
    // mask of 022 a page created with 0666 would show as 0644, and a directory created with 0777
    // would pass for 0755.
    const Umask noMask(0);
    for (const cli::Args& args : {cli::Args{"docs", "generate"}, cli::Args{"docs", "generate", "--dir", ""},
                                  cli::Args{"docs", "generate", "--dir=", "extra", "words"}}) {
        // A new directory for each spelling, so pages left by one run cannot stand in for those of
        // the next.
        TempDir temp;
        InProcess veltrane;
        forbidTheOutsideWorld(veltrane);
        InProcessResult r;
        {
            // The inner block returns to the old directory before the checks, and before temp,
            // declared outside it, goes out of scope.
            const WorkingDirectory cwd(temp.path());
            r = veltrane.run(args);
        }
        ASSERT_EQ(r.error, std::nullopt) << r.err;
        EXPECT_EQ(r.out, "");
        // Each level is listed in full, so a page written one directory too high would be noticed.
        EXPECT_EQ(namesOf(readDir(temp.path())), std::set<std::string>{"docs"});
        EXPECT_EQ(namesOf(readDir(temp.path() + "/docs")), std::set<std::string>{"cli"});
        EXPECT_EQ(namesOf(readDir(temp.path() + "/docs/cli")), expected);
        EXPECT_EQ(permissionsOf(temp.path() + "/docs"), 0755u);
        EXPECT_EQ(permissionsOf(temp.path() + "/docs/cli"), 0755u);
        EXPECT_EQ(permissionsOf(temp.path() + "/docs/cli/veltrane_posts_list.md"), 0666u);
    }
}

// Generates twice into a directory that already holds an outdated page and a file that belongs to
// no command. The first is replaced, the second stays byte for byte.
TEST(DocsGenerate, RewritesItsPagesAndLeavesOthersAlone) {
    TempDir temp;
    const std::string stale = std::string(20000, 'x') + "\n";  // longer than any page: the rewrite must truncate
    writeFile(temp.path() + "/veltrane.md", stale);
    writeFile(temp.path() + "/veltrane_removed.md", stale);
    InProcess veltrane;

    const Generated first = runOnOneDay(veltrane, {"docs", "generate", "--dir", temp.path()});
    ASSERT_EQ(first.result.error, std::nullopt) << first.result.err;
    std::map<std::string, std::string> firstPages = readDir(temp.path());
    // The added slash must make no difference to the pages or their names.
    const Generated second = runOnOneDay(veltrane, {"docs", "generate", "--dir", temp.path() + "/"});
    ASSERT_EQ(second.result.error, std::nullopt) << second.result.err;
    std::map<std::string, std::string> secondPages = readDir(temp.path());

    EXPECT_EQ(firstPages.at("veltrane.md"), kRootPage + footer(kGenerator, first.date));
    // Pages of commands that no longer exist are not cleaned up: the generator touches only the
    // names it writes.
    EXPECT_EQ(secondPages.at("veltrane_removed.md"), stale);
    std::set<std::string> expected = pagesOfTheRealTree();
    expected.insert("veltrane_removed.md");
    EXPECT_EQ(namesOf(secondPages), expected);

    // Alike but for the footers' dates, should the two runs straddle midnight.
    for (auto& [name, content] : firstPages) {
        // This file was not generated, so it has no footer to exchange.
        if (name == "veltrane_removed.md") continue;
        const std::string firstFooter = footer(kGenerator, first.date);
        const std::string secondFooter = footer(kGenerator, second.date);
        // Guards the replacement below: for content shorter than the footer, the subtraction of
        // the sizes would wrap around.
        ASSERT_TRUE(content.ends_with(firstFooter)) << name;
        content.replace(content.size() - firstFooter.size(), firstFooter.size(), secondFooter);
        // operator[] adds an empty entry for an unknown name, which would then differ from the
        // content; it is also why the map is not const.
        EXPECT_EQ(content, secondPages[name]) << name;
    }
}

// Each case prepares an obstacle under a temporary base and names the exact error and the pages
// expected to exist afterwards. Pages are written one by one and not rolled back, so an error
// halfway keeps the earlier ones.
TEST(DocsGenerate, FailsWithTheSystemsErrorAndKeepsWhatItWrote) {
    const std::set<std::string> allPages = pagesOfTheRealTree();
    std::set<std::string> apiPages;  // written before veltrane_api.md: children come first
    for (const std::string& name : allPages) {
        // The underscore at the end of the prefix leaves out veltrane_api.md itself.
        if (name.rfind("veltrane_api_", 0) == 0) apiPages.insert(name);
    }
    const struct {
        std::string name;
        bool needsUnprivilegedUser;  // the superuser writes whatever the permissions say
        // Prepares base and returns the --dir value.
        std::function<std::string(const std::string& base)> prepare;
        std::string message;  // "{}" stands for base
        std::set<std::string> written;
    } cases[] = {
        {"dir is a file",
         false,
         [](const std::string& base) {
             writeFile(base + "/out", "");
             return base + "/out";
         },
         "mkdir {}/out: not a directory",
         {}},
        {"dir below a file",
         false,
         [](const std::string& base) {
             // The path goes on below a regular file. The error names that file, the component
             // that could not be made a directory, and not the whole --dir value.
             writeFile(base + "/file", "");
             return base + "/file/docs/cli";
         },
         "mkdir {}/file: not a directory",
         {}},
        {"a page is a directory", false,
         [](const std::string& base) {
             // A directory occupies the name of the page, so the error comes only when the
             // finished page is renamed into place, after all the pages below api have been
             // written.
             fs::create_directories(base + "/out/veltrane_api.md");
             return base + "/out/";
         },
         "rename {}/out/veltrane_api.md: is a directory",
         [&] {
             std::set<std::string> written = apiPages;
             // The obstacle itself is part of the listing: the directory keeps its name next to
             // the written pages.
             written.insert("veltrane_api.md");
             return written;
         }()},
        {"dir is read-only",
         true,
         [](const std::string& base) {
             fs::create_directories(base + "/out");
             // Mode 0555 lets the directory be listed and entered but takes no new entries, so the
             // very first page already fails to open.
             fs::permissions(base + "/out", fs::perms(0555));
             return base + "/out";
         },
         "open {}/out/veltrane_api_admin-content-types_post-distribute.md: permission denied",
         {}},
    };
    for (const auto& c : cases) {
        // For the superuser the directory would be writable and the run would succeed, so the case
        // is passed over.
        if (c.needsUnprivilegedUser && geteuid() == 0) continue;
        TempDir temp;
        const std::string dir = c.prepare(temp.path());
        InProcess veltrane;
        const InProcessResult r = veltrane.run({"docs", "generate", "--dir", dir});
        std::string message = c.message;
        // Each message contains "{}" exactly once, and the real base is known only now. A new case
        // without it would make replace throw, as find returns npos.
        message.replace(message.find("{}"), 2, temp.path());
        EXPECT_EQ(r.error, message) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_EQ(r.err.rfind("Error: " + message + "\nUsage:\n  veltrane docs generate [flags]\n", 0), 0u) << r.err;
        // Where /out is a directory its content is compared; in the other cases no page can have
        // been written, and the expected set has to be empty.
        if (fs::is_directory(temp.path() + "/out")) {
            EXPECT_EQ(namesOf(readDir(temp.path() + "/out")), c.written) << c.name;
            // Undoes the 0555 of the read-only case before temp goes out of scope. Adding the
            // owner's bits changes nothing that was checked.
            fs::permissions(temp.path() + "/out", fs::perms::owner_all, fs::perm_options::add);
        } else {
            EXPECT_TRUE(c.written.empty()) << c.name;
        }
    }
}

// Makes the write itself fail after the file has been opened, by way of a limit on file size.
TEST(DocsGenerate, AFailedWriteLeavesNothingBehind) {
    TempDir temp;
    InProcess veltrane;
    // Files may not grow past 100 bytes, and a write past that fails instead of ending the process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Only the soft limit is lowered. The hard one stays as it was, so the process may raise the
    // soft limit again afterwards.
    rlimit small = previous;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const InProcessResult r = veltrane.run({"docs", "generate", "--dir", temp.path()});
    // Restored before the first expectation, because the limit holds for every file this process
    // writes. The limit goes back before the signal handler; in the reverse order an oversized
    // write in between could end the process.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    // The first page to be written is already longer than 100 bytes, so the run ends there.
    EXPECT_EQ(r.error, "write " + temp.path() + "/veltrane_api_admin-content-types_post-distribute.md: file too large");
    // An empty listing means that neither the page nor a partly written file under another name
    // remains.
    EXPECT_EQ(namesOf(readDir(temp.path())), std::set<std::string>{});
}

// Pages are put in place by renaming, which replaces the directory entry itself and not what it
// points to. Four kinds of obstacle are tried: a link to a file, a dangling link, a link to a
// directory and a FIFO.
TEST(DocsGenerate, ReplacesWhatStandsAtAPageNameWithoutFollowingIt) {
    TempDir temp;
    const std::string dir = temp.path() + "/out";
    const std::string outside = temp.path() + "/outside.txt";
    writeFile(outside, "precious\n");
    fs::create_directories(dir);
    fs::create_symlink(outside, dir + "/veltrane.md");
    // The target does not exist; writing through this link would create it, which is checked after
    // the run.
    fs::create_symlink(temp.path() + "/made-through-a-link", dir + "/veltrane_sites.md");
    fs::create_symlink(temp.path(), dir + "/veltrane_posts.md");
    ASSERT_EQ(mkfifo((dir + "/veltrane_media.md").c_str(), 0644), 0);  // opening it would wait for a reader
    InProcess veltrane;

    const Generated run = runOnOneDay(veltrane, {"docs", "generate", "--dir", dir});
    ASSERT_EQ(run.result.error, std::nullopt);
    EXPECT_EQ(readFile(outside), "precious\n");
    // symlink_status looks at the name itself, so even a link made there would be noticed.
    EXPECT_FALSE(fs::exists(symlink_status(fs::path(temp.path() + "/made-through-a-link"))));
    for (const std::string name : {"veltrane.md", "veltrane_sites.md", "veltrane_posts.md", "veltrane_media.md"}) {
        // Looks at the entry without following it, so a link left in place fails even if it points
        // to a regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir + "/" + name))) << name;
    }
    EXPECT_EQ(readFile(dir + "/veltrane.md"), kRootPage + footer(kGenerator, run.date));
    // Also shows that no temporary names are left beside the pages.
    EXPECT_EQ(namesOf(readDir(dir)), pagesOfTheRealTree());
}

// A group has no action of its own: it prints its help to standard output, reports no error and
// generates nothing.
TEST(DocsGenerate, GroupAloneShowsItsHelp) {
    TempDir temp;
    InProcess veltrane;
    InProcessResult r;
    {
        // Run from an empty directory, so pages written to the default docs/cli would appear there
        // and fail the last check.
        const WorkingDirectory cwd(temp.path());
        r = veltrane.run({"docs"});
    }
    EXPECT_EQ(r.error, std::nullopt);
    EXPECT_EQ(r.out,
              "Generate CLI documentation\n"
              "\n"
              "Usage:\n"
              "  veltrane docs [command]\n"
              "\n"
              "Available Commands:\n"
              "  generate    Generate markdown docs from command tree\n"
              "\n"
              "Flags:\n"
              "  -h, --help   help for docs\n"
              "\n"
              "Global Flags:\n" +
                  kGlobalOptions +
                  "\n"
                  "Use \"veltrane docs [command] --help\" for more information about a command.\n");
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(fs::is_empty(temp.path()));
}

}  // namespace
}  // namespace veltrane::testing
