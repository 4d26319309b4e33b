/*
 * Formats the system clock's current time as UTC text, with the milliseconds worked out separately
 * because time_t holds whole seconds.
 */
#include "clock.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace veltrane::devserver {

std::string timestamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // 1700000000123 ms since the epoch leaves 123.
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    // gmtime_r fills the local tm, so concurrent calls share no buffer.
    gmtime_r(&seconds, &utc);
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return text;
}

}  // namespace veltrane::devserver
