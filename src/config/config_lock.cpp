#include "config/config_lock.hpp"

#include "core/atomic_write.hpp"
#include "core/error.hpp"

namespace veltrane::config {
namespace {

// Long enough for any other command's read, change and write; a wait beyond it means a
// process holds the lock and is not letting go.
constexpr std::chrono::seconds kLockWait{10};

}  // namespace

FileLock lockConfig(const std::string& path) {
    makeConfigDirectory(path);
    try {
        return FileLock(path + ".lock", kLockWait);
    } catch (const Error& e) {
        throw Error::wrap("lock config file", e);
    }
}

void saveLocked(const std::string& path, const Config& config) {
    removeStaleTemporaries(path);
    Save(path, config);
}

void Update(const std::string& path, const std::function<void(Config&)>& change) {
    const FileLock lock = lockConfig(path);
    Config config = loadLocked(path);
    change(config);
    saveLocked(path, config);
}

}  // namespace veltrane::config
