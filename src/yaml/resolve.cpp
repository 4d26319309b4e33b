#include "yaml/resolve.hpp"

#include <cstdint>
#include <limits>

#include "text/ascii.hpp"
#include "yaml/yaml11_forms.hpp"

namespace veltrane::yaml {
namespace {

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// 0-9, then a-z for 10-35, either case; 36 for anything else.
std::uint64_t digitValue(char c) {
    const char l = text::lowerASCII(c);
    if (isAsciiDigit(c)) return static_cast<std::uint64_t>(c - '0');
    return l >= 'a' && l <= 'z' ? static_cast<std::uint64_t>(l - 'a' + 10) : 36;
}

std::size_t skipDigits(std::string_view s, std::size_t pos) {
    while (pos < s.size() && isAsciiDigit(s[pos])) ++pos;
    return pos;
}

bool isReservedWord(std::string_view s) {
    static constexpr std::string_view kFirstCharacters = "~nNtTfF.+-<yYoO=";
    static constexpr std::string_view kWords[] = {
        "~",
        "null",
        "Null",
        "NULL",
        "true",
        "True",
        "TRUE",
        "false",
        "False",
        "FALSE",
        ".nan",
        ".NaN",
        ".NAN",
        ".inf",
        ".Inf",
        ".INF",
        "+.inf",
        "+.Inf",
        "+.INF",
        "-.inf",
        "-.Inf",
        "-.INF",
        "<<",
        "=",  // YAML 1.1's value key, which PyYAML refuses to build
        // YAML 1.1 booleans, still read as such by older readers.
        "y",
        "Y",
        "yes",
        "Yes",
        "YES",
        "n",
        "N",
        "no",
        "No",
        "NO",
        "on",
        "On",
        "ON",
        "off",
        "Off",
        "OFF",
    };
    if (s.empty() || s.size() > 5 || kFirstCharacters.find(s[0]) == std::string_view::npos) return false;
    for (std::string_view word : kWords) {
        if (s == word) return true;
    }
    return false;
}

// A text as yaml.v3 reads it for a number, with every underscore left out; read from the front,
// so that a text of any length is looked at without a copy.
class Plain {
public:
    explicit Plain(std::string_view s) : s_(s) { skipUnderscores(); }

    bool atEnd() const { return pos_ == s_.size(); }
    // '\0' at the end, which no form takes.
    char peek() const { return atEnd() ? '\0' : s_[pos_]; }
    void next() {
        ++pos_;
        skipUnderscores();
    }
    bool take(char c) {
        if (atEnd() || s_[pos_] != c) return false;
        next();
        return true;
    }
    // How many digits it skipped.
    std::size_t skipDigits() {
        std::size_t n = 0;
        for (; isAsciiDigit(peek()); next()) ++n;
        return n;
    }
    // How many characters are left, counting up to limit.
    std::size_t leftUpTo(std::size_t limit) const {
        Plain rest = *this;
        std::size_t n = 0;
        for (; n < limit && !rest.atEnd(); rest.next()) ++n;
        return n;
    }

private:
    void skipUnderscores() {
        while (pos_ < s_.size() && s_[pos_] == '_') ++pos_;
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

// isGoInteger after the sign.
bool isGoMagnitude(Plain s, int base, char sign) {
    if (s.atEnd()) return false;
    if (base == 0) {
        base = 10;
        if (s.peek() == '0') {
            Plain second = s;
            second.next();
            const char p = s.leftUpTo(3) == 3 ? text::lowerASCII(second.peek()) : '\0';
            base = p == 'x' ? 16 : p == 'b' ? 2 : 8;
            s.next();
            if (p == 'x' || p == 'b' || p == 'o') s.next();
        }
    }
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    const auto radix = static_cast<std::uint64_t>(base);
    std::uint64_t n = 0;
    for (; !s.atEnd(); s.next()) {
        const std::uint64_t d = digitValue(s.peek());
        if (d >= radix || n > (kMax - d) / radix) return false;
        n = n * radix + d;
    }
    constexpr auto kInt64Max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (sign == '+') return n <= kInt64Max;
    if (sign == '-') return n <= kInt64Max + 1;
    return true;
}

// strconv.ParseInt(s, base, 64) or strconv.ParseUint(s, base, 64) succeeds; base 0 takes the
// base from a 0x, 0o, 0b or 0 prefix.
bool isGoInteger(Plain s, int base) {
    const char sign = s.peek() == '+' || s.peek() == '-' ? s.peek() : '\0';
    if (sign != '\0') s.next();
    return isGoMagnitude(s, base, sign);
}

// ^[-+]?(\.[0-9]+|[0-9]+(\.[0-9]*)?)([eE][-+]?[0-9]+)?$, whatever the magnitude: 1e999 is a
// float to a YAML 1.2 reader.
bool isDecimalFloat(Plain s) {
    if (!s.take('+')) s.take('-');
    if (s.take('.')) {
        if (s.skipDigits() == 0) return false;
    } else {
        if (s.skipDigits() == 0) return false;
        if (s.take('.')) s.skipDigits();
    }
    if (s.take('e') || s.take('E')) {
        if (!s.take('+')) s.take('-');
        if (s.skipDigits() == 0) return false;
    }
    return s.atEnd();
}

// Go's rule for underscores in number literals: each one sits between two digits.
bool underscoresBetweenDigits(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '_') continue;
        if (i == 0 || i + 1 == s.size() || !isAsciiDigit(s[i - 1]) || !isAsciiDigit(s[i + 1])) return false;
    }
    return true;
}

// strconv.ParseFloat accepts a text that starts with a dot: .5, .5e-3, .5_5. Overflow (.5e999)
// counts as a float too, since YAML 1.2 readers take it as one.
bool isDotFloat(std::string_view s) { return isDecimalFloat(Plain(s)) && underscoresBetweenDigits(s); }

// One or two digits, as Go's time layouts "1", "2", "15", "4" and "5" read them.
bool readNumber(std::string_view s, std::size_t& pos, int& value) {
    if (pos >= s.size() || !isAsciiDigit(s[pos])) return false;
    value = s[pos++] - '0';
    if (pos < s.size() && isAsciiDigit(s[pos])) value = value * 10 + (s[pos++] - '0');
    return true;
}

bool expect(std::string_view s, std::size_t& pos, char c) {
    if (pos >= s.size() || s[pos] != c) return false;
    ++pos;
    return true;
}

int daysIn(int month, int year) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// h:m:s with an optional fraction of any length, ranges checked.
bool readTime(std::string_view s, std::size_t& pos) {
    int hour = 0, minute = 0, second = 0;
    if (!readNumber(s, pos, hour) || !expect(s, pos, ':') || !readNumber(s, pos, minute) || !expect(s, pos, ':') ||
        !readNumber(s, pos, second)) {
        return false;
    }
    if (hour > 23 || minute > 59 || second > 59) return false;
    // Go takes a comma as well as a period before the fraction.
    if (pos + 1 < s.size() && (s[pos] == '.' || s[pos] == ',') && isAsciiDigit(s[pos + 1])) {
        pos = skipDigits(s, pos + 1);
    }
    return true;
}

// Z or ±hh:mm.
bool readZone(std::string_view s, std::size_t& pos) {
    if (pos < s.size() && s[pos] == 'Z') {
        ++pos;
        return true;
    }
    if (s.size() - pos < 6 || (s[pos] != '+' && s[pos] != '-') || s[pos + 3] != ':') return false;
    for (std::size_t i : {pos + 1, pos + 2, pos + 4, pos + 5}) {
        if (!isAsciiDigit(s[i])) return false;
    }
    const int hours = (s[pos + 1] - '0') * 10 + (s[pos + 2] - '0');
    const int minutes = (s[pos + 4] - '0') * 10 + (s[pos + 5] - '0');
    pos += 6;
    return hours <= 24 && minutes <= 60;
}

// The layouts yaml.v3 reads as timestamps: 2006-1-2, 2006-1-2T15:4:5.999999999Z07:00 (also with
// a lower-case t) and 2006-1-2 15:4:5.999999999, with real calendar dates only.
bool isTimestamp(std::string_view s) {
    if (s.size() < 5 || skipDigits(s, 0) != 4 || s[4] != '-') return false;
    const int year = (s[0] - '0') * 1000 + (s[1] - '0') * 100 + (s[2] - '0') * 10 + (s[3] - '0');
    std::size_t pos = 5;
    int month = 0, day = 0;
    if (!readNumber(s, pos, month) || !expect(s, pos, '-') || !readNumber(s, pos, day)) return false;
    if (month < 1 || month > 12 || day < 1 || day > daysIn(month, year)) return false;
    if (pos == s.size()) return true;
    if (s[pos] == 'T' || s[pos] == 't') {
        ++pos;
        return readTime(s, pos) && readZone(s, pos) && pos == s.size();
    }
    if (s[pos] != ' ') return false;
    while (pos < s.size() && s[pos] == ' ') ++pos;  // Go's layouts take any run of spaces for one
    return readTime(s, pos) && pos == s.size();
}

// Integers, floats and timestamps, for texts that start with a digit or a sign.
bool isNumberOrTimestamp(std::string_view s) {
    if (isTimestamp(s)) return true;
    const Plain plain(s);
    if (isGoInteger(plain, 0) || isDecimalFloat(plain)) return true;
    // 0b and 0o are also read with an explicit base, which lets a sign follow the prefix (0b-11);
    // -0b101 reads as -101.
    Plain p = plain;
    const bool negative = p.take('-');
    if (!p.take('0') || (p.peek() != 'b' && p.peek() != 'o')) return false;
    const int base = p.peek() == 'b' ? 2 : 8;
    p.next();
    return negative ? isGoMagnitude(p, base, '-') : isGoInteger(p, base);
}

}  // namespace

bool resolvesToText(std::string_view s) {
    if (s.empty() || isReservedWord(s)) return false;
    const char c = s[0];
    if (c != '.' && c != '+' && c != '-' && !isAsciiDigit(c)) return true;
    // The forms of YAML 1.2 as yaml.v3 reads them, then those only YAML 1.1 readers know.
    if (c == '.' ? isDotFloat(s) : isNumberOrTimestamp(s)) return false;
    return !yaml11::isNumber(s) && !yaml11::isBase60(s) && !yaml11::isTimestamp(s);
}

}  // namespace veltrane::yaml
