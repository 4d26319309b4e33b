#pragma once
// Rune tables generated from the Unicode character database (tools/gen_unicode_tables.py).
#include <cstddef>

namespace veltrane::text {

struct RuneRange {
    char32_t lo;
    char32_t hi;
};

struct RuneMapping {
    char32_t from;
    char32_t to;
};

// Sorted, non-overlapping ranges of printable runes.
extern const RuneRange kPrintableRanges[];
extern const std::size_t kPrintableRangeCount;

// Sorted, non-overlapping ranges of letters (Lu, Ll, Lt, Lm, Lo) and decimal digits (Nd).
extern const RuneRange kLetterRanges[];
extern const std::size_t kLetterRangeCount;
extern const RuneRange kDigitRanges[];
extern const std::size_t kDigitRangeCount;

// Simple lower-case mappings, sorted by source rune.
extern const RuneMapping kLowerMappings[];
extern const std::size_t kLowerMappingCount;

}  // namespace veltrane::text
