// veltrane: a command-line client for the Veltrane CMS API.
#include <cerrno>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>

#include "app/env.hpp"
#include "cmd/root.hpp"
#include "core/error.hpp"
#include "text/visible_controls.hpp"

namespace {

// The standard logger's line: local date and time, a blank, the message, a line break. On a
// terminal the message's control characters are shown visibly: it may hold the service's text.
void logLine(const std::string& message, bool errIsTerminal) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S ", &local);
    std::string line = stamp + (errIsTerminal ? veltrane::text::visibleControls(message) : message);
    if (line.back() != '\n') line.push_back('\n');
    std::cerr << line << std::flush;
}

}  // namespace

int main(int argc, char** argv) {
    veltrane::app::Env env = veltrane::app::systemEnv(std::cout, std::cerr);
    try {
        veltrane::cmd::Execute(veltrane::cli::Args(argv + 1, argv + argc), env);
    } catch (const veltrane::Error& e) {
        logLine(e.message(), env.errIsTerminal);
        return 1;
    }
    errno = 0;
    if (!std::cout.flush()) {
        // Output that could not be written is a failure, not a success.
        logLine(std::string("write /dev/stdout: ") + (errno != 0 ? std::strerror(errno) : "write error"),
                env.errIsTerminal);
        return 1;
    }
    return 0;
}
