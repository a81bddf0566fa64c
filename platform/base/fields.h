// Stored records described once. A record's layout is one function template
// over the direction, in the file that owns the record:
//
//     template <class IO> void Fields(IO& io, TILE_SMALL& t) {
//         io.U8("kind", t.kind);
//         io.U8("reserved1", t.reserved1);
//         io.U16("cell2", t.cell2);
//         ...
//         ZQ_PTR(io, "text", t.text);
//     }
//
// FieldReader runs it to read the record, FieldWriter to write it and
// FieldLister to list its layout (name, offset, width, stored or run-time),
// so the reader and the writer are the same lines and cannot disagree.
//
// What a description may say of a field:
//   U8 .. F64, Bytes, Array   stored as it is (little-endian, width by name)
//   ZQ_PACKED                 a scalar below its alignment, by value
//   ZQ_PTR, ZQ_PTRS           a pointer (or utility holder): 4 zero bytes
//                             stored, null when read. Records are packed to
//                             4 bytes, where a pointer field takes no
//                             reference, so the reader clears it through the
//                             macro's lambda
//   Text, Chars               a text in a fixed field: Text stores it to its
//                             terminator and zeros after (and reads it so),
//                             Chars keeps every byte; both end it with a
//                             zero when read
//   RunTime                   run-time state: stored as a reader leaves it
//                             (zero, or the value asRead given) and set so
//                             when read
//   RunTimeBits               a word whose masked bits are run-time: stored
//                             as a reader leaves them (the value asRead, 0
//                             unless given) and set so when read
//   Unkept                    a field the file holds as the writer had it
//                             and a reader does not take: stored as it
//                             stands, left as it was when read
//   ReadOnly                  a field a reader takes that the writer stores
//                             as zero
//   UnkeptBits                a word whose masked bits the file holds as the
//                             writer had them and a reader does not keep:
//                             stored as they stand, set to asRead when read
//   FlagBits                  a word whose bits follow more than one of these
//                             rules (FlagRules): run-time bits, unkept bits,
//                             and read-only bits a reader takes and the
//                             writer stores as zero
//   Zero, ZeroTo              bytes no field holds (n of them, or up to an
//                             offset): stored as zero, skipped when read
//   At                        the offset the next field stands at; a
//                             description that drifts from its layout fails
//   Sub, Subs, Tail           a nested record, by its own Fields; an array
//                             of them; a tail of a counted number of them
//   Run                       a counted run of scalars
//   RunFlags                  a counted run of flag words, each word's bits
//                             following the rules given (FlagBits)
//   ZQ_PTR_MARK               a pointer stored as a mark that what it points
//                             to follows the record: 1 when it is set, 0 when
//                             null; null when read, the mark kept for the
//                             caller (FieldReader::Marks, a bit a mark in
//                             the order they stand)
// A field that is run-time is thereby written as a reader leaves it, so a
// save before and after a layout gives the same bytes.
//
// Descriptions are plain templates in the global namespace (or the record's),
// found by argument-dependent lookup from the drivers below. The writer runs
// the description over a const record through a cast: no IO but the reader
// stores into the record.
#pragma once

#include "platform/base/codec.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

// A pointer field, cleared by the reader (see above).
#define ZQ_PTR(io, name, field) (io).Ptr(name, [&] { (field) = {}; })
// A pointer stored as a mark that its block follows (see above).
#define ZQ_PTR_MARK(io, name, field) (io).PtrMark(name, (field) != nullptr, [&] { (field) = {}; })
// An array of n pointer fields.
#define ZQ_PTRS(io, name, field, n) (io).Ptrs(name, (n), [&](int i_) { (field)[i_] = {}; })
// A scalar field below its natural alignment (an 8-byte value in a record
// packed to 4), which takes no reference either: read and written by value.
#define ZQ_PACKED(io, name, field)                                                                 \
    (io).Packed(                                                                                   \
        name, [&] { return (field); }, [&](auto v_) { (field) = v_; })

namespace pbase {

// The rules of a flag word's bits (FlagBits): the bits of no mask are stored.
struct FlagRules {
    uint64_t runTime = 0;       // stored as a reader leaves them, set so when read
    uint64_t runTimeAsRead = 0; //   (their value as a reader leaves them)
    uint64_t unkept = 0;        // stored as they stand, set to unkeptAsRead when read
    uint64_t unkeptAsRead = 0;
    uint64_t readOnly = 0; // taken by a reader, stored as zero
};

// Pointer: a pointer field, 4 zero bytes in the stored form (what it points
// to, if anything, is stored after the record by its owner).
// Mark: a pointer stored as the mark that its block follows.
enum class FieldUse : uint8_t { Stored, RunTime, Pointer, Zero, Unkept, ReadOnly, Mark };

namespace fields_detail {
template <class T> constexpr bool kScalar = std::is_arithmetic_v<T> || std::is_enum_v<T>;

template <class T> uint64_t Bits(const T& v) {
    if constexpr (std::is_floating_point_v<T>) {
        if constexpr (sizeof(T) == 4) {
            uint32_t u;
            std::memcpy(&u, &v, 4);
            return u;
        } else {
            uint64_t u;
            std::memcpy(&u, &v, 8);
            return u;
        }
    } else {
        return uint64_t(v);
    }
}
template <class T> T FromBits(uint64_t b) {
    if constexpr (std::is_floating_point_v<T>) {
        if constexpr (sizeof(T) == 4) {
            uint32_t u = uint32_t(b);
            float f;
            std::memcpy(&f, &u, 4);
            return f;
        } else {
            double d;
            std::memcpy(&d, &b, 8);
            return d;
        }
    } else {
        return T(b);
    }
}
} // namespace fields_detail

// The typed puts every IO shares: each checks that the field has the width
// its name says, then hands it to the IO's Scalar.
template <class Derived> class FieldIO {
public:
#define ZQ_FIELD_KIND(Name, Width)                                                                 \
    template <class T> void Name(const char* name, T& v) {                                         \
        static_assert(fields_detail::kScalar<std::remove_const_t<T>> && sizeof(T) == Width,        \
                      #Name " names a field of another width");                                    \
        Self().Scalar(name, v);                                                                    \
    }
    ZQ_FIELD_KIND(U8, 1)
    ZQ_FIELD_KIND(I8, 1)
    ZQ_FIELD_KIND(U16, 2)
    ZQ_FIELD_KIND(I16, 2)
    ZQ_FIELD_KIND(U32, 4)
    ZQ_FIELD_KIND(I32, 4)
    ZQ_FIELD_KIND(U64, 8)
    ZQ_FIELD_KIND(I64, 8)
    ZQ_FIELD_KIND(F32, 4)
    ZQ_FIELD_KIND(F64, 8)
#undef ZQ_FIELD_KIND

    // An array of scalars, element by element.
    template <class T, size_t N> void Array(const char* name, T (&a)[N]) {
        static_assert(fields_detail::kScalar<std::remove_const_t<T>>, "Array holds scalars");
        Self().ArrayOf(name, a, N);
    }
    // An array of nested records.
    template <class T, size_t N> void Subs(const char* name, T (&a)[N]) {
        for (size_t i = 0; i < N; i++)
            Self().Sub(name, a[i], int(i));
    }
    // A packed scalar (ZQ_PACKED): the reader stores what it read.
    template <class G, class S> void Packed(const char* name, G&& get, S&& set) {
        auto v = get();
        Self().Scalar(name, v);
        if constexpr (requires { Derived::kReads; }) set(v);
    }
    // A tail of n nested records (a count the record holds, checked by the
    // caller against the bytes there before the tail is read). The listing
    // shows one, as name[*].
    template <class T> void Tail(const char* name, T* items, int n) {
        if constexpr (requires { Self().ListsTail(); }) {
            T one{};
            Self().Sub((std::string(name) + "[*]").c_str(), one);
        } else {
            for (int i = 0; i < n; i++)
                Self().Sub(name, items[i], i);
        }
    }
    // A counted run of n scalars at p (a count the record holds, checked by
    // the caller against the bytes there). The listing shows one, as name[*].
    template <class T> void Run(const char* name, T* p, size_t n) {
        static_assert(fields_detail::kScalar<std::remove_const_t<T>>, "Run holds scalars");
        if constexpr (requires { Self().ListsTail(); }) {
            T one{};
            Self().Scalar((std::string(name) + "[*]").c_str(), one);
        } else {
            Self().ArrayOf(name, p, n);
        }
    }
    // A counted run of n flag words at p whose bits follow the rules given
    // (a count the record holds or the block's size gives, checked by the
    // caller). The listing shows one, as name[*].
    template <class T> void RunFlags(const char* name, T* p, size_t n, const FlagRules& rules) {
        static_assert(std::is_unsigned_v<std::remove_const_t<T>>, "RunFlags names flag words");
        if constexpr (requires { Self().ListsTail(); }) {
            T one{};
            Self().Flags((std::string(name) + "[*]").c_str(), one, rules);
        } else {
            for (size_t i = 0; i < n; i++)
                Self().Flags(name, p[i], rules);
        }
    }
    // Bytes kept as they are (texts in fixed fields, spare bytes read and
    // written back).
    template <size_t N> void Bytes(const char* name, uint8_t (&a)[N]) {
        Self().Raw(name, a, N);
    }
    template <size_t N> void Bytes(const char* name, char (&a)[N]) {
        Self().Raw(name, a, N);
    }
    // n bytes at p (a part of a larger buffer).
    void Bytes(const char* name, uint8_t* p, size_t n) {
        Self().Raw(name, p, n);
    }
    // A text in a fixed field, stored to its terminator and zeros after.
    template <size_t N> void Text(const char* name, char (&a)[N]) {
        static_assert(N > 0);
        Self().TextField(name, a, N, false);
    }
    // A text in the n bytes at p (a part of a larger array).
    void Text(const char* name, char* p, size_t n) {
        Self().TextField(name, p, n, false);
    }
    // A text in a fixed field, every byte kept.
    template <size_t N> void Chars(const char* name, char (&a)[N]) {
        static_assert(N > 0);
        Self().TextField(name, a, N, true);
    }
    template <size_t N> void Chars(const char* name, uint8_t (&a)[N]) {
        static_assert(N > 0);
        Self().TextField(name, reinterpret_cast<char*>(a), N, true);
    }
    // A flag word whose bits follow the rules given.
    template <class T> void FlagBits(const char* name, T& v, const FlagRules& rules) {
        static_assert(std::is_unsigned_v<std::remove_const_t<T>>, "FlagBits names a flag word");
        Self().Flags(name, v, rules);
    }
    // Zero bytes up to offset.
    void ZeroTo(const char* name, size_t offset) {
        size_t at = Self().Pos();
        if (offset < at) {
            Self().At(offset); // fails the description
            return;
        }
        Self().Zero(name, offset - at);
    }

private:
    Derived& Self() {
        return *static_cast<Derived*>(this);
    }
};

// Reads a record from a cursor. A short record fails the cursor (and so the
// read) once, at the field that runs past the end.
//
// A reader of a prefix (Prefix()) reads the fields that stand wholly inside
// the bytes there and leaves the rest of the record as it was: for a record
// whose older, shorter forms end early.
class FieldReader : public FieldIO<FieldReader> {
public:
    static constexpr bool kReads = true;
    explicit FieldReader(ByteReader& r) : r_(r), base_(r.Pos()) {}
    bool Ok() const { return ok_ && r_.Ok(); }
    size_t Pos() const { return r_.Pos() - base_; }
    void Prefix() { prefix_ = true; }

    template <class T> void Scalar(const char*, T& v) {
        if (!Fits(sizeof(T))) return;
        uint64_t b = 0;
        switch (sizeof(T)) {
        case 1:
            b = r_.U8();
            break;
        case 2:
            b = r_.U16();
            break;
        case 4:
            b = r_.U32();
            break;
        default:
            b = r_.U64();
            break;
        }
        v = fields_detail::FromBits<T>(b);
    }
    template <class T> void ArrayOf(const char* name, T* a, size_t n) {
        for (size_t i = 0; i < n; i++)
            Scalar(name, a[i]);
    }
    void Raw(const char*, void* p, size_t n) {
        if (Fits(n)) r_.Bytes(p, n);
    }
    void TextField(const char*, char* p, size_t n, bool kept) {
        if (!Fits(n)) return;
        r_.Bytes(p, n);
        p[n - 1] = 0;
        if (!kept) std::memset(p + std::strlen(p), 0, n - std::strlen(p));
    }
    template <class F> void Ptr(const char*, F&& clear) {
        if (!Fits(4)) return;
        r_.Skip(4);
        clear();
    }
    template <class F> void Ptrs(const char* name, int n, F&& clear) {
        for (int i = 0; i < n; i++)
            Ptr(name, [&] { clear(i); });
    }
    template <class F> void PtrMark(const char*, bool, F&& clear) {
        if (!Fits(4)) return;
        if (r_.U32() != 0) marks_ |= 1u << markCount_;
        ++markCount_;
        clear();
    }
    // The marks read (ZQ_PTR_MARK), bit i the i-th mark of the record.
    uint32_t Marks() const { return marks_; }
    template <class T> void RunTime(const char*, T& v, T asRead = T{}) {
        if (!Fits(sizeof(T))) return;
        r_.Skip(sizeof(T));
        v = asRead;
    }
    template <class T> void RunTimeBits(const char* name, T& v, T mask, T asRead = 0) {
        if (!Fits(sizeof(T))) return;
        Scalar(name, v);
        v = T((v & ~mask) | (asRead & mask));
    }
    template <class T> void Unkept(const char* name, T&) { Zero(name, sizeof(T)); }
    template <class T> void ReadOnly(const char* name, T& v) { Scalar(name, v); }
    template <class T> void UnkeptBits(const char* name, T& v, T mask, T asRead = 0) {
        RunTimeBits(name, v, mask, asRead);
    }
    template <class T> void Flags(const char* name, T& v, const FlagRules& f) {
        if (!Fits(sizeof(T))) return;
        Scalar(name, v);
        const uint64_t set = f.runTime | f.unkept;
        v = T((uint64_t(v) & ~set) | (f.runTimeAsRead & f.runTime) | (f.unkeptAsRead & f.unkept));
    }
    void Zero(const char*, size_t n) {
        if (Fits(n)) r_.Skip(n);
    }
    void At(size_t offset) {
        if (!ended_ && Pos() != offset) ok_ = false;
    }
    template <class R> void Sub(const char*, R& rec, int = -1) { Fields(*this, rec); }
    bool Ended() const { return ended_; }

private:
    // A field past the end of a prefix is left as it was, and so is every
    // field after it.
    bool Fits(size_t n) {
        if (!prefix_) return true;
        if (!ended_ && r_.Has(n)) return true;
        ended_ = true;
        return false;
    }
    ByteReader& r_;
    size_t base_;
    bool ok_ = true;
    bool prefix_ = false;
    bool ended_ = false;
    uint32_t marks_ = 0;
    int markCount_ = 0;
};

// Writes a record through a growing or a fixed writer.
template <class W> class FieldWriter : public FieldIO<FieldWriter<W>> {
public:
    explicit FieldWriter(W& w) : w_(w), base_(w.Pos()) {}
    bool Ok() const {
        if constexpr (requires(const W& x) { x.Ok(); })
            return ok_ && w_.Ok();
        else
            return ok_;
    }
    size_t Pos() const { return w_.Pos() - base_; }

    template <class T> void Scalar(const char*, const T& v) {
        uint64_t b = fields_detail::Bits(v);
        switch (sizeof(T)) {
        case 1:
            w_.U8(uint8_t(b));
            break;
        case 2:
            w_.U16(uint16_t(b));
            break;
        case 4:
            w_.U32(uint32_t(b));
            break;
        default:
            w_.U64(b);
            break;
        }
    }
    template <class T> void ArrayOf(const char* name, const T* a, size_t n) {
        for (size_t i = 0; i < n; i++)
            Scalar(name, a[i]);
    }
    void Raw(const char*, const void* p, size_t n) { w_.Bytes(p, n); }
    void TextField(const char*, const char* p, size_t n, bool kept) {
        if (kept) return w_.Bytes(p, n);
        size_t k = 0;
        while (k + 1 < n && p[k])
            k++;
        w_.Bytes(p, k);
        w_.Zeros(n - k);
    }
    template <class F> void Ptr(const char*, F&&) { w_.U32(0); }
    template <class F> void Ptrs(const char*, int n, F&&) { w_.Zeros(size_t(n) * 4); }
    template <class F> void PtrMark(const char*, bool set, F&&) { w_.U32(set ? 1u : 0u); }
    template <class T> void RunTime(const char* name, const T&, T asRead = T{}) {
        Scalar(name, asRead);
    }
    template <class T> void RunTimeBits(const char* name, const T& v, T mask, T asRead = 0) {
        Scalar(name, T((v & ~mask) | (asRead & mask)));
    }
    template <class T> void Unkept(const char* name, const T& v) { Scalar(name, v); }
    template <class T> void ReadOnly(const char*, const T&) { w_.Zeros(sizeof(T)); }
    template <class T> void UnkeptBits(const char* name, const T& v, T, T = 0) { Scalar(name, v); }
    template <class T> void Flags(const char* name, const T& v, const FlagRules& f) {
        const uint64_t cleared = f.runTime | f.readOnly;
        Scalar(name, T((uint64_t(v) & ~cleared) | (f.runTimeAsRead & f.runTime)));
    }
    void Zero(const char*, size_t n) { w_.Zeros(n); }
    void At(size_t offset) {
        if (Pos() != offset) ok_ = false;
    }
    template <class R> void Sub(const char*, R& rec, int = -1) { Fields(*this, rec); }

private:
    W& w_;
    size_t base_;
    bool ok_ = true;
};

// Clears a record's run-time state in memory as a reader leaves it: pointers
// null, run-time fields zero, run-time bits as read; stored fields untouched.
// For a record copied byte for byte, or one about to be compared with what a
// reader gives.
class FieldClearer : public FieldIO<FieldClearer> {
public:
    template <class T> void Scalar(const char*, T&) {}
    template <class T> void ArrayOf(const char*, T*, size_t) {}
    void Raw(const char*, void*, size_t) {}
    void TextField(const char*, char*, size_t, bool) {}
    template <class F> void Ptr(const char*, F&& clear) { clear(); }
    template <class F> void Ptrs(const char*, int n, F&& clear) {
        for (int i = 0; i < n; i++)
            clear(i);
    }
    template <class F> void PtrMark(const char*, bool, F&& clear) { clear(); }
    template <class T> void RunTime(const char*, T& v, T asRead = T{}) { v = asRead; }
    template <class T> void RunTimeBits(const char*, T& v, T mask, T asRead = 0) {
        v = T((v & ~mask) | (asRead & mask));
    }
    template <class T> void Unkept(const char*, T&) {}
    template <class T> void ReadOnly(const char*, T&) {}
    template <class T> void UnkeptBits(const char* name, T& v, T mask, T asRead = 0) {
        RunTimeBits(name, v, mask, asRead);
    }
    template <class T> void Flags(const char*, T& v, const FlagRules& f) {
        const uint64_t set = f.runTime | f.unkept;
        v = T((uint64_t(v) & ~set) | (f.runTimeAsRead & f.runTime) | (f.unkeptAsRead & f.unkept));
    }
    void Zero(const char*, size_t) {}
    size_t Pos() const { return 0; }
    void At(size_t) {}
    template <class R> void Sub(const char*, R& rec, int = -1) { Fields(*this, rec); }
};

// Lists a record's layout: one entry a stored field, nested records' fields
// named by their path ("head.pos.left"), arrays as one entry.
struct FieldEntry {
    std::string name;
    size_t offset;
    size_t width;
    FieldUse use;
    uint64_t runTimeMask; // RunTimeBits, UnkeptBits: the bits that are run-time
    uint64_t asRead;      // and their value (or the field's) as a reader leaves them
    FlagRules flags{};    // FlagBits: the rules of its bits
    bool hasRules = false;
};

class FieldLister : public FieldIO<FieldLister> {
public:
    void ListsTail() {}
    const std::vector<FieldEntry>& Entries() const { return entries_; }
    size_t Pos() const { return pos_; }
    bool Ok() const { return ok_; }

    template <class T> void Scalar(const char* name, const T&) {
        Add(name, sizeof(T), FieldUse::Stored);
    }
    template <class T> void ArrayOf(const char* name, const T*, size_t n) {
        Add(std::string(name) + "[" + std::to_string(n) + "]", n * sizeof(T), FieldUse::Stored);
    }
    void Raw(const char* name, const void*, size_t n) {
        Add(std::string(name) + "[" + std::to_string(n) + "]", n, FieldUse::Stored);
    }
    void TextField(const char* name, const char*, size_t n, bool kept) {
        Add(std::string(name) + "[" + std::to_string(n) + (kept ? "] chars" : "] text"), n,
            FieldUse::Stored);
    }
    template <class F> void Ptr(const char* name, F&&) { Add(name, 4, FieldUse::Pointer); }
    template <class F> void Ptrs(const char* name, int n, F&&) {
        Add(std::string(name) + "[" + std::to_string(n) + "]", size_t(n) * 4, FieldUse::Pointer);
    }
    template <class F> void PtrMark(const char* name, bool, F&&) { Add(name, 4, FieldUse::Mark); }
    template <class T> void RunTime(const char* name, const T&, T asRead = T{}) {
        Add(name, sizeof(T), FieldUse::RunTime, 0, fields_detail::Bits(asRead));
    }
    template <class T> void RunTimeBits(const char* name, const T&, T mask, T asRead = 0) {
        Add(name, sizeof(T), FieldUse::Stored, uint64_t(mask), uint64_t(asRead & mask));
    }
    template <class T> void Unkept(const char* name, const T&) {
        Add(name, sizeof(T), FieldUse::Unkept);
    }
    template <class T> void ReadOnly(const char* name, const T&) {
        Add(name, sizeof(T), FieldUse::ReadOnly);
    }
    template <class T> void UnkeptBits(const char* name, const T&, T mask, T asRead = 0) {
        Add(name, sizeof(T), FieldUse::Unkept, uint64_t(mask), uint64_t(asRead & mask));
    }
    template <class T> void Flags(const char* name, const T&, const FlagRules& f) {
        Add(name, sizeof(T), FieldUse::Stored);
        FieldEntry& e = entries_.back();
        const uint64_t all = sizeof(T) == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * sizeof(T))) - 1;
        e.flags = {f.runTime & all, f.runTimeAsRead & f.runTime & all, f.unkept & all,
                   f.unkeptAsRead & f.unkept & all, f.readOnly & all};
        e.hasRules = true;
    }
    void Zero(const char* name, size_t n) { Add(name, n, FieldUse::Zero); }
    void At(size_t offset) {
        if (pos_ != offset) ok_ = false;
    }
    template <class R> void Sub(const char* name, R& rec, int index = -1) {
        std::string saved = prefix_;
        prefix_ += name;
        if (index >= 0) prefix_ += "[" + std::to_string(index) + "]";
        prefix_ += ".";
        Fields(*this, rec);
        prefix_ = saved;
    }

private:
    void Add(const std::string& name, size_t width, FieldUse use, uint64_t mask = 0,
             uint64_t asRead = 0) {
        entries_.push_back({prefix_ + name, pos_, width, use, mask, asRead, {}, false});
        pos_ += width;
    }
    std::vector<FieldEntry> entries_;
    std::string prefix_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// Reads rec from r by its description; false when the bytes ran short or
// the description drifted from its offsets.
template <class R> bool ReadFields(ByteReader& r, R& rec) {
    FieldReader io(r);
    Fields(io, rec);
    return io.Ok();
}
// Reads rec from exactly size bytes; with marks, the marks its pointers were
// stored as (ZQ_PTR_MARK).
template <class R> bool ReadFields(const void* in, size_t size, R& rec, uint32_t* marks = nullptr) {
    ByteReader r(in, size);
    FieldReader io(r);
    Fields(io, rec);
    if (marks) *marks = io.Marks();
    return io.Ok() && r.Remaining() == 0;
}
// Reads the fields of rec that stand wholly in the size bytes there, leaving
// the others as they were; false when bytes are left over.
template <class R> bool ReadFieldsPrefix(const void* in, size_t size, R& rec) {
    ByteReader r(in, size);
    FieldReader io(r);
    io.Prefix();
    Fields(io, rec);
    return io.Ok() && (io.Ended() || r.Remaining() == 0);
}
// Writes rec by its description.
template <class R, class W> bool WriteFields(W& w, const R& rec) {
    FieldWriter<W> io(w);
    Fields(io, const_cast<R&>(rec));
    return io.Ok();
}
// Writes rec into exactly size bytes.
template <class R> bool WriteFields(void* out, size_t size, const R& rec) {
    SpanWriter w(out, size);
    return WriteFields(w, rec) && w.Remaining() == 0;
}
// Clears rec's run-time state as a reader leaves it.
template <class R> void ClearRunTime(R& rec) {
    FieldClearer io;
    Fields(io, rec);
}
// The stored size of rec's layout.
template <class R> size_t FieldsSize(R& rec) {
    FieldLister io;
    Fields(io, rec);
    return io.Pos();
}

// A layout as text, one field a line: offset, width, use and name, then the
// record's size; the form the layout listing keeps.
std::string FieldsText(const std::string& record, const FieldLister& l);

// The layout of R (a record of default construction) as text; with the
// record's stored size, a note when the description's differs.
template <class R> std::string LayoutText(const std::string& record, size_t stored = 0) {
    R rec{};
    FieldLister io;
    Fields(io, rec);
    std::string text = FieldsText(record, io);
    if (stored && io.Pos() != stored)
        text += "  (stored size differs: " + std::to_string(stored) + ")\n";
    return text;
}

} // namespace pbase
