/*
 * Converts between nanosecond counts and texts such as "1h30m". The parser strips an optional
 * sign, then reads pairs of number and unit, adding them to an unsigned total, and applies the
 * sign at the end. The formatter fills a buffer from its end toward its front, smallest unit
 * first, so it need not know the length beforehand.
 */
#include "text/duration.hpp"

#include <cstdint>

#include "core/error.hpp"
#include "text/utf8.hpp"

namespace veltrane::text {
namespace {

// The magnitude of the lowest int64 value, one more than that of the highest. The sums are checked
// against it, and a positive result is held to one less at the end.
constexpr std::uint64_t kMaxMagnitude = std::uint64_t{1} << 63;

// The quoting of duration messages: control and non-ASCII bytes as \xNN, '"' and '\' escaped.
std::string durationQuote(std::string_view s) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80 || c < ' ') {
            // A non-ASCII character is escaped over its whole width, so µ comes out as \xc2\xb5.
            std::size_t width = c < 0x80 ? 1 : decodeRune(s.substr(i)).width;
            for (std::size_t j = 0; j < width; ++j) {
                const auto b = static_cast<unsigned char>(s[i + j]);
                out += "\\x";
                out.push_back(hex[b >> 4]);
                out.push_back(hex[b & 0xF]);
            }
            i += width;
            continue;
        }
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(static_cast<char>(c));
        ++i;
    }
    out.push_back('"');
    return out;
}

[[noreturn]] void invalid(std::string_view orig) { throw Error("time: invalid duration " + durationQuote(orig)); }

// Returns 0 for an unknown unit, which the parser turns into an error before it divides by the
// result.
std::uint64_t unitNanoseconds(std::string_view unit) {
    if (unit == "ns") return 1;
    // Both the micro sign (U+00B5) and the Greek letter mu (U+03BC) are accepted.
    if (unit == "us" || unit == "\u00B5s" || unit == "\u03BCs") return 1000;
    if (unit == "ms") return 1000000;
    if (unit == "s") return 1000000000;
    if (unit == "m") return 60ULL * 1000000000;
    if (unit == "h") return 3600ULL * 1000000000;
    return 0;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::chrono::nanoseconds parseDuration(std::string_view orig) {
    std::string_view s = orig;
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // A single zero, signed or not, is the one number that needs no unit; "00" goes on to fail for
    // its missing unit.
    if (s == "0") return std::chrono::nanoseconds{0};
    if (s.empty()) invalid(orig);

    std::uint64_t total = 0;
    while (!s.empty()) {
        if (!(s[0] == '.' || isDigit(s[0]))) invalid(orig);

        // Integer part; overflow makes the whole text invalid.
        std::uint64_t whole = 0;
        std::size_t i = 0;
        for (; i < s.size() && isDigit(s[i]); ++i) {
            // Tested before multiplying, so that the product and the added digit still fit in 64
            // bits and the test after them sees a true value.
            if (whole > kMaxMagnitude / 10) invalid(orig);
            whole = whole * 10 + static_cast<std::uint64_t>(s[i] - '0');
            if (whole > kMaxMagnitude) invalid(orig);
        }
        const bool hasWhole = i > 0;
        s.remove_prefix(i);

        // Fraction; digits beyond what fits only stop adding precision.
        std::uint64_t fraction = 0;
        double scale = 1;
        bool hasFraction = false;
        if (!s.empty() && s[0] == '.') {
            s.remove_prefix(1);
            bool overflow = false;
            std::size_t j = 0;
            for (; j < s.size() && isDigit(s[j]); ++j) {
                // Further digits are still consumed, so that the unit is looked for after the last
                // of them.
                if (overflow) continue;
                if (fraction > (kMaxMagnitude - 1) / 10) {
                    overflow = true;
                    continue;
                }
                std::uint64_t next = fraction * 10 + static_cast<std::uint64_t>(s[j] - '0');
                if (next > kMaxMagnitude) {
                    overflow = true;
                    continue;
                }
                fraction = next;
                scale *= 10;
            }
            hasFraction = j > 0;
            s.remove_prefix(j);
        }
        if (!hasWhole && !hasFraction) invalid(orig);

        // The unit runs up to the next digit or point, so "1h30m" yields "h" and then "m", while
        // "1 h" yields " h" and fails as unknown.
        std::size_t unitLength = 0;
        while (unitLength < s.size() && s[unitLength] != '.' && !isDigit(s[unitLength])) ++unitLength;
        if (unitLength == 0) throw Error("time: missing unit in duration " + durationQuote(orig));
        std::string_view unitText = s.substr(0, unitLength);
        s.remove_prefix(unitLength);
        const std::uint64_t unit = unitNanoseconds(unitText);
        if (unit == 0) {
            throw Error("time: unknown unit " + durationQuote(unitText) + " in duration " + durationQuote(orig));
        }

        // Dividing the limit by the unit finds an overflow before the multiplication could wrap.
        if (whole > kMaxMagnitude / unit) invalid(orig);
        whole *= unit;
        if (fraction > 0) {
            // For "1.5h" fraction is 5 and scale 10, which adds 1.8e12 to the 3.6e12 of the whole
            // hour. The cast truncates, so "0.5ns" adds nothing.
            whole += static_cast<std::uint64_t>(static_cast<double>(fraction) * (static_cast<double>(unit) / scale));
            if (whole > kMaxMagnitude) invalid(orig);
        }
        total += whole;
        if (total > kMaxMagnitude) invalid(orig);
    }
    // Negating while unsigned lets a total of 2^63 become the lowest int64 value, which has no
    // positive counterpart.
    if (negative) return std::chrono::nanoseconds{static_cast<std::int64_t>(0 - total)};
    if (total > kMaxMagnitude - 1) invalid(orig);
    return std::chrono::nanoseconds{static_cast<std::int64_t>(total)};
}

namespace {

// Writes the fraction v / 10^precision without trailing zeros (and without the point when it
// is zero) in front of end; returns the new start and v / 10^precision.
char* writeFraction(char* end, std::uint64_t& v, int precision) {
    // Turns true at the first nonzero digit from the right and stays so, which drops trailing
    // zeros but keeps inner ones. With v 1200000 and precision 6 it writes ".2" and leaves v at 1.
    bool print = false;
    for (int i = 0; i < precision; ++i) {
        const auto digit = static_cast<char>(v % 10);
        print = print || digit != 0;
        if (print) *--end = static_cast<char>('0' + digit);
        v /= 10;
    }
    if (print) *--end = '.';
    return end;
}

char* writeInteger(char* end, std::uint64_t v) {
    // The body runs at least once so that zero is written as "0", as the seconds of "1m0s" need.
    do {
        *--end = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0);
    return end;
}

}  // namespace

std::string formatDuration(std::chrono::nanoseconds d) {
    // Large enough for the longest result, "-2562047h47m16.854775808s", at 25 characters.
    char buffer[32];
    char* end = buffer + sizeof buffer;
    char* p = end;
    const std::int64_t count = d.count();
    const bool negative = count < 0;
    // Negated as unsigned because the lowest int64 value cannot be negated as signed.
    std::uint64_t u = negative ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);

    if (u < 1000000000) {
        // Below one second the unit shrinks: 1.2ms, 3µs, 7ns.
        *--p = 's';
        int precision;
        if (u == 0) {
            *--p = '0';
            return std::string(p, end);
        } else if (u < 1000) {
            precision = 0;
            *--p = 'n';
        } else if (u < 1000000) {
            // The two UTF-8 bytes of µ are stored last byte first, because the text grows toward
            // the front.
            precision = 3;
            *--p = '\xB5';  // µ, U+00B5
            *--p = '\xC2';
        } else {
            precision = 6;
            *--p = 'm';
        }
        p = writeFraction(p, u, precision);
        p = writeInteger(p, u);
    } else {
        *--p = 's';
        // Leaves whole seconds in u. For 5400000000000 ns that is 5400: seconds 0, then 90 minutes
        // split into 30 and 1 hour, giving "1h30m0s".
        p = writeFraction(p, u, 9);
        p = writeInteger(p, u % 60);
        u /= 60;
        if (u > 0) {
            *--p = 'm';
            p = writeInteger(p, u % 60);
            u /= 60;
            if (u > 0) {
                *--p = 'h';
                // Hours are the largest unit and are not reduced, so two days read "48h0m0s".
                p = writeInteger(p, u);
            }
        }
    }
    if (negative) *--p = '-';
    return std::string(p, end);
}

}  // namespace veltrane::text
