// veltrane: a command-line client for the Veltrane CMS API.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <iostream>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>

#include "app/env.hpp"
#include "cli/run_command_line.hpp"
#include "cmd/root.hpp"
#include "core/error.hpp"

// g++ names AddressSanitizer with a macro, clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define VELTRANE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELTRANE_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

// The standard logger's local date and time and a blank, "2027/01/05 10:00:00 ", in stamp; its
// length.
std::size_t writeStamp(char (&stamp)[32]) noexcept {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S ", &local);
}

// The standard logger's line: the stamp, the message, a line break. On a terminal the message's
// control characters are shown visibly: it may hold the service's text.
void logLine(const std::string& message, const veltrane::console::Streams& streams) {
    char stamp[32];
    std::string line = std::string(stamp, writeStamp(stamp)) + streams.shownOnErr(message);
    if (line.back() != '\n') line.push_back('\n');
    std::cerr << line << std::flush;
}

// The logger's line for memory that ran out, the one line such a failure shows. It takes no
// memory, since what failed may fail again; for that reason too, the usage that shows after
// other failures is left out.
void logOutOfMemory() noexcept {
    constexpr std::string_view kMessage = "out of memory\n";
    char stamp[32];
    char line[sizeof stamp + kMessage.size()];
    const std::size_t length = writeStamp(stamp);
    std::memcpy(line, stamp, length);
    std::memcpy(line + length, kMessage.data(), kMessage.size());
    if (write(STDERR_FILENO, line, length + kMessage.size()) < 0) return;  // nowhere left to tell
}

// Ends the process once its output is written. libcurl and the thirty-odd libraries behind it
// tear down their global state at exit, about a millisecond of work that leaves nothing behind,
// so only the handlers registered for a quick exit run. Under the sanitizers the whole exit runs,
// for the leak check at its end.
[[noreturn]] void finish(int code) {
    std::cerr.flush();
    std::fflush(nullptr);
#ifdef VELTRANE_ADDRESS_SANITIZER
    std::exit(code);
#else
    std::quick_exit(code);
#endif
}

std::terminate_handler defaultTerminate = nullptr;

// An exception that nothing catches: memory that ran out before main (the static objects of
// yaml-cpp hold texts) or where nothing may be thrown ends as it does in main, anything else as
// it would have.
[[noreturn]] void onTerminate() {
    try {
        if (const std::exception_ptr current = std::current_exception()) std::rethrow_exception(current);
    } catch (const std::bad_alloc&) {
        logOutOfMemory();
        std::_Exit(1);
    } catch (...) {
    }
    defaultTerminate();
    std::abort();
}

// Before every static object without a priority of its own.
__attribute__((constructor(101))) void takeOverTerminate() { defaultTerminate = std::set_terminate(onTerminate); }

// Runs the command line and ends the process: status 0 when it succeeded and its output was
// written, else 1 with the failure logged.
[[noreturn]] void run(int argc, char** argv) {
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

}  // namespace

int main(int argc, char** argv) {
    try {
        run(argc, argv);
    } catch (const std::bad_alloc&) {
        logOutOfMemory();
        finish(1);
    }
}
