// A compact set of flags and the empty-number marker of scale values.
#pragma once

#include "pmlformat/pml_defs.h"

// n flags (1 to 32,767); bit i is bit (i mod 8) of byte (i div 8), counting
// from the least significant bit. Made and freed only through
// PmlCreateBitArray and PmlDestroyBitArray.
class BRINDLEX_API CPmlBitArray {
public:
    void SetBit(int i, int state);
    int IsBitOn(int i) const;
    void SetAllBits(int state);
    int AreAllBits(int state) const;
    int GetCount() const { return count_; }

private:
    friend BRINDLEX_API int16_t PmlCreateBitArray(CPmlBitArray** pp, int n);
    friend BRINDLEX_API void PmlDestroyBitArray(CPmlBitArray** pp);
    friend BRINDLEX_API int BitsAreEqual(const CPmlBitArray* a, const CPmlBitArray* b);
    CPmlBitArray() = default;
    ~CPmlBitArray() { delete[] bits_; }
    int bytes() const { return (count_ + 7) / 8; }
    uint16_t count_ = 0;
    uint8_t* bits_ = nullptr;
};

// Makes the array (or re-sizes the one held) with n cleared bits; nothing for
// n outside 1 to 32,767 or a null pointer. When memory is short the pointer
// keeps the old array. Always 0.
BRINDLEX_API int16_t PmlCreateBitArray(CPmlBitArray** pp, int n);
BRINDLEX_API void PmlDestroyBitArray(CPmlBitArray** pp);
// 1 when both are null, or both have the same count and the same n bits.
BRINDLEX_API int BitsAreEqual(const CPmlBitArray* a, const CPmlBitArray* b);

// The marker of "no number": the float whose bits are 0x013E8EE5, compared bit
// for bit, never arithmetically.
constexpr uint32_t PML_FLOAT_EMPTY_BITS = 0x013E8EE5u;
BRINDLEX_API float* PML_SetFloatEmpty(float* f);
BRINDLEX_API int PML_IsFloatEmpty(float f);
BRINDLEX_API float PML_EmptyFloat();
