// Random numbers: the C library's 15-bit generator as the system relies on it,
// and a secure source for passwords and PINs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pbase {

constexpr int kCRandMax = 32767;

// The 15-bit linear congruential generator of the C runtime the system was
// made with: state = state * 214013 + 2531011, result (state >> 16) & 0x7FFF.
class CRandom {
public:
    explicit CRandom(uint32_t seed = 1) : state_(seed) {}
    void Seed(uint32_t seed) { state_ = seed; }
    int Next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }

private:
    uint32_t state_;
};

// The process-wide generator that stands for srand/rand.
void CSrand(uint32_t seed);
int CRand();

// Bytes from the system's secure source (getrandom); false when it failed.
bool SecureRandomBytes(void* buf, size_t n);
// Uniform in [0, bound) from the secure source, without modulo bias; bound > 0.
uint32_t SecureRandomBelow(uint32_t bound);

} // namespace pbase
