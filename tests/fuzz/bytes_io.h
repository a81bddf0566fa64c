// A section of a record file read from bytes held in memory, for the fuzz
// targets of the section readers.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/base/codec.h"
#include "tiles/txsty.h"
#include "util/vellcore.h"

// The record-file reads over the bytes: sized records, blocks of the
// revision's form, raw bytes and checksums, with the running byte sum.
class BytesIO : public TILE_RCDIO {
public:
    BytesIO(int revision, const uint8_t* data, size_t size) : rev_(revision), r_(data, size) {}
    int Revision() const override { return rev_; }
    // Length and bytes are both checked before the copy, so on a refusal buf and the sum are
    // untouched and *len stays 0, though a length already read remains consumed. Code 5 means too
    // few bytes left, 3 a length out of range.
    int ReadSized(void* buf, int* len, int max, uint32_t* cs) override {
        *len = 0;
        if (!r_.Has(2)) return 5;
        const uint8_t* l = r_.Take(2);
        // The length is signed: a stored 0xFFFF becomes -1 and is refused with 3.
        int n = int16_t(pbase::LoadU16(l));
        if (n < 0 || n > max) return 3;
        if (!r_.Has(size_t(n))) return 5;
        std::memcpy(buf, r_.Take(size_t(n)), size_t(n));
        Sum(cs, l, 2);
        Sum(cs, static_cast<uint8_t*>(buf), size_t(n));
        *len = n;
        return 0;
    }
    int ReadBlock(void** holder, uint32_t* cs) override {
        int32_t n;
        if (rev_ > 2917) {
            if (!r_.Has(4)) return 5;
            const uint8_t* l = r_.Take(4);
            n = pbase::LoadI32(l);
            Sum(cs, l, 4);
        } else {
            if (!r_.Has(2)) return 5;
            const uint8_t* l = r_.Take(2);
            // The older form counts 16-bit words in the low 14 bits: 0xC003 gives 3 words, so 6
            // bytes. The sum still takes the two length bytes as stored, mask or not.
            n = (pbase::LoadU16(l) & 0x3FFF) * 2;
            Sum(cs, l, 2);
        }
        MORVELL_UTIL* u = MORVELL_UTIL::Registered();
        if (n < 0) return 3;
        if (n == 0) {
            u->ShoFree(holder);
            return 0;
        }
        // Checked before the resize, so a huge claimed length allocates nothing and the holder
        // keeps its old block.
        if (!r_.Has(size_t(n))) return 5;
        if (!u->ShoReSize(holder, n)) return 1;
        return ReadBytes(*holder, n, cs);
    }
    int ReadBytes(void* buf, int n, uint32_t* cs) override {
        if (n < 0) return 3;
        if (!r_.Has(size_t(n))) return 5;
        std::memcpy(buf, r_.Take(size_t(n)), size_t(n));
        Sum(cs, static_cast<uint8_t*>(buf), size_t(n));
        return 0;
    }
    // The four stored bytes are consumed even on a mismatch and do not enter any sum.
    int ReadCS(uint32_t expected) override {
        if (!r_.Has(4)) return 5;
        return pbase::LoadU32(r_.Take(4)) == expected ? 0 : 3;
    }
    int WriteSized(const void*, int, uint32_t*) override { return 7; }
    int WriteBlock(const void*, uint32_t*) override { return 7; }
    int WriteBytes(const void*, int, uint32_t*) override { return 7; }
    int WriteCS(uint32_t) override { return 7; }

private:
    // Adds to the caller's running total, wrapping at 32 bits; a null cs skips the summing.
    static void Sum(uint32_t* cs, const uint8_t* p, size_t n) {
        if (cs)
            for (size_t i = 0; i < n; ++i)
                *cs += p[i];
    }
    int rev_;
    pbase::ByteReader r_;
};
