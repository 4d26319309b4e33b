/*
 * Parses option text into a bool or a 64-bit integer, and throws through fail when the text does
 * not fit. parseInt strips the sign, picks the base from the prefix, gathers the magnitude
 * unsigned and applies the sign last. Underscores are skipped while digits are gathered, and
 * underscoresPlacedWell judges them afterwards.
 */
#include "text/option_value.hpp"

#include <string>

#include "core/error.hpp"
#include "text/quote.hpp"

namespace veltrane::text {
namespace {

[[noreturn]] void fail(std::string_view function, std::string_view input, std::string_view reason) {
    std::string message = "strconv.";
    message.append(function).append(": parsing ").append(quote(input)).append(": ").append(reason);
    throw Error(std::move(message));
}

// Setting bit 0x20 folds ASCII capitals onto small letters. Digits already have that bit, and no
// byte other than an ASCII letter lands between a and z.
char lower(char c) { return static_cast<char>(c | 0x20); }

// Underscores must stand between digits, or between a base prefix and a digit.
bool underscoresPlacedWell(std::string_view s) {
    // An underscore is accepted just after a 0 state, and the text may not end in the _ state. So
    // 1_000 and 0x_1f pass, while _1, 1__0 and 1_ fail.
    char saw = '^';  // ^ start, 0 digit or prefix, _ underscore, ! anything else
    std::size_t i = 0;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
    bool hex = false;
    if (s.size() >= 2 && s[0] == '0' && (lower(s[1]) == 'b' || lower(s[1]) == 'o' || lower(s[1]) == 'x')) {
        i = 2;
        saw = '0';
        hex = lower(s[1]) == 'x';
    }
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if ((c >= '0' && c <= '9') || (hex && lower(c) >= 'a' && lower(c) <= 'f')) {
            saw = '0';
            continue;
        }
        if (c == '_') {
            if (saw != '0') return false;
            saw = '_';
            continue;
        }
        if (saw == '_') return false;
        saw = '!';
    }
    return saw != '_';
}

}  // namespace

bool parseBool(std::string_view s) {
    if (s == "1" || s == "t" || s == "T" || s == "TRUE" || s == "true" || s == "True") return true;
    if (s == "0" || s == "f" || s == "F" || s == "FALSE" || s == "false" || s == "False") return false;
    fail("ParseBool", s, "invalid syntax");
}

std::int64_t parseInt(std::string_view input) {
    constexpr std::string_view kFunction = "ParseInt";
    std::string_view s = input;
    if (s.empty()) fail(kFunction, input, "invalid syntax");
    bool negative = false;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }

    const std::string_view digits = s;  // what the base and underscore checks look at
    if (s.empty()) fail(kFunction, input, "invalid syntax");
    unsigned base = 10;
    // A prefix counts only with something after it: 0x alone takes the octal branch, where x is no
    // digit, and is refused. A lone 0 leaves nothing to loop over and yields 0, while 017 yields
    // 15.
    if (s[0] == '0') {
        if (s.size() >= 3 && lower(s[1]) == 'b') {
            base = 2;
            s.remove_prefix(2);
        } else if (s.size() >= 3 && lower(s[1]) == 'o') {
            base = 8;
            s.remove_prefix(2);
        } else if (s.size() >= 3 && lower(s[1]) == 'x') {
            base = 16;
            s.remove_prefix(2);
        } else {
            base = 8;
            s.remove_prefix(1);
        }
    }

    // The negative side reaches one further: -9223372036854775808 is accepted, but the same digits
    // without the minus are out of range.
    const std::uint64_t limit = negative ? (std::uint64_t{1} << 63) : (std::uint64_t{1} << 63) - 1;
    std::uint64_t value = 0;
    bool underscores = false;
    for (char c : s) {
        unsigned digit;
        if (c == '_') {
            underscores = true;
            continue;
        } else if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (lower(c) >= 'a' && lower(c) <= 'z') {
            digit = static_cast<unsigned>(lower(c) - 'a' + 10);
        } else {
            fail(kFunction, input, "invalid syntax");
        }
        if (digit >= base) fail(kFunction, input, "invalid syntax");
        // Tested before the multiplication, so value * base + digit cannot wrap around and slip
        // under the limit.
        if (value > (UINT64_MAX - digit) / base) fail(kFunction, input, "value out of range");
        value = value * base + digit;
    }
    if (underscores && !underscoresPlacedWell(digits)) fail(kFunction, input, "invalid syntax");
    if (value > limit) fail(kFunction, input, "value out of range");
    // Subtracting while still unsigned avoids signed overflow for a magnitude of 2^63, which has
    // no positive int64 counterpart.
    return negative ? static_cast<std::int64_t>(0 - value) : static_cast<std::int64_t>(value);
}

}  // namespace veltrane::text
