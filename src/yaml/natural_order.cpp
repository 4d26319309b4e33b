#include "yaml/natural_order.hpp"

#include <cstdint>
#include <vector>

#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace veltrane::yaml {
namespace {

// The value of the run of digits starting at `from`, and where the run ends. Each digit adds
// its distance from '0', also for non-ASCII digits; overflow wraps around.
template <typename Runes>
std::uint64_t digitRun(const Runes& r, std::size_t from, std::uint64_t value, std::size_t& end) {
    for (end = from; end < r.size() && text::isDigit(text::runeAt(r, end)); ++end) {
        value = value * 10 + static_cast<std::uint64_t>(static_cast<std::int64_t>(text::runeAt(r, end)) - '0');
    }
    return value;
}

template <typename Runes>
bool runesLess(const Runes& a, const Runes& b) {
    bool digits = false;  // whether the last equal rune was a digit
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const char32_t x = text::runeAt(a, i);
        const char32_t y = text::runeAt(b, i);
        if (x == y) {
            digits = text::isDigit(x);
            continue;
        }
        const bool al = text::isLetter(x);
        const bool bl = text::isLetter(y);
        if (al && bl) return x < y;
        // After a digit, a letter ends the number early (x1a before x10); elsewhere the letter
        // goes last.
        if (al || bl) return digits ? al : bl;

        // A zero inside a number that already has a non-zero digit is an ordinary digit; a
        // leading zero is not, so "01" and "1" get the same value and length decides.
        std::uint64_t start = 0;
        if (x == '0' || y == '0') {
            for (std::size_t j = i; j-- > 0 && text::isDigit(text::runeAt(a, j));) {
                if (text::runeAt(a, j) != '0') {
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
        return x < y;
    }
    return a.size() < b.size();
}

}  // namespace

bool naturalLess(std::string_view a, std::string_view b) {
    // Texts are compared as runes; ASCII texts are their own.
    if (text::isASCII(a) && text::isASCII(b)) return runesLess(a, b);
    std::vector<char32_t> aRunes;
    std::vector<char32_t> bRunes;
    text::decodeRunes(a, aRunes);
    text::decodeRunes(b, bRunes);
    return runesLess(aRunes, bRunes);
}

}  // namespace veltrane::yaml
