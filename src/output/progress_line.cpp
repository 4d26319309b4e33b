#include "output/progress_line.hpp"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace veltrane::output {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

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

ProgressLine::ProgressLine(std::ostream& terminal) : terminal_(terminal), start_(Clock::now()) {}

ProgressLine::~ProgressLine() {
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
        std::string text = "Uploading " + binarySize(bytes) + " of " + binarySize(total) + " (" +
                           std::to_string(bytes * 100 / total) + "%)";
        const double seconds = std::chrono::duration<double>(now - start_).count();
        if (bytes > 0 && seconds > 0)
            text += ", " + binarySize(static_cast<std::uint64_t>(static_cast<double>(bytes) / seconds)) + "/s";
        draw(text);
    } catch (...) {
        // the line is a courtesy: the upload goes on without it
    }
}

void ProgressLine::draw(const std::string& text) {
    std::string line = "\r" + text;
    if (text.size() < drawnWidth_) line.append(drawnWidth_ - text.size(), ' ');  // wipes a longer line
    terminal_ << line << std::flush;
    drawnWidth_ = std::max(text.size(), drawnWidth_);
}

}  // namespace veltrane::output
