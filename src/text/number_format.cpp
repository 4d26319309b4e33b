/*
 * Formats doubles in two styles that share one source of digits. shortestDigits splits the
 * magnitude into digits and a decimal point position, and fixed or exponent lays them out;
 * formatFloat and formatJSONNumber differ in when they choose which. The sink versions try
 * writeWhole first and fall back to the string versions.
 */
#include "text/number_format.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace veltrane::text {
namespace {

// The shortest decimal digits d1 d2 ... dn of a finite, non-zero magnitude and the position of
// the decimal point: value = 0.d1d2...dn * 10^point.
struct Digits {
    std::string digits;
    int point;
};

Digits shortestDigits(double magnitude) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = text.find('e');
    Digits d;
    for (char c : text.substr(0, e)) {
        if (c != '.') d.digits.push_back(c);
    }
    // The scientific form has one digit before its point, while point counts from before the first
    // digit, hence the + 1: 1234.5 is 1.2345e+03, so the digits are 12345 and point is 4.
    d.point = std::atoi(std::string(text.substr(e + 1)).c_str()) + 1;
    return d;
}

// The point falls before, after or inside the digits. With digits 12, point -3 gives 0.00012,
// point 4 gives 1200 and point 1 gives 1.2.
std::string fixed(const Digits& d) {
    const int n = static_cast<int>(d.digits.size());
    if (d.point <= 0) return "0." + std::string(static_cast<std::size_t>(-d.point), '0') + d.digits;
    if (d.point >= n) return d.digits + std::string(static_cast<std::size_t>(d.point - n), '0');
    return d.digits.substr(0, static_cast<std::size_t>(d.point)) + "." +
           d.digits.substr(static_cast<std::size_t>(d.point));
}

// d.ddde±XX with at least minExponentDigits exponent digits.
std::string exponent(const Digits& d) {
    std::string out(1, d.digits[0]);
    if (d.digits.size() > 1) out.append(".").append(d.digits, 1);
    int exp = d.point - 1;
    out.push_back('e');
    out.push_back(exp < 0 ? '-' : '+');
    exp = std::abs(exp);
    if (exp < 10) out.push_back('0');
    out += std::to_string(exp);
    return out;
}

// Writes value when it is a whole number below limit in magnitude, zero's sign included.
bool writeWhole(TextSink& out, double value, double limit) {
    // Written as a negated comparison so that NaN, like the infinities, is turned away here. The
    // limit must stay below 2^64 for the integer cast further down.
    if (!(std::fabs(value) < limit) || value != std::trunc(value)) return false;
    char buffer[24];
    char* start = buffer;
    if (std::signbit(value)) *start++ = '-';
    const auto result = std::to_chars(start, buffer + sizeof buffer, static_cast<std::uint64_t>(std::fabs(value)));
    out.write(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
    return true;
}

}  // namespace

void writeFloat(TextSink& out, double value) {
    if (!writeWhole(out, value, 1e6)) out.write(formatFloat(value));
}

// Whole numbers below 1e15 are exact in a double and lie in the plain decimal range of
// formatJSONNumber, so both ways give the same text.
void writeJSONNumber(TextSink& out, double value) {
    if (!writeWhole(out, value, 1e15)) out.write(formatJSONNumber(value));
}

std::string formatFloat(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
    const std::string sign = std::signbit(value) ? "-" : "";
    if (value == 0) return sign + "0";
    const Digits d = shortestDigits(std::fabs(value));
    const int exp = d.point - 1;
    return sign + (exp < -4 || exp >= 6 ? exponent(d) : fixed(d));
}

std::string formatJSONNumber(double value) {
    const std::string sign = std::signbit(value) ? "-" : "";
    if (value == 0) return sign + "0";
    const double magnitude = std::fabs(value);
    const Digits d = shortestDigits(magnitude);
    if (magnitude >= 1e-6 && magnitude < 1e21) return sign + fixed(d);
    std::string out = exponent(d);
    // A negative exponent loses its padding: 1e-07 becomes 1e-7.
    const std::size_t n = out.size();
    // The sign stands third from the end just when the exponent has two digits, so 1e-10 is left
    // alone because its first exponent digit is not 0.
    if (out[n - 3] == '-' && out[n - 2] == '0') out.erase(n - 2, 1);
    return sign + out;
}

}  // namespace veltrane::text
