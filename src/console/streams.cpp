#include "console/streams.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <iostream>

namespace veltrane::console {

Streams Streams::standard() {
    Streams streams(std::cout, std::cerr);
    streams.setTerminals(isatty(STDOUT_FILENO) == 1, isatty(STDERR_FILENO) == 1, [] {
        winsize size{};
        return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? std::size_t{size.ws_col} : std::size_t{0};
    });
    return streams;
}

std::string Streams::shownOnErr(std::string_view message) const {
    return errIsTerminal_ ? text::visibleControls(message) : std::string(message);
}

std::unique_ptr<ProgressLine> Streams::progressLine() const {
    return errIsTerminal_ ? std::make_unique<ProgressLine>(*err_, errColumns_) : nullptr;
}

void Streams::setTerminals(bool out, bool err, std::function<std::size_t()> errColumns) {
    outIsTerminal_ = out;
    errIsTerminal_ = err;
    if (errColumns) errColumns_ = std::move(errColumns);
}

}  // namespace veltrane::console
