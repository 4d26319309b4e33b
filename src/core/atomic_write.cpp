#include "core/atomic_write.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "core/error.hpp"
#include "core/path.hpp"
#include "core/system_error.hpp"
#include "core/unique_fd.hpp"

namespace veltrane {
namespace {

// Follows a chain of symbolic links to the path of the file they finally name.
std::string resolveLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        char target[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        if (n < 0) {
            if (errno == EINVAL || errno == ENOENT) return path;  // not a link, or nothing there yet
            throw pathError("open", path, errno);
        }
        const std::string link(target, static_cast<std::size_t>(n));
        path = link[0] == '/' ? link : parentDirectory(path).append("/").append(link);
    }
    throw pathError("open", path, ELOOP);
}

// A write's temporary file lies beside the file it replaces and is named ".<name>.tmp-" followed
// by the six letters or digits that mkostemp puts in place of XXXXXX.
constexpr std::size_t kTemporaryRandomLength = 6;

std::string baseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string temporaryPrefix(const std::string& target) {
    std::string prefix = ".";
    return prefix.append(baseName(target)).append(".tmp-");
}

bool isTemporaryName(std::string_view entry, std::string_view prefix) {
    if (entry.size() != prefix.size() + kTemporaryRandomLength || entry.substr(0, prefix.size()) != prefix)
        return false;
    for (const char c : entry.substr(prefix.size())) {
        const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alphanumeric) return false;
    }
    return true;
}

void writeAll(int fd, std::string_view data, const std::string& path) {
    while (!data.empty()) {
        const ssize_t n = write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw pathError("write", path, errno);
        data.remove_prefix(static_cast<std::size_t>(n));
    }
}

// A new file beside target, named for it; removed unless it was renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& target)
        : path_(parentDirectory(target) + "/" + temporaryPrefix(target) + std::string(kTemporaryRandomLength, 'X')) {
        fd_.reset(mkostemp(path_.data(), O_CLOEXEC));
        if (!fd_) path_.clear();
    }
    ~TemporaryFile() {
        if (!path_.empty()) unlink(path_.c_str());
    }
    int fd() const { return fd_.get(); }
    bool created() const { return static_cast<bool>(fd_); }
    int close() { return fd_.close(); }
    int renameTo(const std::string& target) {
        const int result = rename(path_.c_str(), target.c_str());
        if (result == 0) path_.clear();
        return result;
    }

private:
    std::string path_;
    UniqueFd fd_;
};

}  // namespace

void writeFileAtomically(const std::string& path, std::string_view data) {
    const std::string target = resolveLinks(path);
    struct stat existing {};
    const bool exists = stat(target.c_str(), &existing) == 0;
    if (exists) {
        if (S_ISDIR(existing.st_mode)) throw pathError("open", path, EISDIR);
        // A file the user may not write stays unwritten, as an in-place write would.
        if (access(target.c_str(), W_OK) != 0) throw pathError("open", path, errno);
    }

    TemporaryFile temp(target);
    if (!temp.created()) throw pathError("open", path, errno);
    if (exists) {
        if (fchmod(temp.fd(), existing.st_mode & 07777) != 0) throw pathError("open", path, errno);
        // Only succeeds for a privileged user; anyone else already owns what they create.
        (void)!fchown(temp.fd(), existing.st_uid, existing.st_gid);
    }
    writeAll(temp.fd(), data, path);
    if (fsync(temp.fd()) != 0 || temp.close() != 0) throw pathError("write", path, errno);
    if (temp.renameTo(target) != 0) throw pathError("rename", path, errno);

    // Make the rename itself durable; the new contents are in place either way.
    UniqueFd dir(open(parentDirectory(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir) fsync(dir.get());
}

void replaceFile(const std::string& path, std::string_view data) {
    TemporaryFile temp(path);
    if (!temp.created()) throw pathError("open", path, errno);
    const mode_t mask = umask(0);
    umask(mask);
    if (fchmod(temp.fd(), 0666 & ~mask) != 0) throw pathError("open", path, errno);
    writeAll(temp.fd(), data, path);
    // Some file systems report a failed write only here.
    if (temp.close() != 0) throw pathError("write", path, errno);
    if (temp.renameTo(path) != 0) throw pathError("rename", path, errno);
}

void removeStaleTemporaries(const std::string& path) {
    std::string target;
    try {
        target = resolveLinks(path);
    } catch (const Error&) {
        return;  // the write that follows reports the same problem
    }
    const std::string dir = parentDirectory(target);
    const std::string prefix = temporaryPrefix(target);
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(dir.c_str()), closedir);
    if (!listing) return;
    while (const dirent* entry = readdir(listing.get())) {
        if (!isTemporaryName(entry->d_name, prefix)) continue;
        // Only regular files: anything else of that name was not made by a write.
        const std::string file = dir + "/" + entry->d_name;
        struct stat info {};
        if (lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode)) unlink(file.c_str());
    }
}

}  // namespace veltrane
