#include "platform/base/bytesum.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pbase {

uint32_t ByteSum(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    uint64_t s = 0;
    size_t i = 0;
#if defined(__SSE2__)
    // Sums of absolute differences against zero: each 16 bytes become two
    // 64-bit sums, which cannot overflow before 2^56 bytes.
    const __m128i zero = _mm_setzero_si128();
    __m128i a = zero, b = zero;
    for (; i + 32 <= n; i += 32) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16));
        a = _mm_add_epi64(a, _mm_sad_epu8(x, zero));
        b = _mm_add_epi64(b, _mm_sad_epu8(y, zero));
    }
    a = _mm_add_epi64(a, b);
    uint64_t lanes[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), a);
    s = lanes[0] + lanes[1];
#endif
    for (; i < n; ++i)
        s += p[i];
    return uint32_t(s);
}

} // namespace pbase
