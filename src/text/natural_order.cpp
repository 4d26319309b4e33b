#include "text/natural_order.hpp"

#include <cstdint>
#include <vector>

#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace veltrane::text {
namespace {

std::vector<char32_t> runes(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const DecodedRune d = decodeRune(s.substr(i));
        out.push_back(d.rune);
        i += d.width;
    }
    return out;
}

// The value of the run of digits starting at `from`, and where the run ends. Each digit adds
// its distance from '0', also for non-ASCII digits; overflow wraps around.
std::uint64_t digitRun(const std::vector<char32_t>& r, std::size_t from, std::uint64_t value, std::size_t& end) {
    for (end = from; end < r.size() && isDigit(r[end]); ++end) {
        value = value * 10 + static_cast<std::uint64_t>(static_cast<std::int64_t>(r[end]) - '0');
    }
    return value;
}

}  // namespace

bool naturalLess(std::string_view aText, std::string_view bText) {
    const std::vector<char32_t> a = runes(aText);
    const std::vector<char32_t> b = runes(bText);
    bool digits = false;  // whether the last equal rune was a digit
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] == b[i]) {
            digits = isDigit(a[i]);
            continue;
        }
        const bool al = isLetter(a[i]);
        const bool bl = isLetter(b[i]);
        if (al && bl) return a[i] < b[i];
        // After a digit, a letter ends the number early (x1a before x10); elsewhere the letter
        // goes last.
        if (al || bl) return digits ? al : bl;

        // A zero inside a number that already has a non-zero digit is an ordinary digit; a
        // leading zero is not, so "01" and "1" get the same value and length decides.
        std::uint64_t start = 0;
        if (a[i] == '0' || b[i] == '0') {
            for (std::size_t j = i; j-- > 0 && isDigit(a[j]);) {
                if (a[j] != '0') {
                    start = 1;
                    break;
                }
            }
        }
        std::size_t ai = 0;
        std::size_t bi = 0;
        const auto an = static_cast<std::int64_t>(digitRun(a, i, start, ai));
        const auto bn = static_cast<std::int64_t>(digitRun(b, i, start, bi));
        if (an != bn) return an < bn;
        if (ai != bi) return ai < bi;
        return a[i] < b[i];
    }
    return a.size() < b.size();
}

}  // namespace veltrane::text
