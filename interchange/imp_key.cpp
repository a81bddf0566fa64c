// The key index of a keyed import: a sorted block of (key, form number)
// entries over the open project's forms, looked up by every import record,
// with the key rules for duplicated, empty, unmatched and multiply matched
// keys and for the forms' unique IDs.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "answers/ans_access.h"
#include "answers/ans_db.h"
#include "interchange/imp_conv.h"
#include "interchange/imp_run.h"
#include "interchange/imp_scan.h"
#include "pmlformat/pml_uid.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "report/rpt_util.h"
#include "util/progress.h"
#include "project/project.h"

using namespace rptutil;

// Import records are matched to project forms through a sorted array that binary search reads and
// insertion keeps in order. Imp_BuildKeyIndex runs one Keyer, whose Build reads keys from forms
// and records, fills the index, and writes its decisions into the shared IMPORT_RUN as matched
// forms, dispositions, counts and ID marks. The passes depend on their order: text keys are
// measured before the index is created, existing forms are matched before new ones are numbered,
// and unique IDs are compared once the matches are known. KeyIdx_FindFirstOf must precede
// KeyIdx_NextEqual, because the scan position lives in the index itself.
enum : uint16_t { KEY_TEXT = 1, KEY_FLOAT = 2, KEY_DATE = 3, KEY_I16 = 4, KEY_I32 = 5 };

#pragma pack(push, 4)
// Each entry is keySize key bytes followed directly by a 4-byte form number. Entries stay in
// ascending key order, and equal keys stay in the order they were added.
struct IMP_KEY_INDEX {
    P_MORVELL_UTIL mu;
    uint16_t type;
    int32_t count;
    // Null until the first KeyIdx_Add when no capacity was reserved. The block is normally larger
    // than count entries, so count and not the block size bounds the searches.
    uint8_t* entries;
    int16_t keySize;
    int16_t entrySize;
    DATETIME_FMT fmt;
    // The 1-based position of the last entry found, or 0 when no scan is open. There is one per
    // index, so a new search ends the scan before it, and an insertion during a scan could shift
    // the entries under it.
    int32_t scanPos;
};
#pragma pack(pop)

namespace {

enum : uint16_t {
    kSrcKeyCreate = 0x69B0,
    kSrcKeyAdd = 0x69B1,
    kSrcKeyFind = 0x69B2,
    kSrcBuildKeys = 0x69B3,
};

// Counted without the terminating zero, so a text key takes up to 201 bytes in an entry.
constexpr int kKeyTextMax = 200;

// Folds case so that text keys differing only in capitals are equal: 0x41 becomes 0x61 and 0xC9
// becomes 0xE9. 0xD7 is the multiplication sign, not a letter, and stays as it is.
uint8_t Lower(uint8_t c) {
    if (c >= 'A' && c <= 'Z') return uint8_t(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return uint8_t(c + 32); // Windows-1252 capitals
    return c;
}

// The key bytes of an answer value of the kind; false for a kind without
// key bytes.
bool KeyBytes(const IMP_KEY_INDEX* idx, int kind, const void* value, uint8_t* out) {
    // Text is compared over the whole key size, so the bytes behind a short text must be zero for
    // equal texts to compare equal.
    std::memset(out, 0, size_t(idx->keySize));
    switch (idx->type) {
    case KEY_TEXT: {
        // Kinds -1 and -3 hold their characters in the value itself; a written value is reached
        // through Scale_WrittenText.
        const char* t = kind == -1 || kind == -3 ? static_cast<const char*>(value)
                                                 : Scale_WrittenText(value);
        // Stops one byte early so the key keeps a terminating zero; a longer text is cut to
        // keySize - 1 characters.
        for (int i = 0; t && t[i] && i < idx->keySize - 1; ++i)
            out[i] = Lower(uint8_t(t[i]));
        return true;
    }
    case KEY_I16: {
        int16_t v = 0;
        if (kind == 0) {
            // The number of kind 0 is the ten bits above the lowest four, so a word of 0x123 gives
            // 0x12, or 18. The other bits must not take part in the comparison.
            uint32_t word = 0;
            std::memcpy(&word, value, 4);
            v = int16_t(word >> 4 & 0x3FF);
        } else if (kind == SC_RATING) {
            std::memcpy(&v, value, 2);
        } else {
            // The remaining kinds of this type, checkbox and rank, are one byte wide and are
            // widened to the common 16-bit key.
            v = *static_cast<const uint8_t*>(value);
        }
        std::memcpy(out, &v, 2);
        return true;
    }
    case KEY_FLOAT:
    case KEY_I32:
        std::memcpy(out, value, 4);
        return true;
    case KEY_DATE:
        std::memcpy(out, value, 5);
        return true;
    default:
        return false;
    }
}

// Insertion and search both rely on this order. Numbers are copied out and compared as numbers
// because their raw bytes would not sort by value, and because entries of odd size leave them
// unaligned.
int Compare(const IMP_KEY_INDEX* idx, const uint8_t* a, const uint8_t* b) {
    switch (idx->type) {
    case KEY_TEXT:
        return std::memcmp(a, b, size_t(idx->keySize));
    case KEY_FLOAT: {
        float x, y;
        std::memcpy(&x, a, 4);
        std::memcpy(&y, b, 4);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    case KEY_DATE: {
        DATETIME_ANS x, y;
        std::memcpy(&x, a, 5);
        std::memcpy(&y, b, 5);
        // Both sides use the index's own format, so the format given to KeyIdx_Create must fit the
        // values added later.
        return Scale_CmpDateTimeAns(&idx->fmt, &x, &idx->fmt, &y);
    }
    case KEY_I16: {
        int16_t x, y;
        std::memcpy(&x, a, 2);
        std::memcpy(&y, b, 2);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    default: {
        int32_t x, y;
        std::memcpy(&x, a, 4);
        std::memcpy(&y, b, 4);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    }
}

// Does no range check; callers keep i from 0 to count - 1.
const uint8_t* Entry(const IMP_KEY_INDEX* idx, int32_t i) {
    return idx->entries + size_t(i) * size_t(idx->entrySize);
}

// The first entry not below the key (lower), or the first above it.
int32_t Bound(const IMP_KEY_INDEX* idx, const uint8_t* key, bool upper) {
    // With keys 3, 5, 5, 9 and the key 5, the lower bound is index 1 and the upper bound is index
    // 3. A key above all entries gives count, so callers must check the result before reading an
    // entry there.
    int32_t lo = 0, hi = idx->count;
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const int c = Compare(idx, Entry(idx, mid), key);
        if (c < 0 || (upper && c == 0))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

} // namespace

// Returns nothing: a failure is seen as a pending error. An unknown kind or an unfit text size
// leaves the holder without an index, because the old one is freed first.
void KeyIdx_Create(IMP_KEY_INDEX** holder, int keyKind, int longest, const DATETIME_FMT* fmt,
                   int32_t capacity) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcKeyCreate)) return;
    if (!holder) return Report(u, kSrcKeyCreate, 0xD003);
    KeyIdx_Free(holder);
    uint16_t type = 0;
    int size = 0;
    switch (keyKind) {
    case SC_WRITTEN:
        type = KEY_TEXT;
        // One byte more than the longest text, for the terminating zero. This is the one kind for
        // which the longest argument counts.
        size = longest + 1;
        break;
    case -1:
    case -3:
        type = KEY_TEXT;
        // Thirteen characters and a terminating zero.
        size = 14;
        break;
    case SC_NUMBERS:
        type = KEY_FLOAT;
        size = 4;
        break;
    case SC_DATETIME:
    case -2:
        type = KEY_DATE;
        size = 5;
        break;
    case SC_RATING:
    case SC_CHECKBOX:
    case SC_RANK:
    case 0:
        type = KEY_I16;
        size = 2;
        break;
    case -4:
        type = KEY_I32;
        size = 4;
        break;
    default:
        break;
    }
    // For written keys this admits a longest text of 1 to 200 characters.
    if (!type || (type == KEY_TEXT && (size < 2 || size > kKeyTextMax + 1)))
        return Report(u, kSrcKeyCreate, 0xD005);
    auto* idx = AllocBlk<IMP_KEY_INDEX>(u, sizeof(IMP_KEY_INDEX));
    if (!idx) return (void)Leave(u, kSrcKeyCreate);
    std::memset(static_cast<void*>(idx), 0, sizeof *idx);
    idx->mu.Initialize(u);
    idx->type = type;
    idx->keySize = int16_t(size);
    // The four extra bytes are the form number. A date key of 5 bytes makes an entry of 9, which
    // is why entries are read and written with memcpy.
    idx->entrySize = int16_t(size + 4);
    if (fmt) idx->fmt = *fmt;
    // The capacity is only a first reservation; KeyIdx_Add enlarges the block when needed. The
    // holder receives the index even if this allocation fails, so KeyIdx_Free can still release
    // it.
    if (capacity > 0) idx->entries = AllocBlk<uint8_t>(u, long(capacity) * idx->entrySize);
    *holder = idx;
    Leave(u, kSrcKeyCreate);
}

// Does nothing for a null or empty holder, so it can be called without a test. The entries go
// before the index, which holds the pointer to them.
void KeyIdx_Free(IMP_KEY_INDEX** holder) {
    if (!holder || !*holder) return;
    MORVELL_UTIL* u = U();
    ErrAside aside;
    (*holder)->entries = FreeBlk(u, (*holder)->entries);
    *holder = FreeBlk(u, *holder);
}

// Accepts duplicate keys; a caller that wants distinct ones must search first, as the unique ID
// passes do. Returns 0 or an error code, and count rises only once the entry is complete.
int KeyIdx_Add(IMP_KEY_INDEX* idx, int keyKind, const void* value, int32_t number) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcKeyAdd)) return TopErr(u);
    if (!idx || !value) return Fail(u, kSrcKeyAdd, 0xD003);
    std::vector<uint8_t> key(size_t(idx->keySize));
    if (!KeyBytes(idx, keyKind, value, key.data())) return Fail(u, kSrcKeyAdd, 0xD005);
    const long need = long(idx->count + 1) * idx->entrySize;
    const long have = BlkSize(idx->entries);
    if (need > have) {
        // Grows with room to spare so that not every insertion resizes: 5000 bytes beyond the need
        // for a small block, a tenth of the present size from 55000 bytes up. A block of 60000
        // bytes grows to the need plus 6000.
        const long grown = need + (have >= 55000 ? have / 10 : 5000);
        idx->entries = idx->entries ? ReSizeBlk(u, idx->entries, grown) : AllocBlk<uint8_t>(u, grown);
        if (Pending(u)) return Leave(u, kSrcKeyAdd);
        if (!idx->entries) return Fail(u, kSrcKeyAdd, 0xD011);
    }
    // The upper bound puts a new entry behind its equals. As forms are added in ascending number,
    // a scan over equal keys meets the lowest form first.
    const int32_t at = Bound(idx, key.data(), true);
    uint8_t* p = idx->entries + size_t(at) * size_t(idx->entrySize);
    // The ranges overlap, hence memmove; when the new key is the highest, zero bytes move.
    std::memmove(p + idx->entrySize, p, size_t(idx->count - at) * size_t(idx->entrySize));
    std::memcpy(p, key.data(), key.size());
    std::memcpy(p + idx->keySize, &number, 4);
    ++idx->count;
    return 0;
}

// Returns 1 with the 1-based position, or 0 with position 0. An error also gives 0, so callers
// tell it from an absent key by the pending error.
int KeyIdx_FindFirstOf(IMP_KEY_INDEX* idx, int keyKind, const void* value, int32_t* position) {
    MORVELL_UTIL* u = U();
    if (position) *position = 0;
    if (Refuse(u, kSrcKeyFind)) return 0;
    if (!idx || !value) return Fail(u, kSrcKeyFind, 0xD003), 0;
    std::vector<uint8_t> key(size_t(idx->keySize));
    if (!KeyBytes(idx, keyKind, value, key.data())) return Fail(u, kSrcKeyFind, 0xD005), 0;
    // Cleared before the search so that KeyIdx_NextEqual finds nothing after a miss.
    idx->scanPos = 0;
    const int32_t at = Bound(idx, key.data(), false);
    // The bound is only where the key would stand; the entry there may hold a higher key, or there
    // may be none.
    if (at >= idx->count || Compare(idx, Entry(idx, at), key.data()) != 0) return 0;
    idx->scanPos = at + 1;
    if (position) *position = at + 1;
    return 1;
}

// Must be given the same key as the KeyIdx_FindFirstOf before it, since the index remembers a
// position and not the key. At the end it sets position to 0 and closes the scan.
int KeyIdx_NextEqual(IMP_KEY_INDEX* idx, int keyKind, const void* value, int32_t* position) {
    if (position) *position = 0;
    if (!idx || !value || idx->scanPos <= 0 || Pending(U())) return 0;
    std::vector<uint8_t> key(size_t(idx->keySize));
    if (!KeyBytes(idx, keyKind, value, key.data())) return 0;
    // After a hit at position 2, which is index 1, scanPos is 2 and so already names the next
    // index.
    const int32_t next = idx->scanPos; // 0-based index of the entry after
    if (next >= idx->count || Compare(idx, Entry(idx, next), key.data()) != 0) {
        idx->scanPos = 0;
        return 0;
    }
    idx->scanPos = next + 1;
    if (position) *position = next + 1;
    return 1;
}

// Takes the 1-based positions of the searches. 0 means no entry there, as form numbers start at 1.
int32_t KeyIdx_NumberAt(const IMP_KEY_INDEX* idx, int32_t position) {
    if (!idx || position < 1 || position > idx->count) return 0;
    int32_t n = 0;
    std::memcpy(&n, Entry(idx, position - 1) + idx->keySize, 4);
    return n;
}

int32_t KeyIdx_Count(const IMP_KEY_INDEX* idx) {
    return idx ? idx->count : 0;
}

// Turns a question and part into the kind that the index functions take: -4 for the form number, 0
// to -3 for parts 0 to 3 of question 0, otherwise the scale's kind. The format is zeroed unless
// the key is a date. A missing scale also gives 0, which Build refuses for a real question.
int Imp_KeyKindOfQst(int question, int part, DATETIME_FMT* fmt) {
    if (fmt) std::memset(fmt, 0, sizeof *fmt);
    if (question == -1) return -4;
    if (question == 0) {
        if (part == 2 && fmt) Ans_SetDefDateTimeFmt(fmt);
        return part >= 0 && part <= 3 ? -part : 0;
    }
    const SCALE_RCD* sc = Qst_GetScale(Qst_ProjectStore(), question);
    if (!sc) return 0;
    if (Scale_Kind(sc) == SC_DATETIME && fmt) *fmt = sc->dtFmt;
    return Scale_Kind(sc);
}

namespace {

// One run of the key indexing scans.
class Keyer {
public:
    Keyer(IMPORT_RUN* run) : run_(run), m_(run->working) {}
    // Build returns from the middle of many passes, so the indexes are released here and not at
    // each return.
    ~Keyer() {
        KeyIdx_Free(&keys_);
        KeyIdx_Free(&uids_);
    }
    int Build(int excluded);
    // Set when a failure comes from the open project's data and not from the import file; it
    // decides which path Imp_BuildKeyIndex reports.
    bool projectError = false;

private:
    // Reads one rule from the packed options. With keyOpts 0x48, Rule(2) and Rule(5) are both 2,
    // so records with empty and with unmatched keys become new forms, while Rule(0) is 0. For each
    // rule, 0 makes KeyResult fail when its case has occurred.
    int Rule(int shift, int bits = 2) const { return int(m_.keyOpts >> shift & ((1u << bits) - 1)); }
    // Existing forms are numbered 1 to this value, and new forms follow directly after it.
    int32_t Existing() const { return run_->formsBefore; }
    // The key of an import record into key_: 0, -1 empty or invalid, -9 too
    // long, or a file error.
    int ImportKey(int32_t record);
    // The key of an existing form: 0, -1 empty, or a file error.
    int StoredKey(int32_t form);
    // The unique ID of a record (out 14 bytes): 0, -1 none or invalid, or a
    // file error.
    int ImportedUid(int32_t record, char* out);
    int StoredUid(int32_t form, char* out);
    void AssignMatches(int32_t record, int32_t first);
    uint8_t* Mark(uint8_t* marks, int32_t record);
    void Pass(const char* what);
    void RemoveNewForm(int32_t form);
    int KeyResult() const;

    IMPORT_RUN* run_;
    IMPORT_MAP& m_;
    // kind_ is the kind of the key question; valueKind_ is the kind under which key_ goes to the
    // index. They differ when keys are read as text through an import key field.
    int q_ = 0, p_ = 0, kind_ = 0, valueKind_ = 0;
    bool text_ = false; // a text key of variable size
    DATETIME_FMT fmt_{};
    IMP_KEY_INDEX* keys_ = nullptr;
    IMP_KEY_INDEX* uids_ = nullptr;
    // Laid out as an answer value of valueKind_. For written keys it holds a pointer into
    // keyText_, so it is valid only until keyText_ next changes.
    uint8_t key_[32] = {};
    std::string keyText_;
    int passes_ = 0, pass_ = 0;
};

void Keyer::Pass(const char* what) {
    (void)what;
    ++pass_;
    FILE_PROGRESS* fp = Proj_GetFileProgress();
    if (fp && fp->IsStarted()) {
        char stage[64];
        std::snprintf(stage, sizeof stage, "Building key index pass %d of %d", pass_, passes_);
        fp->ResetStage(stage);
        // A pass may step through records or forms, so the larger of the two counts is the range.
        fp->ResetBogey(run_->recordCount > Existing() ? run_->recordCount : Existing());
        fp->SetValue(0);
    }
}

// Sets a record's bit and returns the block, which the caller must store back because the first
// call allocates it. Returns null if that allocation fails.
uint8_t* Keyer::Mark(uint8_t* marks, int32_t record) {
    MORVELL_UTIL* u = U();
    if (!marks) {
        const long n = (long(run_->recordCount) + 7) / 8 + 1;
        marks = AllocBlk<uint8_t>(u, n);
        if (!marks) return nullptr;
        std::memset(marks, 0, size_t(n));
    }
    // Record 10 is bit 1 of byte 1, since counting starts from record 1. Numbers outside the run
    // are ignored.
    if (record >= 1 && record <= run_->recordCount)
        marks[(record - 1) >> 3] |= uint8_t(1u << ((record - 1) & 7));
    return marks;
}

int Keyer::ImportKey(int32_t record) {
    MORVELL_UTIL* u = U();
    std::memset(key_, 0, sizeof key_);
    if (m_.keyField > 0) {
        int cut = 0;
        const int rc = Imp_SourceText(run_, record, m_.keyField, 0, &keyText_, &cut);
        if (rc > 0) return rc;
        if (Pending(u)) return TopErr(u);
        if (rc < 0 || keyText_.empty()) return -1;
        if (keyText_.size() > size_t(kKeyTextMax)) return -9;
        // The pointer is stored, not the characters, because KeyBytes passes a written value to
        // Scale_WrittenText.
        const char* p = keyText_.c_str();
        std::memcpy(key_, &p, sizeof p);
        return 0;
    }
    uint8_t value[32] = {};
    const int rc = Imp_ConvertField(run_, record, q_, p_, 0, value, 0);
    if (rc > 0) return rc;
    if (Pending(u)) return TopErr(u);
    // Must come before the general test for negative codes, or a written key that is too long
    // would count as an empty one.
    if (rc == -6 && kind_ == SC_WRITTEN) return -9;
    if (rc < 0) return -1;
    if (kind_ == SC_WRITTEN) {
        const char* t = Scale_WrittenText(value);
        keyText_ = t ? t : "";
        if (keyText_.empty()) return -1;
        if (keyText_.size() > size_t(kKeyTextMax)) return -9;
        const char* p = keyText_.c_str();
        std::memcpy(key_, &p, sizeof p);
        return 0;
    }
    // Only a real question has a scale to say what an empty answer is.
    if (q_ > 0 && Scale_IsAnsEmpty(Qst_GetScale(Qst_ProjectStore(), q_), value, 0)) return -1;
    std::memcpy(key_, value, sizeof key_);
    return 0;
}

int Keyer::StoredKey(int32_t form) {
    MORVELL_UTIL* u = U();
    std::memset(key_, 0, sizeof key_);
    // A form number is its own key and can never be empty.
    if (kind_ == -4 && !text_) {
        std::memcpy(key_, &form, 4);
        return 0;
    }
    if (kind_ == -4) {
        // Read through an import key field, the form number is compared as
        // the text it is written as.
        keyText_ = std::to_string(form);
        const char* p = keyText_.c_str();
        std::memcpy(key_, &p, sizeof p);
        return 0;
    }
    // With an import key field the import side is text of any kind, so the stored answer is
    // fetched as text too; otherwise the two could not be compared.
    if (m_.keyField > 0 || kind_ == SC_WRITTEN) {
        const char* t = nullptr;
        const int rc = Ans_GetAnsText(q_, p_, form, -1, &t);
        if (rc > 0) return rc;
        if (Pending(u)) return TopErr(u);
        keyText_ = rc == 0 && t ? t : "";
        if (keyText_.empty()) return -1;
        const char* p = keyText_.c_str();
        std::memcpy(key_, &p, sizeof p);
        return 0;
    }
    uint8_t value[32] = {};
    const int rc = Ans_GetRawAns(q_, p_, form, value, nullptr, 0);
    if (rc > 0) return rc;
    if (Pending(u)) return TopErr(u);
    if (rc != 0) return -1;
    if (q_ > 0 && Scale_IsAnsEmpty(Qst_GetScale(Qst_ProjectStore(), q_), value, 0)) return -1;
    static const uint8_t kZero[32] = {};
    uint32_t word = 0;
    std::memcpy(&word, value, 4);
    // The parts of question 0 have no scale, so emptiness is tested by hand: a zero number here,
    // then an empty text, then a date of five zero bytes.
    if (q_ == 0 && p_ == 0 && (word >> 4 & 0x3FF) == 0) return -1;
    if (q_ == 0 && (p_ == 1 || p_ == 3) && value[0] == 0) return -1;
    if (q_ == 0 && p_ == 2 && std::memcmp(value, kZero, 5) == 0) return -1;
    std::memcpy(key_, value, sizeof key_);
    return 0;
}

int Keyer::ImportedUid(int32_t record, char* out) {
    MORVELL_UTIL* u = U();
    std::memset(out, 0, 14);
    uint8_t value[32] = {};
    const int rc = Imp_ConvertField(run_, record, 0, 3, 0, value, 0);
    if (rc > 0) return rc;
    if (Pending(u)) return TopErr(u);
    if (rc != 0 || !TestMorvellUID(reinterpret_cast<const char*>(value), 0)) return -1;
    std::memcpy(out, value, 13);
    return 0;
}

int Keyer::StoredUid(int32_t form, char* out) {
    MORVELL_UTIL* u = U();
    std::memset(out, 0, 14);
    uint8_t value[32] = {};
    const int rc = Ans_GetRawAns(0, 3, form, value, nullptr, 0);
    if (rc > 0) return rc;
    if (Pending(u)) return TopErr(u);
    // Ends the text before it is tested, whatever the raw answer holds behind its thirteen
    // characters.
    value[13] = 0;
    if (rc != 0 || !TestMorvellUID(reinterpret_cast<const char*>(value), 0)) return -1;
    std::memcpy(out, value, 13);
    return 0;
}

// Ignores case as the index does, so both agree on which IDs are equal.
bool SameUid(const char* a, const char* b) {
    for (int i = 0; i < 13; ++i)
        if (Lower(uint8_t(a[i])) != Lower(uint8_t(b[i]))) return false;
    return true;
}

// Gives the record every form whose key equals key_. It continues the scan opened by the caller's
// KeyIdx_FindFirstOf, so keys_ must not be searched in between. The loop ends when
// KeyIdx_NextEqual sets pos to 0.
void Keyer::AssignMatches(int32_t record, int32_t first) {
    int k = 0;
    for (int32_t pos = first; pos > 0; KeyIdx_NextEqual(keys_, valueKind_, key_, &pos), ++k) {
        const int32_t f = KeyIdx_NumberAt(keys_, pos);
        // The record that already holds the form, or 0; a form beyond the end of the block has
        // none yet.
        const int32_t r = BlkSize(run_->matched) / 4 >= f ? run_->matched[f - 1] : 0;
        // Counts an existing form once, when its first record arrives.
        if (r == 0 && f <= Existing()) ++run_->scanCounts[IMP_SC_MATCHED];
        if (k > 0) ++run_->scanCounts[IMP_SC_MULTI];
        // Another record took this form earlier. With rule 1 the later record wins and the earlier
        // is rejected; otherwise the form stays where it is. If records 4 and 7 both match form 2,
        // rule 1 rejects 4 and gives form 2 to 7.
        if (r != 0 && r != record) {
            if (k == 0) ++run_->scanCounts[IMP_SC_DUPKEY];
            if (Rule(0) != 1) continue;
            Imp_SetRecordBit(run_, IMP_SET_KEY, r);
            Imp_SetDisposition(run_, IMP_REJ_DUPKEY, r);
        }
        Imp_SetFormRecord(run_, f, record);
        Imp_SetDisposition(run_, f, record);
    }
}

// Closes the gap so that new form numbers stay consecutive. With 10 existing and 3 new forms,
// removing 12 moves the record of 13 to 12 and lowers its disposition to match. The keys index is
// not renumbered, as it is not searched after the new forms pass.
void Keyer::RemoveNewForm(int32_t form) {
    const int32_t last = Existing() + run_->formsAdded;
    for (int32_t f = form; f < last; ++f)
        run_->matched[f - 1] = run_->matched[f];
    run_->matched[last - 1] = 0;
    for (int32_t r = 1; r <= run_->recordCount; ++r)
        if (run_->dispositions[r - 1] > form) --run_->dispositions[r - 1];
    --run_->formsAdded;
}

// The passes count problems and go on, so the counts are complete when the verdict falls here. A
// broken rule gives -3 and takes precedence over -6 for a run with all records rejected.
int Keyer::KeyResult() const {
    const int32_t* c = run_->scanCounts;
    const bool fails = (c[IMP_SC_EMPTYKEY] && Rule(2) == 0) || (c[IMP_SC_DUPKEY] && Rule(0) == 0) ||
                       (c[IMP_SC_MULTI] && Rule(4, 1) == 0) ||
                       (c[IMP_SC_DUPUID] && Rule(9) == 0) ||
                       (c[IMP_SC_NOTMATCHED] && Rule(5) == 0) ||
                       (c[IMP_SC_MISSUID] && Rule(11) == 0) || (c[IMP_SC_DIFFUID] && Rule(13) == 0);
    if (fails) return -3;
    return run_->allRejected ? -6 : 0;
}

int Keyer::Build(int excluded) {
    MORVELL_UTIL* u = U();
    QST_STORE* s = Qst_ProjectStore();
    const bool explicitKey = (m_.flags & IMP_MAP_KEYED) != 0;
    // Valid keys are the questions from 1 to the count and the special values -1 to -5.
    if (explicitKey && (m_.keyQst == 0 || m_.keyQst < -5 || m_.keyQst > Qst_Count(s))) {
        m_.keyQst = 0;
        return -4;
    }
    if (explicitKey && m_.keyQst == excluded) return 0;
    const bool uidMapped = ImpMap_HasUidField(&m_) != 0;
    if (!explicitKey && !uidMapped) return 0;
    run_->flags |= IMP_RUN_KEYED;
    // With no key chosen but a unique ID field mapped, the unique ID becomes the key.
    if (!explicitKey) {
        m_.keyQst = -5;
        ImpMap_SetKeyDefaults(&m_, run_);
    }
    if (m_.keyQst > 0) {
        q_ = m_.keyQst;
        const SCALE_RCD* sc = Qst_GetScale(s, q_);
        if (!sc || !sc->ansSize) return -4;
        // A key must be a single value, which a checkbox question with several answers does not
        // give.
        if ((Scale_Kind(sc) == SC_CHECKBOX && Scale_IsMulti(sc)) ||
            (Scale_Kind(sc) == SC_WRITTEN && (sc->flags & 0x180) == 0x100))
            return -8;
    } else if (m_.keyQst == -1) {
        q_ = -1;
    } else {
        q_ = 0;
        p_ = -2 - m_.keyQst; // -2 document (part 0), -3 creator, -4 creation date, -5 unique ID (3)
    }
    kind_ = Imp_KeyKindOfQst(q_, p_, &fmt_);
    if (kind_ == 4 || kind_ == 5 || (q_ > 0 && kind_ == 0)) return -4;
    int field = 0;
    // The key question must itself be mapped to an import field; the field number found is not
    // used further.
    if (!ImpMap_FindField(&m_, q_, p_, 0, &field) || field < 1) return -10;
    // When the unique ID is the key, matching already compares it, so the separate ID rules are
    // for other keys.
    if (uidMapped && m_.keyQst != -5) run_->flags |= IMP_RUN_UID_RULES;
    const bool uidRules = (run_->flags & IMP_RUN_UID_RULES) != 0;
    // Keys read through the import key field are compared as text, as are
    // written keys: their size is the longest key found.
    text_ = m_.keyField > 0 || kind_ == SC_WRITTEN;
    valueKind_ = m_.keyField > 0 ? SC_WRITTEN : kind_;
    passes_ = 3 + (uidMapped ? 1 : 0) + (text_ ? 1 : 0) + (uidRules ? 3 : 0);
    const int32_t E = Existing(), N = run_->recordCount;
    int rc = 0;
    char uid[14];

    // 1. The unique IDs of the open project are whole and distinct.
    run_->newIdMarks = FreeBlk(u, run_->newIdMarks);
    run_->keepIdMarks = FreeBlk(u, run_->keepIdMarks);
    if (uidMapped) {
        Pass("project IDs");
        KeyIdx_Create(&uids_, -3, 0, nullptr, E);
        for (int32_t f = 1; f <= E && !Pending(u); ++f) {
            if (const int stop = Imp_ScanStep(f)) return stop;
            rc = StoredUid(f, uid);
            int32_t at = 0;
            if (rc > 0) return projectError = true, rc;
            // Searching before adding is what finds duplicates: an ID already present belongs to a
            // lower form number.
            if (rc < 0 || KeyIdx_FindFirstOf(uids_, -3, uid, &at)) return projectError = true, 23;
            KeyIdx_Add(uids_, -3, uid, f);
        }
        KeyIdx_Free(&uids_);
    }
    // 2. The records' own unique IDs.
    if (uidRules) {
        Pass("record IDs");
        for (int32_t r = 1; r <= N && !Pending(u); ++r) {
            if (const int stop = Imp_ScanStep(r)) return stop;
            if (Imp_IsRejected(run_, r, 1, 1, 0)) continue;
            rc = ImportedUid(r, uid);
            if (rc > 0) return run_->scanRecord = r, rc;
            if (rc == 0) continue;
            ++run_->scanCounts[IMP_SC_MISSUID];
            // Rule 2 lets the record have a new ID. Any other value rejects it, and with 0 the
            // whole build fails as well.
            if (Rule(11) == 2) {
                run_->newIdMarks = Mark(run_->newIdMarks, r);
            } else {
                Imp_SetRecordBit(run_, IMP_SET_KEY, r);
                Imp_SetDisposition(run_, IMP_REJ_NOUID, r);
            }
        }
    }
    // 3. The longest text key.
    int longest = 13;
    if (text_) {
        Pass("longest key");
        // Starting at 1 keeps the key size valid even when no key has any text.
        longest = 1;
        for (int32_t f = 1; f <= E && !Pending(u); ++f) {
            if (const int stop = Imp_ScanStep(f)) return stop;
            rc = StoredKey(f);
            if (rc > 0) return projectError = true, rc;
            if (rc == 0 && int(keyText_.size()) > longest) longest = int(keyText_.size());
        }
        for (int32_t r = 1; r <= N && !Pending(u); ++r) {
            if (const int stop = Imp_ScanStep(r)) return stop;
            if (Imp_IsRejected(run_, r, 1, 1, 1)) continue;
            rc = ImportKey(r);
            if (rc > 0) return run_->scanRecord = r, rc;
            if (rc == -9) return -9;
            if (rc == 0 && int(keyText_.size()) > longest) longest = int(keyText_.size());
        }
        // StoredKey sets no length limit, so an overlong key among the existing forms is caught
        // here.
        if (longest > kKeyTextMax) return -9;
    }
    // 4. The index of the open project's keys.
    Pass("project keys");
    // The extra 16 entries leave room for keys of new forms.
    KeyIdx_Create(&keys_, valueKind_, longest, &fmt_, E + 16);
    if (Pending(u)) return Leave(u, kSrcBuildKeys);
    for (int32_t f = 1; f <= E && !Pending(u); ++f) {
        if (const int stop = Imp_ScanStep(f)) return stop;
        rc = StoredKey(f);
        if (rc > 0) return projectError = true, rc;
        // A form with an empty key stays out of the index, so no record can match it.
        if (rc == 0) KeyIdx_Add(keys_, valueKind_, key_, f);
    }
    // 5. Matching.
    Pass("matching");
    // New forms are only noted here, so that matching sees existing forms alone. Indexed by record
    // number, hence the extra element.
    std::vector<bool> newForm(size_t(N) + 1, false);
    for (int32_t r = 1; r <= N && !Pending(u); ++r) {
        if (const int stop = Imp_ScanStep(r)) return stop;
        if (Imp_IsRejected(run_, r, 1, 1, 1)) continue;
        rc = ImportKey(r);
        if (rc > 0) return run_->scanRecord = r, rc;
        int32_t at = 0;
        if (rc < 0) {
            ++run_->scanCounts[IMP_SC_EMPTYKEY];
            if (Rule(2) == 2) {
                newForm[size_t(r)] = true;
                // The empty key is the unique ID itself, so the new form needs one made for it.
                if (m_.keyQst == -5) run_->newIdMarks = Mark(run_->newIdMarks, r);
            } else {
                Imp_SetRecordBit(run_, IMP_SET_KEY, r);
                Imp_SetDisposition(run_, IMP_REJ_NOKEY, r);
            }
        } else if (KeyIdx_FindFirstOf(keys_, valueKind_, key_, &at)) {
            AssignMatches(r, at);
        } else {
            ++run_->scanCounts[IMP_SC_NOTMATCHED];
            if (Rule(5) == 2) {
                newForm[size_t(r)] = true;
            } else {
                Imp_SetRecordBit(run_, IMP_SET_KEY, r);
                Imp_SetDisposition(run_, IMP_REJ_NOFIND, r);
            }
        }
    }
    // 6. The unique IDs of matched forms.
    if (uidRules) {
        Pass("unmatched form IDs");
        KeyIdx_Create(&uids_, -3, 0, nullptr, E + 16);
        // Forms without a record keep their IDs, so these are all entered before any imported ID
        // is tried against them.
        for (int32_t f = 1; f <= E && !Pending(u); ++f) {
            if (const int stop = Imp_ScanStep(f)) return stop;
            if (run_->matched[f - 1]) continue;
            rc = StoredUid(f, uid);
            if (rc != 0) return projectError = true, rc > 0 ? rc : 23;
            KeyIdx_Add(uids_, -3, uid, f);
        }
        Pass("matched form IDs");
        for (int32_t f = 1; f <= E && !Pending(u); ++f) {
            if (const int stop = Imp_ScanStep(f)) return stop;
            const int32_t r = run_->matched[f - 1];
            if (!r) continue;
            rc = StoredUid(f, uid);
            if (rc != 0) return projectError = true, rc > 0 ? rc : 23;
            char imported[14];
            rc = ImportedUid(r, imported);
            if (rc > 0) return run_->scanRecord = r, rc;
            if (rc < 0) {
                KeyIdx_Add(uids_, -3, uid, f); // the record gets a new ID or was rejected
                continue;
            }
            if (SameUid(uid, imported)) {
                KeyIdx_Add(uids_, -3, uid, f);
                continue;
            }
            ++run_->scanCounts[IMP_SC_DIFFUID];
            // The form keeps its present ID, and the record is marked so that its own ID is not
            // taken over.
            if (Rule(13) != 2) {
                run_->keepIdMarks = Mark(run_->keepIdMarks, r);
                KeyIdx_Add(uids_, -3, uid, f);
                continue;
            }
            int32_t at = 0;
            // The imported ID may replace the form's own if neither an unmatched form nor a
            // matched form handled so far holds it.
            if (!KeyIdx_FindFirstOf(uids_, -3, imported, &at)) {
                KeyIdx_Add(uids_, -3, imported, f);
                continue;
            }
            ++run_->scanCounts[IMP_SC_DUPUID];
            if (Rule(9) == 1) {
                Imp_SetRecordBit(run_, IMP_SET_KEY, r);
                Imp_SetDisposition(run_, IMP_REJ_DUPUID, r);
                // The form is released along with its rejected record and stays as it was.
                run_->matched[f - 1] = 0;
            } else if (Rule(9) == 2) {
                run_->newIdMarks = Mark(run_->newIdMarks, r);
            }
        }
    }
    // 7. New forms.
    Pass("new forms");
    int32_t marked = 0;
    for (int32_t r = 1; r <= N; ++r)
        if (newForm[size_t(r)]) ++marked;
    // Each marked record adds at most one form, so this is the highest number that can be needed.
    if (marked) Imp_SetFormRecord(run_, E + marked, 0);
    for (int32_t r = 1; r <= N && !Pending(u); ++r) {
        if (const int stop = Imp_ScanStep(r)) return stop;
        if (!newForm[size_t(r)]) continue;
        rc = ImportKey(r);
        if (rc > 0) return run_->scanRecord = r, rc;
        int32_t at = 0;
        // Earlier records of this pass have added their keys, so two records with the same
        // unmatched key meet here. The first made a form; the second is treated as a duplicate of
        // it.
        if (rc == 0 && KeyIdx_FindFirstOf(keys_, valueKind_, key_, &at)) {
            AssignMatches(r, at);
            continue;
        }
        ++run_->formsAdded;
        const int32_t form = E + run_->formsAdded;
        // Empty keys are not added, so each record with an empty key gets a form of its own.
        if (rc == 0) KeyIdx_Add(keys_, valueKind_, key_, form);
        Imp_SetFormRecord(run_, form, r);
        Imp_SetDisposition(run_, form, r);
    }
    // 8. The unique IDs of new forms.
    if (uidRules) {
        Pass("new form IDs");
        // The step is left to the body: after a removal the next form has moved into number f and
        // must be examined under the same number.
        for (int32_t f = E + 1; f <= E + run_->formsAdded && !Pending(u);) {
            if (const int stop = Imp_ScanStep(f)) return stop;
            const int32_t r = run_->matched[f - 1];
            char imported[14];
            // A record due for a new ID, or a form without a record, has no imported ID to
            // compare.
            rc = r && !Imp_RecordMarked(run_->newIdMarks, r) ? ImportedUid(r, imported) : -1;
            if (rc > 0) return run_->scanRecord = r, rc;
            int32_t at = 0;
            if (rc < 0 || !KeyIdx_FindFirstOf(uids_, -3, imported, &at)) {
                if (rc == 0) KeyIdx_Add(uids_, -3, imported, f);
                ++f;
                continue;
            }
            ++run_->scanCounts[IMP_SC_DUPUID];
            if (Rule(9) == 1) {
                Imp_SetRecordBit(run_, IMP_SET_KEY, r);
                // The record's disposition is replaced before the form goes, so that it no longer
                // names a form number.
                Imp_SetDisposition(run_, IMP_REJ_DUPUID, r);
                RemoveNewForm(f);
                continue;
            }
            if (Rule(9) == 2) run_->newIdMarks = Mark(run_->newIdMarks, r);
            ++f;
        }
    }
    // The loops merely stop on a pending error, so it is picked up here before any totals are
    // formed.
    if (Pending(u)) return Leave(u, kSrcBuildKeys);
    // 9. The rejected total.
    int32_t rejected = 0;
    // A run without records does not count as wholly rejected.
    bool all = N > 0;
    for (int32_t r = 1; r <= N; ++r) {
        if (Imp_TestRecordBit(run_, IMP_SET_KEY, r)) ++rejected;
        if (!Imp_IsRejected(run_, r, 1, 1, 1)) all = false;
    }
    run_->scanCounts[IMP_SC_REJECTED] = rejected;
    // Must be set before KeyResult, which reads it.
    run_->allRejected = all ? 1 : 0;
    return KeyResult();
}

bool AnyBit(const uint8_t* marks) {
    for (int32_t i = 0, n = BlkSize(marks); i < n; ++i)
        if (marks[i]) return true;
    return false;
}

} // namespace

int Imp_BuildKeyIndex(IMPORT_RUN* run, int excluded, std::string* scanName,
                      std::string* fileName) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcBuildKeys)) return TopErr(u);
    if (!run) return Fail(u, kSrcBuildKeys, 0xD003);
    int rc = 0;
    bool projectError = false;
    {
        // The inner block ends the Keyer, and with it the indexes, before the results are
        // evaluated.
        Keyer k(run);
        rc = k.Build(excluded);
        projectError = k.projectError;
    }
    // Positive codes are file errors; the negative results concern the keys and name no file.
    if (rc > 0 && fileName) {
        const char* p = projectError ? Ans_GetDataFilePath(Ans_ProjectDb()) : run->path;
        *fileName = p ? p : "";
    }
    if (rc == 0 && scanName) scanName->clear();
    // A block with no bit set is dropped, as it marks no record.
    if (!AnyBit(run->newIdMarks)) run->newIdMarks = FreeBlk(u, run->newIdMarks);
    if (!AnyBit(run->keepIdMarks)) run->keepIdMarks = FreeBlk(u, run->keepIdMarks);
    // A pending error takes precedence over the result of the build.
    if (Pending(u)) return Leave(u, kSrcBuildKeys);
    return rc;
}
