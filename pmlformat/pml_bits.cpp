/*
 * Packs flags eight to a byte and recognises the empty-number marker by its bit pattern.
 * Single-flag reads and writes check the index against count_, and whole-array comparisons go flag
 * by flag through IsBitOn, so PmlCreateBitArray must change count_ and bits_ together.
 */
#include "pmlformat/pml_bits.h"

#include <cstring>
#include <new>

void CPmlBitArray::SetBit(int i, int state) {
    if (i < 0 || i >= count_) return;
    uint8_t m = uint8_t(1u << (i % 8));
    if (state)
        bits_[i / 8] |= m;
    else
        bits_[i / 8] &= uint8_t(~m);
}

int CPmlBitArray::IsBitOn(int i) const {
    if (i < 0 || i >= count_) return 0;
    return (bits_[i / 8] >> (i % 8)) & 1;
}

// Fills whole bytes, so with 10 flags the 6 spare bits of the second byte change too; AreAllBits
// and BitsAreEqual stop at count_ and do not see them.
void CPmlBitArray::SetAllBits(int state) {
    std::memset(bits_, state ? 0xFF : 0, size_t(bytes()));
}

int CPmlBitArray::AreAllBits(int state) const {
    if (count_ == 0) return 0;
    for (int i = 0; i < count_; ++i)
        if (IsBitOn(i) != (state ? 1 : 0)) return 0;
    return 1;
}

int16_t PmlCreateBitArray(CPmlBitArray** pp, int n) {
    if (!pp || n < 1 || n > 32767) return 0;
    uint8_t* bits = new (std::nothrow) uint8_t[(n + 7) / 8]();
    if (!bits) return 0;
    CPmlBitArray* a = *pp;
    if (!a) {
        a = new (std::nothrow) CPmlBitArray;
        if (!a) {
            delete[] bits;
            return 0;
        }
    }
    // The old flags go only now, after both allocations succeeded; they are not copied.
    delete[] a->bits_;
    a->bits_ = bits;
    a->count_ = uint16_t(n);
    *pp = a;
    return 0;
}

void PmlDestroyBitArray(CPmlBitArray** pp) {
    if (!pp || !*pp) return;
    delete *pp;
    *pp = nullptr;
}

int BitsAreEqual(const CPmlBitArray* a, const CPmlBitArray* b) {
    if (!a && !b) return 1;
    if (!a || !b || a->count_ != b->count_) return 0;
    for (int i = 0; i < a->count_; ++i)
        if (a->IsBitOn(i) != b->IsBitOn(i)) return 0;
    return 1;
}

float* PML_SetFloatEmpty(float* f) {
    if (f) std::memcpy(f, &PML_FLOAT_EMPTY_BITS, 4);
    return f;
}

int PML_IsFloatEmpty(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u == PML_FLOAT_EMPTY_BITS ? 1 : 0;
}

float PML_EmptyFloat() {
    float f;
    PML_SetFloatEmpty(&f);
    return f;
}
