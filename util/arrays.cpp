// Counted arrays, VARARRAY1/2 and VSTR.
#include "util/arrays.h"

#include <cstring>
#include <vector>

#include "util/vc_internal.h"

namespace {

// Edits element arrays and texts that live in resizable heap blocks. The counted-array operations
// take 1-based positions and pass one shared argument check before they touch the block. The
// VARARRAY forms keep a header ahead of their elements and take 0-based indexes, and the text
// appends all run through one growth routine. Errors go to the utility object under a code for the
// operation, so callers learn of them from its error state.
constexpr uint16_t kSrcArrayDelete = 0x2615;
constexpr uint16_t kSrcArrayInsert = 0x2616;
constexpr uint16_t kSrcArrayReplace = 0x2617;
constexpr uint16_t kSrcCreateVar1 = 0x2630;
constexpr uint16_t kSrcGetVal1 = 0x2631;
constexpr uint16_t kSrcCreateVar2 = 0x2632;
constexpr uint16_t kSrcGetVal2 = 0x2633;
constexpr uint16_t kSrcVInit = 0x2635;
constexpr uint16_t kSrcVDeAlloc = 0x2636;
constexpr uint16_t kSrcVAdd3 = 0x2637;
constexpr uint16_t kSrcVGetTxt = 0x2638;
constexpr uint16_t kSrcVTrim = 0x2639;
constexpr uint16_t kSrcVBackup = 0x263A;
constexpr uint16_t kSrcVAddOther = 0x263B;
constexpr uint16_t kSrcVAddN = 0x263C;

// Also the size of ArrayReplace's swap buffer, and below the 1000 bytes ArrayInsert grows by at
// the least, so one growth step always has room for an element.
constexpr int kMaxElem = 500;
constexpr int64_t kMaxBlock = 10000000;

// Checks shared by the counted-array operations; reports and returns false
// when they fail. last is the highest position allowed.
bool ArrayArgs(MORVELL_UTIL* u, uint16_t src, const void* block, int pos, int size, int count,
               int last) {
    if (size > kMaxElem) {
        u->_ErrStat_report(src, MVERR_LIMIT);
        return false;
    }
    // The block must really hold count elements, because the callers compute their move lengths
    // from count alone.
    if (size < 1 || count < 0 || pos < 1 || pos > last ||
        vc::BlockSize(u, block) < int64_t(count) * size) {
        u->_ErrStat_report(src, MVERR_RANGE);
        return false;
    }
    return true;
}

} // namespace

// Position count + 1 is allowed and appends. A null elem inserts a zeroed element.
void MORVELL_UTIL::ArrayInsert(void** holder, const void* elem, int pos, int size, short* count) {
    if (!holder || !count) {
        _ErrStat_report(kSrcArrayInsert, MVERR_NULL_HOLDER);
    } else if (ArrayArgs(this, kSrcArrayInsert, vc::LoadPtr(holder), pos, size, *count,
                         *count + 1)) {
        int32_t used = int32_t(*count) * size;
        uint8_t* b = static_cast<uint8_t*>(vc::LoadPtr(holder));
        // Growth adds a fifth of the used bytes, but at least 1000: 4000 used bytes grow to 5000,
        // 10000 to 12000.
        if (vc::BlockSize(this, b) < used + size)
            b = static_cast<uint8_t*>(
                ShoReSize(holder, used + (used / 5 < 1000 ? 1000 : used / 5)));
        if (b && vc::BlockSize(this, b) >= used + size) {
            uint8_t* at = b + (pos - 1) * size;
            // With 4 elements of 10 bytes and pos 2, the 30 bytes at offset 10 move to offset 20;
            // when appending, the length is 0.
            std::memmove(at + size, at, size_t(used - (pos - 1) * size));
            if (elem)
                std::memcpy(at, elem, size_t(size));
            else
                std::memset(at, 0, size_t(size));
            ++*count;
        }
    }
    if (vc::Pending(this)) _ErrStat_report(kSrcArrayInsert, MVERR_CALL_FAILED);
}

void MORVELL_UTIL::ArrayDelete(void** holder, void* out, int pos, int size, short* count) {
    if (!holder || !count) {
        _ErrStat_report(kSrcArrayDelete, MVERR_NULL_HOLDER);
    } else if (ArrayArgs(this, kSrcArrayDelete, vc::LoadPtr(holder), pos, size, *count, *count)) {
        int32_t used = int32_t(*count) * size;
        // Shrinks before the removal, while all count elements still have to fit: 1200 used bytes
        // in a block of 3000 are cut to 1200. The block may move, so its address is loaded only
        // afterwards.
        if (used > 1000 && used < vc::BlockSize(this, vc::LoadPtr(holder)) / 2)
            ShoReSize(holder, used);
        uint8_t* b = static_cast<uint8_t*>(vc::LoadPtr(holder));
        if (b && vc::BlockSize(this, b) >= used) {
            uint8_t* at = b + (pos - 1) * size;
            if (out) std::memcpy(out, at, size_t(size));
            // With 4 elements of 10 bytes and pos 2, the 20 bytes at offset 20 move down to offset
            // 10, and the freed last slot, bytes 30 to 39, is cleared.
            std::memmove(at, at + size, size_t(used - pos * size));
            std::memset(b + used - size, 0, size_t(size));
            --*count;
        }
    }
    if (vc::Pending(this)) _ErrStat_report(kSrcArrayDelete, MVERR_CALL_FAILED);
}

// Swaps instead of overwriting: elem receives the old element, so it must be writable for size
// bytes.
void MORVELL_UTIL::ArrayReplace(void* block, void* elem, int pos, int size, short count) {
    if (!block || !elem) {
        _ErrStat_report(kSrcArrayReplace, MVERR_NULL_ARG);
        return;
    }
    if (!ArrayArgs(this, kSrcArrayReplace, block, pos, size, count, count) || vc::Pending(this))
        return;
    uint8_t* at = static_cast<uint8_t*>(block) + (pos - 1) * size;
    uint8_t tmp[kMaxElem];
    std::memcpy(tmp, at, size_t(size));
    std::memcpy(at, elem, size_t(size));
    std::memcpy(elem, tmp, size_t(size));
}

// ---- VARARRAY1 and VARARRAY2 ----

namespace {

// Sizes the holder's block for a header and n elements of size bytes and
// fills the header's common fields.
template <class T> T* SizeVarArray(T** holder, int size, int64_t n, uint16_t src) {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, src)) return nullptr;
    if (!holder) {
        u->_ErrStat_report(src, MVERR_NULL_HOLDER);
        return nullptr;
    }
    int64_t bytes = int64_t(size) * n + int64_t(sizeof(T));
    if (size < 1 || n < 1 || bytes > kMaxBlock) {
        u->_ErrStat_report(src, MVERR_RANGE);
        return nullptr;
    }
    // Resizes whatever block the holder already has. Only the common header fields are set here;
    // the extents are left to the caller, and no element is cleared.
    T* a = static_cast<T*>(u->ShoReSize(holder, int32_t(bytes)));
    if (!a || vc::Pending(u)) {
        vc::Leave(u, src);
        return nullptr;
    }
    a->mu.Initialize(u);
    a->nElemSize = size;
    return a;
}

// Prefers the utility object recorded in the header; a null array or an unset pointer falls back
// to the current one, so that even a null array can be reported.
MORVELL_UTIL* UtilOf(const P_MORVELL_UTIL* mu) {
    return mu && mu->m_pUtil ? mu->m_pUtil : vc::Util();
}

} // namespace

void CreateVarArray(VARARRAY1** holder, int size, int count) {
    // A count below 1 is passed on as 0, which SizeVarArray reports as a range error.
    if (VARARRAY1* a = SizeVarArray(holder, size, count < 1 ? 0 : count, kSrcCreateVar1))
        a->nCount = count;
}

void CreateVarArray(VARARRAY2** holder, int size, int a, int b) {
    // Tested before multiplying, since two negative extents would give a valid-looking product: -2
    // x -3 is 6.
    if (a < 1 || b < 1) {
        MORVELL_UTIL* u = vc::Util();
        if (vc::Enter(u, kSrcCreateVar2)) u->_ErrStat_report(kSrcCreateVar2, MVERR_RANGE);
        return;
    }
    if (VARARRAY2* v = SizeVarArray(holder, size, int64_t(a) * b, kSrcCreateVar2)) {
        v->nA = a;
        v->nB = b;
    }
}

void* VARARRAY1::GetValPtr(VARARRAY1* array, int i) {
    MORVELL_UTIL* u = UtilOf(array ? &array->mu : nullptr);
    if (!vc::Enter(u, kSrcGetVal1)) return nullptr;
    if (!array) {
        u->_ErrStat_report(kSrcGetVal1, MVERR_NULL_OBJECT);
        return nullptr;
    }
    if (i < 0 || i >= array->nCount) {
        u->_ErrStat_report(kSrcGetVal1, MVERR_RANGE);
        return nullptr;
    }
    // array + 1 steps over the header to element 0. The pointer goes stale when the holder's block
    // is resized.
    return reinterpret_cast<uint8_t*>(array + 1) + int64_t(i) * array->nElemSize;
}

void* VARARRAY2::GetValPtr(VARARRAY2* array, int i, int j) {
    MORVELL_UTIL* u = UtilOf(array ? &array->mu : nullptr);
    if (!vc::Enter(u, kSrcGetVal2)) return nullptr;
    if (!array) {
        u->_ErrStat_report(kSrcGetVal2, MVERR_NULL_OBJECT);
        return nullptr;
    }
    if (i < 0 || i >= array->nA || j < 0 || j >= array->nB) {
        u->_ErrStat_report(kSrcGetVal2, MVERR_RANGE);
        return nullptr;
    }
    // With nA 10, element (3, 2) has index 3 + 2 x 10 = 23, which is byte 92 after the header for
    // 4-byte elements.
    return reinterpret_cast<uint8_t*>(array + 1) +
           (int64_t(i) + int64_t(j) * array->nA) * array->nElemSize;
}

// ---- VSTR ----

namespace {

// Capacity counts the terminator, so a length of 5 needs at least 6. An empty text may have no
// block at all.
bool Sound(const VSTR* v) {
    if (v->nLength < 0 || v->nCapacity < 0) return false;
    if (v->nLength > 0 && (v->nCapacity < v->nLength + 1 || !v->pText)) return false;
    if (v->nLimit && (v->nLength > v->nLimit || v->nCapacity > v->nLimit)) return false;
    return true;
}

// Appends the n characters of the pieces; always marks the three-text form,
// which also runs for n = 0.
int Append(VSTR* v, uint16_t src, const char* const* pieces, const int32_t* lens, int count,
           bool always) {
    MORVELL_UTIL* u = UtilOf(&v->mu);
    // Reported errors also return 0; 20 stands only for a text that is too long.
    if (!vc::Enter(u, src)) return 0;
    if (!Sound(v)) {
        u->_ErrStat_report(src, MVERR_RANGE);
        return 0;
    }
    int64_t n = 0;
    for (int k = 0; k < count; ++k)
        n += lens[k];
    if (n == 0 && !always) return 0;
    // The terminator counts against the limit: a limit of 10 holds 9 characters. Both refusals
    // come before any change to the buffer.
    int64_t need = int64_t(v->nLength) + n + 1;
    if (v->nLimit && need > v->nLimit) return 20;
    if (need > kMaxBlock) return 20;
    if (v->nCapacity < need) {
        int64_t step;
        // The step is added to the length, not to the old capacity. Length 8000 plus 100
        // characters takes a quarter of the length, 2000, giving 10000; length 30000 plus 100
        // takes the minimum of 20000, giving 50000.
        if (v->nLength + n <= 20000) {
            step = 2 * n;
            if (step < 1000) step = 1000;
            if (step < v->nLength / 4) step = v->nLength / 4;
        } else {
            step = n + 5000;
            if (step < 20000) step = 20000;
        }
        int64_t cap = v->nLength + step;
        // Cutting back to the limit still leaves enough room, as need was checked against it
        // above.
        if (v->nLimit && cap > v->nLimit) cap = v->nLimit;
        if (!u->ShoReSize(&v->pText, int32_t(cap)) || vc::Pending(u)) {
            vc::Leave(u, src);
            return 0;
        }
        v->nCapacity = int32_t(cap);
    }
    for (int k = 0; k < count; ++k) {
        if (lens[k]) std::memcpy(v->pText + v->nLength, pieces[k], size_t(lens[k]));
        v->nLength += lens[k];
    }
    v->pText[v->nLength] = 0;
    return 0;
}

} // namespace

// Clears the fields without freeing a text, so a buffer in use needs DeAlloc first. A bad limit
// leaves the object as it was.
void VSTR::Initialize(int32_t limit) {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, kSrcVInit)) return;
    if (limit < 0 || limit > kMaxBlock) {
        u->_ErrStat_report(kSrcVInit, MVERR_RANGE);
        return;
    }
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    nLimit = limit;
    mu.Initialize(u);
}

// The limit is kept, so the buffer can be filled again under the same one.
void VSTR::DeAlloc() {
    MORVELL_UTIL* u = UtilOf(&mu);
    if (!vc::Enter(u, kSrcVDeAlloc)) return;
    u->ShoFree(&pText);
    nCapacity = nLength = 0;
    mu.Initialize(u);
}

int VSTR::AddStrs(const char* a, const char* b, const char* c) {
    const char* p[3] = {a, b, c};
    int32_t l[3];
    // Null texts count as empty. Even three empty texts leave a terminated buffer, because this
    // form passes always.
    for (int k = 0; k < 3; ++k)
        l[k] = p[k] ? int32_t(std::strlen(p[k])) : 0;
    return Append(this, kSrcVAdd3, p, l, 3, true);
}

int VSTR::AddStrs(const char* text, int32_t n) {
    if (n < 0) {
        MORVELL_UTIL* u = UtilOf(&mu);
        if (vc::Enter(u, kSrcVAddN)) u->_ErrStat_report(kSrcVAddN, MVERR_RANGE);
        return 0;
    }
    int32_t len = 0;
    // Stops at n or at the terminator, whichever is first, so text needs no terminator within its
    // first n characters: "abcdef" with 3 gives 3, "ab" with 5 gives 2.
    while (text && len < n && text[len])
        ++len;
    return Append(this, kSrcVAddN, &text, &len, 1, false);
}

int VSTR::AddStrs(const VSTR* other) {
    if (!other) {
        MORVELL_UTIL* u = UtilOf(&mu);
        if (vc::Enter(u, kSrcVAddOther)) u->_ErrStat_report(kSrcVAddOther, MVERR_NULL_ARG);
        return 0;
    }
    // The other buffer may be this one: its text is copied first.
    std::vector<char> copy(other->pText ? other->pText : "",
                           (other->pText ? other->pText : "") +
                               (other->pText ? other->nLength : 0));
    // Append may move the block when it grows, which would leave a pointer into this buffer's own
    // old text dangling.
    const char* p = copy.data();
    int32_t len = int32_t(copy.size());
    return Append(this, kSrcVAddOther, &p, &len, 1, false);
}

// Without detach the block stays with the buffer, and a later append or Trim may move it. The
// result can be null when nothing was ever appended.
char* VSTR::GetTxt(int detach) {
    MORVELL_UTIL* u = UtilOf(&mu);
    if (!vc::Enter(u, kSrcVGetTxt)) return nullptr;
    char* t = pText;
    if (detach) {
        pText = nullptr;
        nCapacity = nLength = 0;
    }
    return t;
}

void VSTR::Trim() {
    MORVELL_UTIL* u = UtilOf(&mu);
    if (!vc::Enter(u, kSrcVTrim)) return;
    if (!nLength) {
        u->ShoFree(&pText);
        nCapacity = 0;
    } else if (u->ShoReSize(&pText, nLength + 1) && !vc::Pending(u)) {
        // Recorded only after the resize succeeded, so the capacity never claims a size that was
        // not obtained.
        nCapacity = nLength + 1;
    }
    vc::Leave(u, kSrcVTrim);
}

// Drops the last n characters and keeps the capacity: length 10 with n 3 puts the terminator at
// index 7.
void VSTR::Backup(int32_t n) {
    MORVELL_UTIL* u = UtilOf(&mu);
    if (!vc::Enter(u, kSrcVBackup)) return;
    if (n < 0 || n > nLength) {
        u->_ErrStat_report(kSrcVBackup, MVERR_RANGE);
        return;
    }
    // An empty buffer may have no block, so n = 0 must return before the terminator is written.
    if (!n) return;
    nLength -= n;
    pText[nLength] = 0;
}
