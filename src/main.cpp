// veltrane: a command-line client for the Veltrane CMS API.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <memory>
#include <span>
#include <string>

#include "app/env.hpp"
#include "cli/run_command_line.hpp"
#include "cmd/root.hpp"
#include "core/error.hpp"

namespace {

// The standard logger's line: local date and time, a blank, the message, a line break. On a
// terminal the message's control characters are shown visibly: it may hold the service's text.
void logLine(const std::string& message, const veltrane::console::Streams& streams) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S ", &local);
    std::string line = stamp + streams.shownOnErr(message);
    if (line.back() != '\n') line.push_back('\n');
    std::cerr << line << std::flush;
}

// Ends the process once its output is written. libcurl and the thirty-odd libraries behind it
// tear down their global state at exit, about a millisecond of work that leaves nothing behind,
// so only the handlers registered for a quick exit run. Under the sanitizers the whole exit runs,
// for the leak check at its end.
[[noreturn]] void finish(int code) {
    std::cerr.flush();
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    std::exit(code);
#else
    std::quick_exit(code);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    veltrane::app::Env env = veltrane::app::systemEnv(veltrane::console::Streams::standard());
    const veltrane::cli::Args args(argv + 1, argv + argc);
    // The tree lives until the process ends, which frees it at once rather than node by node.
    std::unique_ptr<veltrane::cli::Command> tree;
    try {
        tree = veltrane::cmd::newTreeFor(args, env);
        veltrane::cli::runCommandLine(*tree, args, std::span<char* const>(argv + 1, args.size()));
    } catch (const veltrane::Error& e) {
        logLine(e.message(), env.streams);
        finish(1);
    }
    errno = 0;
    if (!std::cout.flush()) {
        // Output that could not be written is a failure, not a success.
        logLine(std::string("write /dev/stdout: ") + (errno != 0 ? std::strerror(errno) : "write error"), env.streams);
        finish(1);
    }
    finish(0);
}
