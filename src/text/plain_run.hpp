#pragma once
// Finding, sixteen bytes at a time, where a run of ordinary text ends: most texts in an answer
// are long runs of printable ASCII that need no care at all.
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace veltrane::text {

// The first byte in [p, end) that is a C0 control, a byte from 0x80 up, or one of Stops; end
// when there is none.
template <char... Stops>
const char* plainRunEnd(const char* p, const char* end) noexcept {
#if defined(__SSE2__)
    const __m128i blank = _mm_set1_epi8(0x20);
    while (end - p >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // A signed comparison: bytes from 0x80 up are negative, so below the blank as well.
        __m128i stop = _mm_cmplt_epi8(chunk, blank);
        ((stop = _mm_or_si128(stop, _mm_cmpeq_epi8(chunk, _mm_set1_epi8(Stops)))), ...);
        const int mask = _mm_movemask_epi8(stop);
        if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    for (; p != end; ++p) {
        const auto b = static_cast<unsigned char>(*p);
        if (b < 0x20 || b >= 0x80 || ((*p == Stops) || ...)) return p;
    }
    return p;
}

}  // namespace veltrane::text
