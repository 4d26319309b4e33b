#include "config/file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <thread>

#include "core/error.hpp"
#include "core/system_error.hpp"
#include "text/duration.hpp"

namespace veltrane::config {

FileLock::FileLock(const std::string& path, std::chrono::milliseconds wait) {
    // Read-only is enough for flock; no link is followed, so a link planted there creates nothing
    // elsewhere, and a pipe in its place does not block the open.
    fd_.reset(open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (!fd_) throw pathError("open", path, errno);

    // flock has no time limit of its own, so the lock is tried again until the wait is over.
    constexpr std::chrono::milliseconds kRetry{10};
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (flock(fd_.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) throw pathError("flock", path, errno);
        if (std::chrono::steady_clock::now() >= deadline) {
            throw Error("timed out after " + text::formatDuration(wait) + " waiting for " + path);
        }
        std::this_thread::sleep_for(kRetry);
    }
}

}  // namespace veltrane::config
