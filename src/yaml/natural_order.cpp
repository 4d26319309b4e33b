#include "yaml/natural_order.hpp"

#include <cstdint>

#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace veltrane::yaml {
namespace {

// A text read rune by rune from the front, decoded as it goes: keys of any length compare
// without a copy. An ASCII text's bytes are its runes.
template <bool kASCII>
class Runes {
public:
    explicit Runes(std::string_view s) : rest_(s) { next(); }

    bool more() const { return more_; }
    char32_t rune() const { return rune_; }
    void next() {
        more_ = !rest_.empty();
        if (!more_) return;
        if constexpr (kASCII) {
            rune_ = static_cast<unsigned char>(rest_[0]);
            rest_.remove_prefix(1);
        } else {
            const text::DecodedRune d = text::decodeRune(rest_);
            rune_ = d.rune;
            rest_.remove_prefix(d.width);
        }
    }

private:
    std::string_view rest_;
    char32_t rune_ = 0;
    bool more_ = false;
};

// The value of the run of digits r starts at, counting on from value, and how many digits it
// has. Each digit adds its distance from '0', also for non-ASCII digits; overflow wraps around.
template <bool kASCII>
std::uint64_t digitRun(Runes<kASCII> r, std::uint64_t value, std::size_t& length) {
    for (length = 0; r.more() && text::isDigit(r.rune()); r.next(), ++length) {
        value = value * 10 + static_cast<std::uint64_t>(static_cast<std::int64_t>(r.rune()) - '0');
    }
    return value;
}

template <bool kASCII>
bool runesLess(Runes<kASCII> a, Runes<kASCII> b) {
    bool digits = false;   // whether the last equal rune was a digit
    bool nonZero = false;  // whether the run of equal digits before this rune has one that is not 0
    for (; a.more() && b.more(); a.next(), b.next()) {
        const char32_t x = a.rune();
        const char32_t y = b.rune();
        if (x == y) {
            digits = text::isDigit(x);
            nonZero = digits && (nonZero || x != '0');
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
        const std::uint64_t start = (x == '0' || y == '0') && nonZero ? 1 : 0;
        std::size_t aLength = 0;
        std::size_t bLength = 0;
        const auto an = static_cast<std::int64_t>(digitRun(a, start, aLength));
        const auto bn = static_cast<std::int64_t>(digitRun(b, start, bLength));
        if (an != bn) return an < bn;
        if (aLength != bLength) return aLength < bLength;
        return x < y;
    }
    return !a.more() && b.more();
}

}  // namespace

bool naturalLess(std::string_view a, std::string_view b) {
    if (text::isASCII(a) && text::isASCII(b)) return runesLess(Runes<true>(a), Runes<true>(b));
    return runesLess(Runes<false>(a), Runes<false>(b));
}

}  // namespace veltrane::yaml
