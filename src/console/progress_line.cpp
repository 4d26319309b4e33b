#include "console/progress_line.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ostream>

namespace veltrane::console {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

// What a signal wipes: the width of the line on standard error now. A signal handler reads it,
// so it is set only once the text it counts is on the terminal.
volatile std::sig_atomic_t columnsToWipe = 0;

constexpr int kWipingSignals[] = {SIGINT, SIGTERM};
struct sigaction previousActions[std::size(kWipingSignals)];

void writeToTerminal(const char* text, std::size_t size) noexcept {
    while (size > 0) {
        const ssize_t n = write(STDERR_FILENO, text, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        size -= static_cast<std::size_t>(n);
    }
}

// Wipes the line, then lets the signal do what it did before: the handler that was there, or
// the end of the process with the status the signal gives. Only async-signal-safe calls.
void wipeAndResignal(int signal) {
    const int saved = errno;
    static constexpr char kBlanks[] = "                                                                ";
    std::size_t columns = static_cast<std::size_t>(columnsToWipe);
    if (columns > 0) {
        writeToTerminal("\r", 1);
        for (; columns > 0; columns -= std::min(columns, sizeof kBlanks - 1)) {
            writeToTerminal(kBlanks, std::min(columns, sizeof kBlanks - 1));
        }
        writeToTerminal("\r", 1);
        columnsToWipe = 0;
    }
    for (std::size_t i = 0; i < std::size(kWipingSignals); ++i) {
        if (kWipingSignals[i] == signal) sigaction(signal, &previousActions[i], nullptr);
    }
    errno = saved;
    raise(signal);  // delivered once this handler returns
}

void wipeOnSignals() noexcept {
    for (std::size_t i = 0; i < std::size(kWipingSignals); ++i) {
        struct sigaction action {};
        action.sa_handler = wipeAndResignal;
        sigemptyset(&action.sa_mask);
        for (const int other : kWipingSignals) sigaddset(&action.sa_mask, other);
        sigaction(kWipingSignals[i], &action, &previousActions[i]);
        // A signal the user chose to ignore stays ignored.
        if (previousActions[i].sa_handler == SIG_IGN) sigaction(kWipingSignals[i], &previousActions[i], nullptr);
    }
}

void stopWipingOnSignals() noexcept {
    for (std::size_t i = 0; i < std::size(kWipingSignals); ++i) {
        sigaction(kWipingSignals[i], &previousActions[i], nullptr);
    }
    columnsToWipe = 0;
}

}  // namespace

std::string binarySize(std::uint64_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + " B";
    static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    double value = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    while (value >= 1024 && unit + 1 < std::size(kUnits)) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
    return text;
}

ProgressLine::ProgressLine(std::ostream& terminal, std::function<std::size_t()> columns)
    : terminal_(terminal), columns_(std::move(columns)), start_(Clock::now()) {}

ProgressLine::~ProgressLine() {
    if (wipesOnSignal_) stopWipingOnSignals();
    if (drawnWidth_ == 0) return;
    try {
        terminal_ << '\r' << std::string(drawnWidth_, ' ') << '\r' << std::flush;
    } catch (...) {
        // a terminal that cannot be written to has nothing to wipe
    }
}

void ProgressLine::sent(std::uint64_t bytes, std::uint64_t total) noexcept {
    if (total < kMinimumBytes) return;
    const Clock::time_point now = Clock::now();
    if (drawnWidth_ != 0 && now - lastDraw_ < kRedrawInterval) return;
    lastDraw_ = now;
    try {
        const std::size_t room = columns();
        std::string text = "Uploading " + binarySize(bytes) + " of " + binarySize(total) + " (" +
                           std::to_string(bytes * 100 / total) + "%)";
        const double seconds = std::chrono::duration<double>(now - start_).count();
        if (bytes > 0 && seconds > 0) {
            const std::string rate =
                ", " + binarySize(static_cast<std::uint64_t>(static_cast<double>(bytes) / seconds)) + "/s";
            if (text.size() + rate.size() <= room) text += rate;  // the first thing to go on a narrow terminal
        }
        draw(text.substr(0, room), room);
    } catch (...) {
        // the line is a courtesy: the upload goes on without it
    }
}

std::size_t ProgressLine::columns() const {
    const std::size_t told = columns_ ? columns_() : 0;
    // The last column is left free: a terminal may wrap as soon as it is written.
    return (told == 0 ? kDefaultColumns : told) - 1;
}

void ProgressLine::draw(const std::string& text, std::size_t room) {
    // A window made narrower since the last draw has wrapped that line already; only what fits
    // now can be wiped.
    const std::size_t width = std::min(std::max(text.size(), drawnWidth_), room);
    std::string line = "\r" + text;
    line.append(width - text.size(), ' ');  // wipes a longer line
    if (!wipesOnSignal_) {
        wipeOnSignals();
        wipesOnSignal_ = true;
    }
    terminal_ << line << std::flush;
    drawnWidth_ = width;
    columnsToWipe = static_cast<std::sig_atomic_t>(width);
}

}  // namespace veltrane::console
