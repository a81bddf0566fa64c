// Byte-layout codec. Every stored record (project file, survey data files,
// clipboard blocks, tagged-format headers) is a 32-bit Windows little-endian
// layout and is read and written field by field through these helpers, never
// by copying a C++ struct.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace pbase {

// Loads and stores at an address; the caller has checked the bounds.
inline uint8_t LoadU8(const uint8_t* p) {
    return p[0];
}
inline uint16_t LoadU16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
inline int16_t LoadI16(const uint8_t* p) {
    return int16_t(LoadU16(p));
}
inline uint32_t LoadU32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline int32_t LoadI32(const uint8_t* p) {
    return int32_t(LoadU32(p));
}
inline uint64_t LoadU64(const uint8_t* p) {
    return uint64_t(LoadU32(p)) | (uint64_t(LoadU32(p + 4)) << 32);
}
inline int64_t LoadI64(const uint8_t* p) {
    return int64_t(LoadU64(p));
}
inline float LoadF32(const uint8_t* p) {
    uint32_t u = LoadU32(p);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
inline double LoadF64(const uint8_t* p) {
    uint64_t u = LoadU64(p);
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

inline void StoreU8(uint8_t* p, uint8_t v) {
    p[0] = v;
}
inline void StoreU16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void StoreI16(uint8_t* p, int16_t v) {
    StoreU16(p, uint16_t(v));
}
inline void StoreU32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
inline void StoreI32(uint8_t* p, int32_t v) {
    StoreU32(p, uint32_t(v));
}
inline void StoreU64(uint8_t* p, uint64_t v) {
    StoreU32(p, uint32_t(v));
    StoreU32(p + 4, uint32_t(v >> 32));
}
inline void StoreI64(uint8_t* p, int64_t v) {
    StoreU64(p, uint64_t(v));
}
inline void StoreF32(uint8_t* p, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    StoreU32(p, u);
}
inline void StoreF64(uint8_t* p, double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    StoreU64(p, u);
}

// A reading cursor over bytes that refuses to read past what is there: a read
// that would run past the end reads nothing, returns zero and sets the cursor
// failed for good (Ok() is false). Callers read a whole record, then test Ok().
class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const void* data, size_t size)
        : p_(static_cast<const uint8_t*>(data)), size_(data ? size : 0) {}

    bool Ok() const { return ok_; }
    void Fail() { ok_ = false; }
    size_t Pos() const { return pos_; }
    size_t Size() const { return size_; }
    size_t Remaining() const { return size_ - pos_; }
    bool Has(size_t n) const { return ok_ && n <= size_ - pos_; }
    const uint8_t* Data() const { return p_; }
    const uint8_t* Here() const { return p_ + pos_; }

    uint8_t U8() { return Need(1) ? LoadU8(Advance(1)) : 0; }
    int8_t I8() { return int8_t(U8()); }
    uint16_t U16() { return Need(2) ? LoadU16(Advance(2)) : 0; }
    int16_t I16() { return int16_t(U16()); }
    uint32_t U32() { return Need(4) ? LoadU32(Advance(4)) : 0; }
    int32_t I32() { return int32_t(U32()); }
    uint64_t U64() { return Need(8) ? LoadU64(Advance(8)) : 0; }
    int64_t I64() { return int64_t(U64()); }
    float F32() { return Need(4) ? LoadF32(Advance(4)) : 0.0f; }
    double F64() { return Need(8) ? LoadF64(Advance(8)) : 0.0; }

    // Copies n bytes; on shortage copies nothing (dst is zeroed) and fails.
    bool Bytes(void* dst, size_t n) {
        if (!Need(n)) {
            if (dst && n) std::memset(dst, 0, n);
            return false;
        }
        if (n) std::memcpy(dst, Advance(n), n);
        return true;
    }
    // A pointer to the next n bytes, consumed; null on shortage.
    const uint8_t* Take(size_t n) { return Need(n) ? Advance(n) : nullptr; }
    bool Skip(size_t n) {
        if (!Need(n)) return false;
        pos_ += n;
        return true;
    }
    bool Seek(size_t pos) {
        if (!ok_ || pos > size_) {
            ok_ = false;
            return false;
        }
        pos_ = pos;
        return true;
    }
    // A cursor over the next n bytes, which this one skips; a failed cursor
    // when fewer are there.
    ByteReader Sub(size_t n) {
        if (!Need(n)) {
            ByteReader r;
            r.ok_ = false;
            return r;
        }
        return ByteReader(Advance(n), n);
    }

private:
    bool Need(size_t n) {
        if (!ok_ || n > size_ - pos_) {
            ok_ = false;
            return false;
        }
        return true;
    }
    const uint8_t* Advance(size_t n) {
        const uint8_t* q = p_ + pos_;
        pos_ += n;
        return q;
    }

    const uint8_t* p_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    bool ok_ = true;
};

// Puts of the writers, shared by the growing and the fixed form.
template <class Derived> class ByteWriterBase {
public:
    void U8(uint8_t v) { Put(&v, 1); }
    void I8(int8_t v) { U8(uint8_t(v)); }
    void U16(uint16_t v) {
        uint8_t b[2];
        StoreU16(b, v);
        Put(b, 2);
    }
    void I16(int16_t v) { U16(uint16_t(v)); }
    void U32(uint32_t v) {
        uint8_t b[4];
        StoreU32(b, v);
        Put(b, 4);
    }
    void I32(int32_t v) { U32(uint32_t(v)); }
    void U64(uint64_t v) {
        uint8_t b[8];
        StoreU64(b, v);
        Put(b, 8);
    }
    void I64(int64_t v) { U64(uint64_t(v)); }
    void F32(float f) {
        uint8_t b[4];
        StoreF32(b, f);
        Put(b, 4);
    }
    void F64(double d) {
        uint8_t b[8];
        StoreF64(b, d);
        Put(b, 8);
    }
    void Bytes(const void* src, size_t n) { Put(src, n); }
    void Zeros(size_t n) {
        static const uint8_t z[64] = {};
        while (n) {
            size_t k = n < sizeof z ? n : sizeof z;
            Put(z, k);
            n -= k;
        }
    }
    // A text in a fixed field of width bytes: cut to width, padded with zeros.
    void FixedStr(std::string_view s, size_t width) {
        size_t k = s.size() < width ? s.size() : width;
        Put(s.data(), k);
        Zeros(width - k);
    }

private:
    void Put(const void* src, size_t n) { static_cast<Derived*>(this)->PutRaw(src, n); }
};

// Appends to a byte vector.
class ByteWriter : public ByteWriterBase<ByteWriter> {
public:
    explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}
    size_t Pos() const { return out_.size(); }
    void PatchU16(size_t at, uint16_t v) { StoreU16(out_.data() + at, v); }
    void PatchU32(size_t at, uint32_t v) { StoreU32(out_.data() + at, v); }
    void PutRaw(const void* src, size_t n) {
        const uint8_t* s = static_cast<const uint8_t*>(src);
        out_.insert(out_.end(), s, s + n);
    }

private:
    std::vector<uint8_t>& out_;
};

// Writes into a fixed buffer of a record's exact size; a put that does not
// fit writes nothing and fails the writer for good.
class SpanWriter : public ByteWriterBase<SpanWriter> {
public:
    SpanWriter(void* buf, size_t size) : p_(static_cast<uint8_t*>(buf)), size_(size) {}
    bool Ok() const { return ok_; }
    size_t Pos() const { return pos_; }
    size_t Remaining() const { return size_ - pos_; }
    bool Seek(size_t pos) {
        if (pos > size_) {
            ok_ = false;
            return false;
        }
        pos_ = pos;
        return true;
    }
    void PutRaw(const void* src, size_t n) {
        if (!ok_ || n > size_ - pos_) {
            ok_ = false;
            return;
        }
        if (n) std::memcpy(p_ + pos_, src, n);
        pos_ += n;
    }

private:
    uint8_t* p_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
};

} // namespace pbase
