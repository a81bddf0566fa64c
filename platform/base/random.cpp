/*
 * Keeps one process-wide 15-bit generator for repeatable sequences, and draws secure bytes from
 * getrandom, which SecureRandomBelow turns into bounded numbers by rejection.
 */
#include "platform/base/random.h"

#include <cerrno>
#include <sys/random.h>

namespace pbase {

namespace {
CRandom g_crand;
}

void CSrand(uint32_t seed) {
    g_crand.Seed(seed);
}
int CRand() {
    return g_crand.Next();
}

bool SecureRandomBytes(void* buf, size_t n) {
    auto* p = static_cast<uint8_t*>(buf);
    while (n) {
        ssize_t k = getrandom(p, n, 0);
        if (k < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += k;
        n -= size_t(k);
    }
    return true;
}

uint32_t SecureRandomBelow(uint32_t bound) {
    if (bound <= 1) return 0;
    // Reject the values above the largest multiple of bound.
    uint32_t limit = uint32_t(0x100000000ULL - (0x100000000ULL % bound));
    for (;;) {
        uint32_t r = 0;
        if (!SecureRandomBytes(&r, sizeof r)) return 0;
        // For a power of two limit wraps to 0 and every draw is kept; for 3 only 4294967295 is
        // rejected.
        if (limit == 0 || r < limit) return r % bound;
    }
}

} // namespace pbase
