// PIN and password value lists and PIN files.
#include "questionnaire/pin_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "answers/ans_access.h"
#include "answers/formsel.h"
#include "pincodec/pin_codec.h"
#include "platform/base/cp1252.h"
#include "platform/base/files.h"
#include "platform/base/mapping.h"
#include "platform/ui/seam.h"
#include "pmlformat/pml_patt.h"
#include "pmlformat/pml_uid.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/sc_err.h"
#include "util/progress.h"
#include "util/scanfile.h"

namespace {

constexpr uint16_t kSrcFind = 0x0382;
constexpr uint16_t kSrcMake = 0x0386;
constexpr uint16_t kSrcWrite = 0x0387;
constexpr uint16_t kSrcIndex = 0x0388;
constexpr uint16_t kSrcRead = 0x0389;
constexpr uint16_t kSrcGrow = 0x03A4;
constexpr int32_t kMaxMake = 99999999;
constexpr int kMaxRepeats = 100;
// The structure is a two-bit field of the flags; compare the whole field, because 0x600 has the
// join bit set too.
constexpr uint32_t kStructMask = 0x600;
constexpr uint32_t kStructJoin = 0x400;

bool Pending() {
    return ScErr_Pending();
}
void Report(uint16_t src, uint16_t err) {
    ScErr_Report(src, err);
}
// Tests for a pending error and, if there is one, reports its code again under the caller's own
// source. Used at the start of a function and after calls that may have failed; true means the
// caller must leave.
bool Enter(uint16_t src) {
    if (!Pending()) return false;
    ScErr_Report(src, ScUtil()->ErrStat_GetErr(0));
    return true;
}

// Block fields sit in a 4-byte packed record: they go in and out by value.
char* FreeBlock(char* p) {
    // Returns null so that a caller can free a block and clear its field in one assignment.
    void* v = p;
    if (v) ScUtil()->ShoFree(&v);
    return nullptr;
}
char* NewBlock(int64_t bytes, char fill) {
    void* v = nullptr;
    // At least one byte is requested, so a count of zero still asks for a real block. The result
    // is null when the allocation gave none.
    const int32_t n = int32_t(std::max<int64_t>(bytes, 1));
    ScUtil()->ShoAlloc(&v, n);
    if (v) std::memset(v, fill, size_t(n));
    return static_cast<char*>(v);
}

// Blocks, widths and counts are cleared together, because slot offsets are computed from the
// widths. The flags, the file name and the source columns stay as they are.
void EmptyList(PWD_QST* r) {
    r->values = FreeBlock(r->values);
    r->status = FreeBlock(r->status);
    r->second = FreeBlock(r->second);
    r->third = FreeBlock(r->third);
    r->shortest = r->longest = r->secondLongest = r->thirdLongest = 0;
    r->count = r->duplicates = r->reserved = 0;
}

// i counts from 0 and each slot has one byte more than the width for the terminator: entry 2 of
// width 8 starts at byte 18.
char* SlotOf(char* block, int32_t i, int width) {
    return block + size_t(i) * size_t(width + 1);
}
const char* SlotOf(const char* block, int32_t i, int width) {
    return block + size_t(i) * size_t(width + 1);
}

// A block of slots re-laid for a new count and slot width; the existing
// entries keep their texts.
char* Relaid(char* old, int32_t held, int oldWidth, int32_t newCount, int width) {
    // Entries must be copied one by one since a new width moves them: going from width 4 to 6,
    // entry 1 moves from byte 5 to byte 7. The zero fill supplies the terminators and the empty
    // new slots. If the allocation fails, the old block is returned and stays with the caller.
    char* b = NewBlock(int64_t(newCount) * (width + 1), 0);
    if (!b) return old;
    if (old && oldWidth > 0) {
        const int keep = std::min(oldWidth, width);
        for (int32_t i = 0; i < held; ++i)
            std::memcpy(SlotOf(b, i, width), SlotOf(old, i, oldWidth), size_t(keep));
    }
    FreeBlock(old);
    return b;
}

// In a joined list the second text is part of the value, as PIN "|" second, and Pin_GrowValueList
// refuses such a list if it has a second width.
bool Joined(const PWD_QST* r) {
    return (r->flags & kStructMask) == kStructJoin;
}

// Inserts at 1-based place pos; the room was made by Pin_GrowValueList.
void InsertAt(PWD_QST* r, int32_t pos, const char* value, const char* second, const char* third) {
    // The blocks are parallel arrays, so the tail of each one present moves up by one slot. With 5
    // entries and pos 2, the 4 entries from index 1 on move to index 2. The caller must pass the
    // place found by Pin_FindValue, or the list loses its order.
    const int32_t i = pos - 1, moved = r->count - i;
    auto shift = [&](char* block, size_t slot) {
        if (block && moved > 0)
            std::memmove(block + size_t(i + 1) * slot, block + size_t(i) * slot,
                         size_t(moved) * slot);
    };
    shift(r->values, size_t(r->longest + 1));
    shift(r->status, PWD_STATUS_SIZE);
    shift(r->second, size_t(r->secondLongest + 1));
    shift(r->third, size_t(r->thirdLongest + 1));
    auto put = [&](char* block, int width, const char* text) {
        if (!block) return;
        char* s = SlotOf(block, i, width);
        // The slot still holds the bytes of the entry that was moved away, so it is zeroed first.
        // Text longer than the width is cut.
        std::memset(s, 0, size_t(width + 1));
        if (text) std::memcpy(s, text, strnlen(text, size_t(width)));
    };
    put(r->values, r->longest, value);
    // Status bytes are blank-filled and have no terminator.
    if (r->status) std::memset(r->status + size_t(i) * PWD_STATUS_SIZE, ' ', PWD_STATUS_SIZE);
    put(r->second, r->secondLongest, second);
    put(r->third, r->thirdLongest, third);
    ++r->count;
}

// A list read from a file that was not written by this module may be out of
// order or hold a value twice, and the look-up bisects: such a list is
// sorted (stably, so the first of equal values stays) and its repeats
// dropped.
void SortIfNeeded(PWD_QST* r) {
    const int w = r->longest;
    bool sorted = true;
    // The comparison is strict, so two equal neighbours also send the list to the sorting below.
    for (int32_t i = 1; i < r->count && sorted; ++i)
        sorted = std::strcmp(SlotOf(r->values, i - 1, w), SlotOf(r->values, i, w)) < 0;
    if (sorted) return;
    // Row numbers are sorted instead of the rows, so that the one resulting order can be applied
    // to the values, status, second and third blocks alike and their entries stay matched.
    std::vector<int32_t> order(size_t(r->count));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        return std::strcmp(SlotOf(r->values, a, w), SlotOf(r->values, b, w)) < 0;
    });
    std::vector<int32_t> kept;
    for (int32_t i : order) {
        // After the sort equal values are neighbours, so comparing with the last kept row finds
        // each repeat.
        if (!kept.empty() &&
            std::strcmp(SlotOf(r->values, kept.back(), w), SlotOf(r->values, i, w)) == 0) {
            ++r->duplicates;
            continue;
        }
        kept.push_back(i);
    }
    auto reorder = [&](char* block, size_t slot) -> char* {
        if (!block) return nullptr;
        char* b = NewBlock(int64_t(kept.size()) * int64_t(slot), 0);
        if (!b) return block;
        for (size_t k = 0; k < kept.size(); ++k)
            std::memcpy(b + k * slot, block + size_t(kept[k]) * slot, slot);
        FreeBlock(block);
        return b;
    };
    r->values = reorder(r->values, size_t(w + 1));
    r->status = reorder(r->status, PWD_STATUS_SIZE);
    r->second = reorder(r->second, size_t(r->secondLongest + 1));
    r->third = reorder(r->third, size_t(r->thirdLongest + 1));
    r->count = int32_t(kept.size());
}

bool IsWordByte(uint8_t c) {
    // Values are separated by blanks, control characters, ',' and ';'; the
    // letters of the upper half of the code page belong to values.
    return c > ' ' && c != ',' && c != ';' && c != 0x7F;
}

void CopyOut(const std::string& s, char* out, int* len) {
    // Longer text is cut to PIN_SOURCE_FIELD_MAX, so out needs room for that many characters and a
    // terminator. Either output may be null.
    const size_t n = std::min(s.size(), size_t(PIN_SOURCE_FIELD_MAX));
    if (out) {
        std::memcpy(out, s.data(), n);
        out[n] = 0;
    }
    if (len) *len = int(n);
}

// Reads a text answer of question q on form n: 0 (text, possibly empty), or
// a positive code. A negative result is no answer.
int AnsText(int q, int n, std::string* out) {
    out->clear();
    // An absent question gives empty text and 0, which lets callers pass optional question numbers
    // without testing them.
    if (q < 1) return 0;
    const char* t = nullptr;
    const int rc = Ans_GetAnsText(q, 0, n, 0, &t);
    if (rc > 0) return rc;
    if (rc == 0 && t) out->assign(t);
    return 0;
}

bool LabelIs(QST_STORE* s, int q, const char* label) {
    const char* l = Qst_GetRptLabel(Qst_Get(s, q), 0, 1);
    if (!l) return false;
    const size_t n = std::strlen(label);
    if (std::strlen(l) != n) return false;
    // The lengths are equal here, and letters are compared without regard to case by the rules of
    // code page 1252.
    for (size_t i = 0; i < n; ++i)
        if (pbase::Cp1252Upper(uint8_t(l[i])) != pbase::Cp1252Upper(uint8_t(label[i])))
            return false;
    return true;
}

void UpperInPlace(std::string& s) {
    for (char& c : s)
        c = char(pbase::Cp1252Upper(uint8_t(c)));
}

} // namespace

void Pin_ProgressStage(const char* stage, int32_t total) {
    FILE_PROGRESS* fp = MORVELL_UTIL::Progress();
    if (!fp || !fp->IsStarted()) return;
    fp->ResetBogey(total);
    fp->ResetStage(stage);
}

void Pin_ProgressAt(int32_t value) {
    FILE_PROGRESS* fp = MORVELL_UTIL::Progress();
    if (fp && fp->IsStarted()) fp->SetValue(value);
}

// Delivers the next value from one of two sources: the mapped text in r->view when valueCol is 0,
// or a record of sf when valueCol is above 0. Returns 0 for a value, -1 at the end of the text or
// without a usable source, and a positive code from the record reader. The outputs are emptied
// first, so nothing of the previous value remains.
int Pin_NextSourceValue(PWD_QST* r, SCANFILE* sf, int32_t* record, int32_t* pos, int32_t size,
                        char* value, int* valueLen, char* second, int* secondLen, char* third,
                        int* thirdLen) {
    CopyOut(std::string(), value, valueLen);
    CopyOut(std::string(), second, secondLen);
    CopyOut(std::string(), third, thirdLen);
    if (!r) return -1;
    if (r->valueCol == 0 && r->view && pos) {
        int32_t i = std::max<int32_t>(*pos, 0);
        // For "12, 34" the first call returns 12 and sets *pos to 3, past the comma; the second
        // skips the blank, returns 34 and sets *pos to 6; the third finds no value and returns -1.
        while (i < size && !IsWordByte(r->view[i]))
            ++i;
        const int32_t start = i;
        while (i < size && IsWordByte(r->view[i]))
            ++i;
        *pos = i < size ? i + 1 : i;
        if (i == start) return -1;
        CopyOut(std::string(reinterpret_cast<const char*>(r->view) + start, size_t(i - start)),
                value, valueLen);
        return 0;
    }
    if (r->valueCol > 0 && sf && record) {
        // The counter is raised before the read, so the caller starts it one below the first
        // record wanted. It moves on even if the read then fails.
        const long n = ++*record;
        std::vector<char> buf(PIN_SOURCE_FIELD_MAX + 1);
        auto field = [&](int col, char* out, int* len) {
            // Clearing the buffer keeps the previous column's text from being taken again when the
            // reader returns a negative code without filling it.
            buf[0] = 0;
            const int rc = sf->GetRcdData(n, col, PIN_SOURCE_FIELD_MAX, buf.data());
            if (rc > 0) return rc;
            CopyOut(std::string(buf.data()), out, len);
            return 0;
        };
        int rc = 0;
        if (r->secondCol > r->valueCol) {
            if ((rc = field(r->secondCol, second, secondLen))) return rc;
            if ((rc = field(r->valueCol, value, valueLen))) return rc;
        } else {
            if ((rc = field(r->valueCol, value, valueLen))) return rc;
            if (r->secondCol >= 1 && (rc = field(r->secondCol, second, secondLen))) return rc;
        }
        if (r->thirdCol >= 1 && (rc = field(r->thirdCol, third, thirdLen))) return rc;
        return 0;
    }
    return -1;
}

// Loads the PIN file named in r->text into memory. Returns 1 when the file cannot be opened and 3
// when its header or a record is bad. 0 covers success, flags that ask for no file, and errors
// left pending, so the caller must check the error state as well. With keep set, the old values
// are spared until a valid header has been found.
int Pin_ReadPinFile(PWD_QST* r, int keep) {
    if (!r) {
        Report(kSrcRead, MVERR_NULL_OBJECT);
        return 0;
    }
    if (Enter(kSrcRead)) return 0;
    if (!r->file && !keep) EmptyList(r);
    // Both flags must be set; a list that is inactive or was not taken from a file is left without
    // reading.
    if ((r->flags & (PWD_ACTIVE | PWD_FROM_FILE)) != (PWD_ACTIVE | PWD_FROM_FILE)) return 0;
    if (!r->file) {
        Qst_ClosePwdValues(r, 0);
        r->file = new pbase::File;
        if (!r->text || !*r->text || !r->file->Open(r->text, pbase::OpenMode::Read)) {
            Qst_ClosePwdValues(r, 0);
            return 1;
        }
    }
    int result = 0;
    // A file that is already open and mapped is used as it stands.
    if (!r->map) {
        r->map = new pbase::MappedFile;
        if (!r->map->Open(*r->file)) {
            Report(kSrcRead, MVERR_DATA);
            Qst_ClosePwdValues(r, 0);
            return 0;
        }
        r->view = r->map->Data();
    }
    const uint8_t* data = r->map->Data();
    const size_t size = r->map->Size();
    PIN_FILE_HDR h;
    // The header is checked before the old list is emptied, so with keep set a file of another
    // kind does not cost the caller its values.
    if (!PinHdr_Check(data, size, int64_t(size), &h)) {
        result = 3;
    } else {
        EmptyList(r);
        // The slot widths come straight from the header and must be set before the look-up or the
        // sort computes any slot address.
        r->shortest = int16_t(h.minLength);
        r->longest = int16_t(h.width);
        r->secondLongest = int16_t(h.secondWidth);
        r->thirdLongest = int16_t(h.thirdWidth);
        Pin_ProgressStage("Reading PINs", h.count);
        r->values = NewBlock(int64_t(h.count) * (h.width + 1), 0);
        r->status = NewBlock(int64_t(h.count) * PWD_STATUS_SIZE, ' ');
        if (h.secondWidth > 0) r->second = NewBlock(int64_t(h.count) * (h.secondWidth + 1), 0);
        if (h.thirdWidth > 0) r->third = NewBlock(int64_t(h.count) * (h.thirdWidth + 1), 0);
        if (!Pending()) {
            const size_t hdrLen = PinHdr_Length(h), rcdLen = PinHdr_RecordLength(h);
            for (int32_t i = 0; i < h.count && !result; ++i) {
                char* value = SlotOf(r->values, i, h.width);
                PinRcd_Read(h, data + hdrLen + size_t(i) * rcdLen,
                            r->status + size_t(i) * PWD_STATUS_SIZE, value,
                            r->second ? SlotOf(r->second, i, h.secondWidth) : nullptr,
                            r->third ? SlotOf(r->third, i, h.thirdWidth) : nullptr);
                // A value shorter than the file's minimum length (blanks or
                // a zero byte in its field) could never be found: the file
                // is damaged.
                if (std::strlen(value) < size_t(h.minLength)) result = 3;
                Pin_ProgressAt(i + 1);
            }
            // The count stays 0 until all records have been read, and a damaged record discards
            // the whole list, so a partly read list is never left behind.
            if (result) {
                EmptyList(r);
            } else {
                r->count = h.count;
                SortIfNeeded(r);
            }
        }
    }
    // The values were copied into the list's own blocks, so the mapping and the file can be closed
    // whatever the outcome.
    Qst_ClosePwdValues(r, 0);
    if (Pending()) Enter(kSrcRead);
    return result;
}

// Bisects the values, which must be in strict strcmp order. Returns the 1-based place, or 0 when
// the value is absent or an error was reported. *insertPos is above 0 just when the value is
// absent and could be inserted there, which lets callers tell a new value from a found one or a
// failure.
int32_t Pin_FindValue(const PWD_QST* r, const char* value, int32_t* insertPos) {
    if (insertPos) *insertPos = 0;
    if (!r) {
        Report(kSrcFind, MVERR_NULL_OBJECT);
        return 0;
    }
    if (Enter(kSrcFind)) return 0;
    if (r->count < 1) {
        if (insertPos) *insertPos = 1;
        return 0;
    }
    if (!r->values || r->shortest < 1 || r->longest < 1 || r->longest > PIN_MAX_WIDTH) {
        Report(kSrcFind, MVERR_DATA);
        return 0;
    }
    const size_t len = value ? std::strlen(value) : 0;
    // A value of a length the list does not hold is simply not found in a plain look-up. When an
    // insert place is asked for it is an error, because the slots and length limits do not fit it.
    if (len < size_t(r->shortest) || len > size_t(r->longest)) {
        if (insertPos) Report(kSrcFind, MVERR_DATA);
        return 0;
    }
    // Looking for 4444 in 1111, 3333, 5555: mid 1 is below, so lo becomes 2; mid 2 is not below,
    // so hi becomes 2. The search ends at index 2, and the insert place is 3.
    int32_t lo = 0, hi = r->count; // the first entry not below the value lies in [lo, hi]
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (std::strcmp(SlotOf(r->values, mid, r->longest), value) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < r->count && std::strcmp(SlotOf(r->values, lo, r->longest), value) == 0) return lo + 1;
    if (insertPos) *insertPos = lo + 1;
    return 0;
}

int Pin_GetFileRevision(const char* path) {
    if (!path || !*path) return 0;
    pbase::File f;
    if (!f.Open(path, pbase::OpenMode::Read)) return 0;
    return Pin_TestFileHeader(&f);
}

int Pin_TestFileHeader(pbase::File* f) {
    return PinFile_TestHeader(f);
}

// Makes room for n more entries without changing the count. Callers have already put the new
// widths into r, so the former arguments must give the widths by which the existing slots are laid
// out; wrong ones would copy the old texts from wrong offsets. For a list without entries they
// must all be 0.
void Pin_GrowValueList(PWD_QST* r, int32_t n, int formerMin, int formerWidth, int formerSecond,
                       int formerThird, int minThirdWidth, int withStatus) {
    if (!r) {
        Report(kSrcGrow, MVERR_NULL_OBJECT);
        return;
    }
    if (Enter(kSrcGrow)) return;
    const bool held = r->count > 0;
    if (n < 1 || (held && formerWidth == 0) || (!held && formerWidth > 0) ||
        (held && r->longest < 1) || formerMin < 0 || formerWidth < 0 || formerWidth < formerMin ||
        formerSecond < 0 || formerThird < 0 || (!held && (formerSecond > 0 || formerThird > 0)) ||
        (Joined(r) && r->secondLongest > 0) || int64_t(r->count) + n > INT32_MAX) {
        Report(kSrcGrow, MVERR_RANGE);
        return;
    }
    // The limits are widened to cover old and new entries. If r was set to length 5 and the old
    // entries have length 8, shortest stays 5 and longest becomes 8.
    if (formerMin >= 1 && formerMin < r->shortest) r->shortest = int16_t(formerMin);
    if (formerWidth > r->longest) r->longest = int16_t(formerWidth);
    const int32_t total = r->count + n;
    r->values = Relaid(r->values, r->count, formerWidth, total, r->longest);
    r->secondLongest = int16_t(std::max<int>(r->secondLongest, formerSecond));
    if (!Joined(r) && r->secondLongest > 0)
        r->second = Relaid(r->second, r->count, formerSecond, total, r->secondLongest);
    // A minThirdWidth above 0 creates the third block even if no entry has a text for it yet.
    r->thirdLongest = int16_t(std::max({int(r->thirdLongest), formerThird, minThirdWidth}));
    if (r->thirdLongest > 0)
        r->third = Relaid(r->third, r->count, formerThird, total, r->thirdLongest);
    // Once a status block exists it has to grow with the list, even when withStatus is 0, since
    // InsertAt writes a status for each new entry. The new room is blank.
    if (withStatus || r->status) {
        char* s = NewBlock(int64_t(total) * PWD_STATUS_SIZE, ' ');
        if (s && r->status) std::memcpy(s, r->status, size_t(r->count) * PWD_STATUS_SIZE);
        if (s) {
            FreeBlock(r->status);
            r->status = s;
        }
    }
    if (Pending()) Enter(kSrcGrow);
}

// Adds n new PINs, each different from all values in the list. The form of a PIN comes from the
// written scale: filter 2 or 3 gives 4 or 5 characters, any other filter needs a pattern. Without
// append the old list is dropped first. On a failure midway the PINs made so far remain in the
// list.
void Pin_MakePins(PWD_QST* r, int append, int32_t n, const SCALE_RCD* scale, int minThirdWidth) {
    if (!r) {
        Report(kSrcMake, MVERR_NULL_OBJECT);
        return;
    }
    if (Enter(kSrcMake)) return;
    if (!append) {
        EmptyList(r);
        r->flags &= ~uint32_t(PWD_FROM_FILE);
    }
    r->reserved = 0;
    if (n < 1 || n > kMaxMake || !scale || Scale_Kind(scale) != SC_WRITTEN) {
        Report(kSrcMake, MVERR_RANGE);
        return;
    }
    // The present widths are saved before they are overwritten with the new length, because
    // Pin_GrowValueList needs them to find the old entries.
    const bool held = r->count > 0;
    const int fMin = held ? r->shortest : 0, fW = held ? r->longest : 0;
    const int fM = held ? r->secondLongest : 0, fT = held ? r->thirdLongest : 0;
    const int filter = int((scale->flags >> 11) & 0xF);
    const char* pattern = nullptr;
    int length = 0, kind = 0;
    if (filter == 2 || filter == 3) {
        length = filter == 2 ? 4 : 5;
        kind = filter;
    } else {
        pattern = scale->pattern && *scale->pattern ? scale->pattern : nullptr;
        const int places = pattern ? GetPatternChars(pattern, 1, nullptr) : 0;
        if (places == 0) {
            Report(kSrcMake, MVERR_RANGE);
            return;
        }
        length = GetPatternChars(pattern, 0, nullptr);
        // MakePIN takes a positive filter number or the negated number of open places, so a
        // pattern with 6 places to fill gives kind -6.
        kind = -places; // a malformed pattern (-1) fails at the first PIN
    }
    if (length < 1 || length > PIN_MAX_WIDTH) {
        // Still a pattern that cannot make a PIN: nothing is made.
        Report(kSrcMake, MVERR_DATA);
        return;
    }
    r->shortest = r->longest = int16_t(length);
    Pin_ProgressStage("Creating PINs", n);
    Pin_GrowValueList(r, n, fMin, fW, fM, fT, minThirdWidth, 0);
    if (Enter(kSrcMake)) return;
    char drawn[64], pin[PML_PATT_MAX + 1];
    for (int32_t made = 0; made < n; ++made) {
        Pin_ProgressAt(made + 1);
        int repeats = 0;
        int32_t at = 0;
        for (;;) {
            // Patterns with more than 49 places are refused before MakePIN writes to the work
            // buffer.
            if (kind < -49 || !MakePIN(kind, drawn) ||
                (pattern && ApplyPattToAns(pattern, drawn, pin, 1) != 0)) {
                Report(kSrcMake, MVERR_DATA);
                return;
            }
            const char* v = pattern ? pin : drawn;
            // Zero together with a place above 0 means the value is new. Inserting it there keeps
            // the order that the next look-up relies on.
            if (!Pin_FindValue(r, v, &at) && at > 0) {
                InsertAt(r, at, v, nullptr, nullptr);
                break;
            }
            if (Enter(kSrcMake)) return;
            // Each PIN may collide 100 times and the next repeat gives up, so a nearly exhausted
            // set of possible PINs ends in an error instead of an endless loop.
            if (++repeats > kMaxRepeats) {
                Report(kSrcMake, MVERR_DATA);
                return;
            }
        }
    }
}

// Steps *counter to the next usable form. Start it at 0; on a return of 0 it holds the form
// number. -1 means no more forms, and a positive value is a code that ends the caller's loop.
int Pin_NextSelForm(const PWD_QST*, int* counter, int forms, FORM_SEL* select) {
    if (!counter) return -1;
    if (*counter < 0) *counter = 0;
    for (;;) {
        const int n = ++*counter;
        if (n > forms) return -1;
        uint32_t flags = 0;
        const int rc = Ans_GetFormFlags(n, &flags);
        if (rc > 0) return rc;
        if (flags & 3) continue;
        if (!select) return 0;
        const int t = FormSel_TestForm(select, n);
        // A negative test result means the form is not in the selection, and the search goes on.
        if (t == 0 || t > 0) return t;
    }
}

// Builds the list from the answers in up to three passes: measure and count, insert in order, then
// fill the status from the done question. Returns -1 when no form has a value or the user declines
// to go on, -2 when a text is longer than PWD_MAX_VALUE, or a positive code from the answers or
// the selection. 0 also covers errors left pending, so the error state must be checked too.
int Pin_IndexAnswers(PWD_QST* r, int append, int select, int pinQst, int doneQst, int pagesFlag,
                     int secondQst, int thirdQst, int minThirdWidth) {
    if (!r) {
        Report(kSrcIndex, MVERR_NULL_OBJECT);
        return 0;
    }
    if (Enter(kSrcIndex)) return 0;
    if (!append) {
        EmptyList(r);
        r->flags &= ~uint32_t(PWD_FROM_FILE);
    }
    r->reserved = 0;
    QST_STORE* store = Qst_ProjectStore();
    const SCALE_RCD* pinScale = store ? Qst_GetScale(store, pinQst) : nullptr;
    const SCALE_RCD* doneScale = doneQst > 0 && store ? Qst_GetScale(store, doneQst) : nullptr;
    if (Scale_Kind(pinScale) != SC_WRITTEN ||
        (doneQst > 0 && Scale_Kind(doneScale) != SC_WRITTEN) || (doneQst < 1 && pagesFlag)) {
        Report(kSrcIndex, MVERR_RANGE);
        return 0;
    }
    const bool held = r->count > 0;
    const int fMin = held ? r->shortest : 0, fW = held ? r->longest : 0;
    const int fM = held ? r->secondLongest : 0, fT = held ? r->thirdLongest : 0;
    const bool join = Joined(r);
    int invalidQst = 0, idQst = 0;
    // The two labelled questions matter just for a done question without pagesFlag. The first
    // question with each label is taken, and the search stops once both are found.
    if (doneQst > 0 && !pagesFlag) {
        for (int q = 1; q <= Qst_Count(store) && (!invalidQst || !idQst); ++q) {
            if (!invalidQst && LabelIs(store, q, "WexC_InvalidField"))
                invalidQst = q;
            else if (!idQst && LabelIs(store, q, "WexC_UidField"))
                idQst = q;
        }
    }
    const int forms = Ans_GetFormCount();
    FORM_SEL* sel = nullptr;
    if (select != 0) {
        sel = FormSel_Get(FormSel_ProjectList(), select);
        if (Enter(kSrcIndex) || !sel) {
            if (!Pending()) Report(kSrcIndex, MVERR_DATA);
            return 0;
        }
        // The selection is evaluated afresh, so that it reflects the present answers in all
        // passes.
        FormSel_Invalidate(sel);
        const int rc = FormSel_Update(sel);
        if (rc) return rc;
        if (Enter(kSrcIndex)) return 0;
        if (!(sel->flags & FORMSEL_EVALUATED)) {
            Report(kSrcIndex, MVERR_DATA);
            return 0;
        }
    }
    // The value of form n: PIN text, or PIN "|" second when joined. 0 with
    // *value (empty: skip the form), or a code.
    std::string pin, second, third;
    // Also leaves the parts in pin and second, which the passes read after the call. Joined, 1234
    // and 7 give 1234|7; a form with just one part still gets the bar.
    auto formValue = [&](int n, std::string* value) -> int {
        int rc = AnsText(pinQst, n, &pin);
        if (!rc) rc = AnsText(secondQst, n, &second);
        if (rc) return rc;
        value->clear();
        if (join) {
            if (pin.empty() && second.empty()) return 0;
            *value = pin + "|" + second;
        } else if (!pin.empty()) {
            *value = pin;
        }
        return 0;
    };
    // Pass 1: the widths and the number of values.
    Pin_ProgressStage("Indexing PINs Pass 1", forms);
    int shortest = 9999, longest = 0, secondW = r->secondLongest, thirdW = r->thirdLongest;
    int32_t values = 0;
    std::string value;
    int counter = 0, rc = 0;
    while ((rc = Pin_NextSelForm(r, &counter, forms, sel)) == 0) {
        Pin_ProgressAt(counter);
        if ((rc = formValue(counter, &value))) return rc;
        if (pin.size() > PWD_MAX_VALUE || second.size() > PWD_MAX_VALUE) return -2;
        if (value.empty()) continue;
        // Two parts that each fit can still be too long once joined, so the whole value is
        // measured as well.
        if (value.size() > PWD_MAX_VALUE) return -2;
        if (!join) secondW = std::max(secondW, int(second.size()));
        shortest = std::min(shortest, int(value.size()));
        longest = std::max(longest, int(value.size()));
        // Repeated values are counted too, so the room made from this number is enough for the
        // second pass whatever it drops.
        ++values;
        if (thirdQst > 0) {
            if ((rc = AnsText(thirdQst, counter, &third))) return rc;
            if (third.size() > PWD_MAX_VALUE) return -2;
            thirdW = std::max(thirdW, int(third.size()));
        }
    }
    if (rc > 0) return rc;
    if (Enter(kSrcIndex)) return 0;
    if (values == 0) return -1;
    // Pass 2: the sorted list.
    Pin_ProgressStage("Indexing PINs Pass 2", forms);
    // The new widths go into r before the blocks are re-laid, while fMin, fW, fM and fT still
    // describe the old layout.
    r->shortest = int16_t(held ? std::min<int>(r->shortest, shortest) : shortest);
    r->longest = int16_t(std::max<int>(r->longest, longest));
    r->secondLongest = int16_t(join ? 0 : secondW);
    r->thirdLongest = int16_t(thirdW);
    Pin_GrowValueList(r, values, fMin, fW, fM, fT, minThirdWidth, doneQst > 0);
    if (Enter(kSrcIndex)) return 0;
    counter = 0;
    while ((rc = Pin_NextSelForm(r, &counter, forms, sel)) == 0) {
        Pin_ProgressAt(counter);
        if ((rc = formValue(counter, &value))) return rc;
        if (value.empty()) continue;
        // Upper-casing replaces byte for byte, so the lengths measured in pass 1 still hold.
        if (r->flags & PWD_NO_CASE) UpperInPlace(value);
        if (thirdQst > 0 && (rc = AnsText(thirdQst, counter, &third))) return rc;
        if (thirdQst < 1) third.clear();
        int32_t at = 0;
        // The first form with a value supplies the entry's second and third texts; later ones are
        // just counted as duplicates.
        if (Pin_FindValue(r, value.c_str(), &at)) {
            ++r->duplicates;
            continue;
        }
        if (Enter(kSrcIndex) || at < 1) return 0;
        InsertAt(r, at, value.c_str(), join ? nullptr : second.c_str(), third.c_str());
    }
    if (rc > 0) return rc;
    if (Enter(kSrcIndex)) return 0;
    // Without a done question there is no status to fill, and the list becomes active here.
    if (doneQst < 1) {
        r->flags |= PWD_ACTIVE;
        return 0;
    }
    if (r->duplicates > 0) {
        char text[400];
        std::snprintf(text, sizeof text,
                      "This file had %d duplicates which makes the done and UID fields suspect "
                      "since it takes the last one.  However this may be appropriate for a "
                      "re-enterable survey.\r\n\r\nContinue anyway?",
                      int(r->duplicates));
        // Declining leaves the list filled, but PWD_ACTIVE is not set by this call.
        if (pui::MessageBox(nullptr, text, "Make PIN file", pui::kMbYesNo | pui::kMbIconWarning) !=
            pui::kIdYes)
            return -1;
    }
    // Pass 3: the done and invalid flags and the form IDs.
    Pin_ProgressStage("Indexing PINs Pass 3", forms);
    counter = 0;
    std::string done, invalid, id;
    while ((rc = Pin_NextSelForm(r, &counter, forms, sel)) == 0) {
        Pin_ProgressAt(counter);
        if ((rc = formValue(counter, &value))) return rc;
        if (value.empty()) continue;
        // The value must be folded exactly as in pass 2, or the look-up would miss its entry.
        if (r->flags & PWD_NO_CASE) UpperInPlace(value);
        const int32_t at = Pin_FindValue(r, value.c_str(), nullptr);
        if (Enter(kSrcIndex)) return 0;
        if (at < 1) continue;
        // The layout of a status entry is the done mark at byte 0, the invalid mark at byte 1 and
        // the form ID from byte 2. Where several forms share a value, a later form overwrites what
        // an earlier one set.
        char* st = r->status + size_t(at - 1) * PWD_STATUS_SIZE;
        if ((rc = AnsText(doneQst, counter, &done)) ||
            (rc = AnsText(invalidQst, counter, &invalid)))
            return rc;
        // With pagesFlag, an answer containing DONE in any letter case becomes the mark 1, and
        // other answers leave the byte as it was. Without it the first character of the answer is
        // the mark itself.
        if (pagesFlag) {
            std::string up = done;
            UpperInPlace(up);
            if (up.find("DONE") != std::string::npos) st[0] = '1';
        } else if (!done.empty()) {
            st[0] = done[0];
        }
        if (invalidQst > 0 && !invalid.empty()) st[1] = invalid[0];
        if (!done.empty()) {
            if (idQst > 0) {
                if ((rc = AnsText(idQst, counter, &id))) return rc;
            } else {
                const char* t = nullptr;
                id.clear();
                if (Ans_GetAnsText(0, 3, counter, 0, &t) == 0 && t) id.assign(t);
            }
            // Pads or cuts the ID to its fixed size, because the copy takes exactly that many
            // bytes and the entry has no terminator.
            id.resize(PIN_FORM_ID_SIZE, ' ');
            std::memcpy(st + 2, id.data(), PIN_FORM_ID_SIZE);
        }
    }
    if (rc > 0) return rc;
    if (Enter(kSrcIndex)) return 0;
    r->flags |= PWD_ACTIVE;
    return 0;
}

// Writes the header and then the records to a file the caller has opened and still has to close.
// Returns 7 when a write fails, which can leave part of the file written; 0 also covers errors
// left pending.
int Pin_WritePinFile(const PWD_QST* r, pbase::File* out) {
    if (!r) {
        Report(kSrcWrite, MVERR_NULL_OBJECT);
        return 0;
    }
    if (Enter(kSrcWrite)) return 0;
    if (!out) {
        Report(kSrcWrite, MVERR_NULL_HOLDER);
        return 0;
    }
    // A minimum length outside 1 to w would make a file no reader accepts.
    if (r->count < 1 || !r->values || r->longest < 1 || r->longest > PIN_MAX_WIDTH ||
        r->shortest < 1 || r->shortest > r->longest || r->secondLongest < 0 ||
        r->secondLongest > PIN_MAX_WIDTH || r->thirdLongest < 0 ||
        r->thirdLongest > PIN_MAX_WIDTH) {
        Report(kSrcWrite, MVERR_DATA);
        return 0;
    }
    PIN_FILE_HDR h;
    h.minLength = r->shortest;
    h.width = r->longest;
    h.secondWidth = r->secondLongest;
    h.thirdWidth = r->thirdLongest;
    // Revision 2 is written when the list has second or third texts, otherwise revision 1.
    h.revision = h.secondWidth > 0 || h.thirdWidth > 0 ? 2 : 1;
    h.count = r->count;
    const std::string header = PinHdr_Format(h);
    if (!out->Write(header.data(), header.size())) return 7;
    Pin_ProgressStage("Writing PINs", r->count);
    const std::string tmpl = PinRcd_Template(h);
    std::string chunk;
    chunk.reserve(1 << 16);
    std::string rec;
    for (int32_t i = 0; i < r->count; ++i) {
        // Starting each record from the template clears the fields of the record before it.
        rec = tmpl;
        PinRcd_Fill(h, rec.data(), r->status ? r->status + size_t(i) * PWD_STATUS_SIZE : nullptr,
                    SlotOf(r->values, i, r->longest),
                    r->second ? SlotOf(r->second, i, h.secondWidth) : nullptr,
                    r->third ? SlotOf(r->third, i, h.thirdWidth) : nullptr);
        chunk += rec;
        Pin_ProgressAt(i + 1);
        // Flushes before another record could outgrow the reserved 65536 bytes, and after the last
        // one. With 40-byte records the limit is 65496, reached after 1638 records or 65520 bytes.
        if (chunk.size() >= (1 << 16) - rec.size() || i + 1 == r->count) {
            if (!out->Write(chunk.data(), chunk.size())) return 7;
            chunk.clear();
        }
    }
    return 0;
}
