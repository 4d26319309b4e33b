#pragma once
// Durations written as Go writes them: "1h2m3.5s", "500ms", "1.5µs", "0s".
#include <chrono>
#include <string>
#include <string_view>

namespace veltrane::text {

// Parses an optionally signed sequence of decimal numbers, each with an optional fraction and
// a unit (ns, us, µs, μs, ms, s, m, h); a bare "0" is accepted. Throws Error with the message
// "time: invalid duration ...", "time: missing unit in duration ..." or "time: unknown unit ...".
std::chrono::nanoseconds parseDuration(std::string_view s);

// The canonical text: hours, minutes and seconds with a fraction from one second up,
// else the largest of ms, µs and ns that fits; zero is "0s".
std::string formatDuration(std::chrono::nanoseconds d);

}  // namespace veltrane::text
