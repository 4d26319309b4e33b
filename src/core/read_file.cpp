#include "core/read_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/system_error.hpp"
#include "core/unique_fd.hpp"

namespace veltrane {

std::string readAll(int fd, const std::string& path, std::size_t limit) {
    std::string content;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0 || (n < 0 && errno == EAGAIN)) return content;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw pathError("read", path, errno);
        content.append(buffer, static_cast<std::size_t>(n));
        if (content.size() > limit) throw pathError("read", path, EFBIG);
    }
}

void readAllInto(int fd, const std::string& path, std::string& out) {
    for (;;) {
        const std::size_t before = out.size();
        out.resize(before + (1 << 16));
        const ssize_t n = read(fd, out.data() + before, 1 << 16);
        out.resize(before + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        if (n == 0 || (n < 0 && errno == EAGAIN)) return;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw pathError("read", path, errno);
    }
}

std::string readWholeFile(const std::string& path) {
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) throw pathError("open", path, errno);
    return readAll(fd.get(), path);
}

}  // namespace veltrane
