#include "core/read_file.hpp"

#include <fcntl.h>
#include <unistd.h>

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

std::string readWholeFile(const std::string& path) {
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) throw pathError("open", path, errno);
    return readAll(fd.get(), path);
}

}  // namespace veltrane
