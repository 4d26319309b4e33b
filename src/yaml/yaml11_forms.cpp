#include "yaml/yaml11_forms.hpp"

#include <cstddef>

#include "text/hex.hpp"

namespace veltrane::yaml::yaml11 {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNonZeroDigit(char c) { return c >= '1' && c <= '9'; }
bool isDigitOrUnderscore(char c) { return isDigit(c) || c == '_'; }
bool isBinaryOrUnderscore(char c) { return c == '0' || c == '1' || c == '_'; }
bool isOctalOrUnderscore(char c) { return (c >= '0' && c <= '7') || c == '_'; }
bool isHexOrUnderscore(char c) { return text::hexDigitValue(c) >= 0 || c == '_'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Reads a text from the front, one piece of a pattern at a time. Every repetition in these
// patterns is followed by something it cannot take, so taking greedily never needs to back off.
class Cursor {
public:
    explicit Cursor(std::string_view s) : s_(s) {}

    bool atEnd() const { return pos_ == s_.size(); }
    char peek() const { return atEnd() ? '\0' : s_[pos_]; }

    bool take(char c) {
        if (atEnd() || s_[pos_] != c) return false;
        ++pos_;
        return true;
    }
    bool takeSign() { return take('+') || take('-'); }
    bool takeExponentMark() { return take('e') || take('E'); }

    // Up to max characters for which in holds; how many.
    std::size_t takeWhile(bool (*in)(char), std::size_t max = std::string_view::npos) {
        std::size_t n = 0;
        while (n < max && !atEnd() && in(s_[pos_])) {
            ++pos_;
            ++n;
        }
        return n;
    }

private:
    std::string_view s_;
    std::size_t pos_ = 0;
};

// ([eE][-+][0-9]+)? up to the end.
bool endsWithOptionalExponent(Cursor& c) {
    if (c.atEnd()) return true;
    return c.takeExponentMark() && c.takeSign() && c.takeWhile(isDigit) > 0 && c.atEnd();
}

bool isInteger(std::string_view s) {
    Cursor c(s);
    c.takeSign();
    if (c.take('0')) {
        if (c.take('b')) return c.takeWhile(isBinaryOrUnderscore) > 0 && c.atEnd();
        if (c.take('x')) return c.takeWhile(isHexOrUnderscore) > 0 && c.atEnd();
        c.takeWhile(isOctalOrUnderscore);  // none: the 0 alone
        return c.atEnd();
    }
    if (c.takeWhile(isNonZeroDigit, 1) == 0) return false;
    c.takeWhile(isDigitOrUnderscore);
    return c.atEnd();
}

bool isFloat(std::string_view s) {
    Cursor c(s);
    if (!c.take('.')) {
        c.takeSign();
        if (c.takeWhile(isDigit, 1) == 0) return false;
        c.takeWhile(isDigitOrUnderscore);
        if (!c.take('.')) return false;
    } else if (c.takeWhile(isDigit, 1) == 0) {
        return false;
    }
    c.takeWhile(isDigitOrUnderscore);
    return endsWithOptionalExponent(c);
}

// h:mm:ss with an optional fraction, then an optional zone, up to the end.
bool endsWithTime(Cursor& c) {
    if (c.takeWhile(isDigit, 2) == 0 || !c.take(':') || c.takeWhile(isDigit, 2) != 2 || !c.take(':') ||
        c.takeWhile(isDigit, 2) != 2) {
        return false;
    }
    if (c.take('.')) c.takeWhile(isDigit);
    if (c.atEnd()) return true;
    c.takeWhile(isBlank);
    if (c.take('Z')) return c.atEnd();
    if (!c.takeSign() || c.takeWhile(isDigit, 2) == 0) return false;
    if (c.take(':') && c.takeWhile(isDigit, 2) != 2) return false;
    return c.atEnd();
}

}  // namespace

bool isBase60(std::string_view s) {
    Cursor c(s);
    c.takeSign();
    if (c.takeWhile(isDigit, 1) == 0) return false;
    c.takeWhile(isDigitOrUnderscore);
    bool sexagesimal = false;
    while (c.take(':')) {
        // [0-5]?[0-9]: a second digit only after 0 to 5.
        const char first = c.peek();
        const std::size_t digits = c.takeWhile(isDigit, 2);
        if (digits == 0 || (digits == 2 && first > '5')) return false;
        sexagesimal = true;
    }
    if (!sexagesimal) return false;
    if (c.take('.')) c.takeWhile(isDigitOrUnderscore);
    return c.atEnd();
}

bool isNumber(std::string_view s) { return isInteger(s) || isFloat(s); }

bool isTimestamp(std::string_view s) {
    Cursor c(s);
    if (c.takeWhile(isDigit, 5) != 4 || !c.take('-')) return false;  // four digits, no more
    const std::size_t monthDigits = c.takeWhile(isDigit, 2);
    if (monthDigits == 0 || !c.take('-')) return false;
    const std::size_t dayDigits = c.takeWhile(isDigit, 2);
    if (dayDigits == 0) return false;
    if (c.atEnd()) return monthDigits == 2 && dayDigits == 2;  // a date alone has all its digits
    if (!c.take('T') && !c.take('t') && c.takeWhile(isBlank) == 0) return false;
    return endsWithTime(c);
}

}  // namespace veltrane::yaml::yaml11
