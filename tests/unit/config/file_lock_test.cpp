// The lock file of the configuration: how long it waits, and a link in its place.
#include "config/file_lock.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "config_file.hpp"
#include "error_of.hpp"

namespace veltrane::config {
namespace {

using testing::ConfigFile;

using testing::errorOf;

TEST_F(ConfigFile, FileLockWaitsOnlyAsLongAsAllowed) {
    using std::chrono::milliseconds;
    std::filesystem::create_directories(dir);
    const std::string lockPath = path + ".lock";
    {
        const FileLock held(lockPath, milliseconds(0));
        EXPECT_EQ(errorOf([&] { const FileLock second(lockPath, milliseconds(50)); }),
                  "timed out after 50ms waiting for " + lockPath);
    }
    EXPECT_EQ(errorOf([&] { const FileLock again(lockPath, milliseconds(0)); }), "(no error)");  // released

    // A link in the lock file's place is not followed, so nothing is created where it points.
    const std::string linked = dir + "/linked.lock";
    std::filesystem::create_symlink(home.path() + "/elsewhere", linked);
    EXPECT_EQ(errorOf([&] { const FileLock lock(linked, milliseconds(0)); }),
              "open " + linked + ": too many levels of symbolic links");
    EXPECT_FALSE(std::filesystem::exists(home.path() + "/elsewhere"));
}

}  // namespace
}  // namespace veltrane::config
