/*
 * Reads answers by question q, part p and form n from the source that gMode selects: the project
 * database, the data file of answer entry, a running import or a tagged file. Ans_GetRawAns makes
 * that choice and fills a buffer of kAnsValueSize bytes; the number, date, coded and text readers
 * are built on it, and form comparison and sorting on those. A reader returns 0 for an answer, a
 * negative number for none and a positive code otherwise, but also 0 when an error was already
 * pending, so callers look at Pending too. Many texts sit in one shared buffer and last only until
 * its next use. After unsaved questionnaire edits, answers are read from their saved slot and
 * converted to the current scale.
 */
#include "answers/ans_access.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "answers/ans_db.h"
#include "platform/base/codec.h"
#include "platform/base/files.h"
#include "platform/base/timeutil.h"
#include "pmlformat/pml_defs.h"
#include "pmlformat/pml_file.h"
#include "project/doclist.h"
#include "project/docops.h"
#include "project/projchange.h"
#include "project/projfile.h"
#include "project/projfile_hdr.h"
#include "project/project.h"
#include "project/projutil.h"
#include "project/undo.h"
#include "questionnaire/qst_file.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_conv.h"
#include "questionnaire/scale_edit.h"
#include "questionnaire/scale_list.h"

using namespace projutil;

namespace {

// Passed with the error code to Fail, Report or Leave to tell which routine raised it. ReadDb and
// ReadSaved report under kSrcRawAns because they work on behalf of Ans_GetRawAns.
constexpr uint16_t kSrcFormFlags = 0x4101;
constexpr uint16_t kSrcRawAns = 0x4102;
constexpr uint16_t kSrcAnsText = 0x4103;
constexpr uint16_t kSrcFmtText = 0x4104;
constexpr uint16_t kSrcPooled = 0x4105;
constexpr uint16_t kSrcNumber = 0x4106;
constexpr uint16_t kSrcDateTime = 0x4107;
constexpr uint16_t kSrcMultiBits = 0x4108;
constexpr uint16_t kSrcCoded = 0x4109;
constexpr uint16_t kSrcPmlRcd = 0x410A;
constexpr uint16_t kSrcCompare = 0x410B;
constexpr uint16_t kSrcSortPos = 0x410C;
constexpr uint16_t kSrcCheckEdits = 0x410D;
constexpr uint16_t kSrcItemChanged = 0x410E;

// Written sub-kind of short answers with several answers.
constexpr uint32_t kWrittenSubKindMask = 0x780;
// The mask covers bits 7 to 10, so this is the value 2 in a four-bit field. Compare the whole
// field and do not test the single bit: 0x180 also has bit 8 set but is another sub-kind.
constexpr uint32_t kWrittenShortMulti = 0x100;

// A table of calls and the pointer handed back to them as first argument. A null ops means that no
// source is set. The source is not owned here, so it must outlive its registration.
struct SOURCE {
    const ANS_SOURCE_OPS* ops;
    void* source;
    int openType;
};

// 1 is the database, 2 the data file, 3 the import, 4 a data file registered with open type 4, and
// 6 a tagged file opened as the project. In mode 4 ActiveSource finds nothing, so Ans_GetRawAns
// reports a range error.
int gMode = 1;
SOURCE gFile;   // the survey data file of answer entry
SOURCE gImport; // the running import
bool gPmlOn;
ANS_PML_IMPORT gPml;
// Own copy of the question-to-field map. gPml.fieldOf points into this vector, so whoever resizes
// it must set that pointer again.
std::vector<int16_t> gPmlFields;
std::vector<char> gText; // the shared buffer
// Owned here once it is handed to Ans_SetPreloadForm, and released with ShoFree.
void* gPreload;
// Scratch for the scale's own formatting and parsing (10,000 characters).
char gFmt[kScAnsTextMax + 1];
char gWork[kScAnsTextMax + 1];

// Falls back to the registered object while the project has none of its own. Proj_Get() is
// dereferenced unchecked, so a project object must exist before a call.
MORVELL_UTIL* U() {
    MORVELL_UTIL* u = Proj_Get()->util;
    return u ? u : MORVELL_UTIL::Registered();
}

QST_STORE* Store() {
    return Qst_ProjectStore();
}

// Question 0 is the form header and has no scale. Null also comes back for negative numbers, so
// callers may pass q unchecked.
const SCALE_RCD* CurScale(int q) {
    return q > 0 ? Qst_GetScale(Store(), q) : nullptr;
}

bool IsMultiBoxes(const SCALE_RCD* s) {
    return Scale_Kind(s) == SC_CHECKBOX && Scale_IsMulti(s);
}

bool IsShortMultiWritten(const SCALE_RCD* s) {
    return Scale_Kind(s) == SC_WRITTEN && (s->flags & kWrittenSubKindMask) == kWrittenShortMulti;
}

// A text answer is a pointer kept in the first bytes of the value buffer. It is copied out
// bytewise because the buffer is a plain byte array that need not be aligned for a pointer.
const void* LoadPtr(const void* value) {
    const void* p = nullptr;
    std::memcpy(&p, value, sizeof p);
    return p;
}

void StorePtr(void* value, const void* p) {
    std::memcpy(value, &p, sizeof p);
}

// The text, cut to fit the shared buffer, placed there.
const char* PutText(const char* text) {
    char* b = Ans_TextBuf();
    // One byte is held back for the closing zero. A null text gives an empty string.
    const size_t n = text ? strnlen(text, kAnsTextBufSize - 1) : 0;
    // The text may itself lie in the shared buffer, so the ranges can overlap and memcpy would not
    // do.
    if (n) std::memmove(b, text, n);
    b[n] = 0;
    return b;
}

// Appends to the shared buffer as far as it holds.
void AppendText(char* b, size_t* len, const char* text) {
    // The + 1 keeps room for the closing zero. What does not fit is dropped without notice.
    while (*text && *len + 1 < size_t(kAnsTextBufSize))
        b[(*len)++] = *text++;
    b[*len] = 0;
}

const SOURCE* ActiveSource() {
    if (gMode == 2) return gFile.ops ? &gFile : nullptr;
    if (gMode == 3) return gImport.ops ? &gImport : nullptr;
    return nullptr;
}

// Slot q's part p straight from the database, pooled texts not looked up.
int ReadDb(int q, int p, int n, void* value, int* isText) {
    ANS_DB* db = Ans_ProjectDb();
    if (!db) return Fail(U(), kSrcRawAns, MVERR_NULL_OBJECT);
    // Written answers come as texts from long-text fields and from the
    // 20-byte pools of old data, else as pool indexes or index lists.
    return Ans_ReadCell(db, q, p, n, value, 0, isText);
}

// Empties a value for the scale's part (zeros without a scale).
void ClearFor(const SCALE_RCD* s, void* value, int p) {
    // Zeroing comes first because a scale may not be there to write its own empty value. Parts
    // above 0 get that value only for check boxes; elsewhere they hold a text pointer, for which
    // null is the empty state.
    std::memset(value, 0, kAnsValueSize);
    if (s && (p == 0 || Scale_Kind(s) == SC_CHECKBOX)) Scale_ClearAnsValue(s, value, p);
}

// The screens question's old box bits as the text it keeps now: the
// numbers of bits 1 to boxes - 1 that are set ("1;3"), then ";Done" when
// bit 0 is set.
int ScreensAsText(const SCALE_RCD* saved, const uint8_t* bits, void* value) {
    std::string t;
    const int boxes = saved->boxCount;
    // With boxCount 4 and bits[0] = 0x0B, bits 1 and 3 give "1;3" and bit 0 then makes it
    // "1;3;Done". With bit 0 alone the text is ";Done", semicolon included. The second limit keeps
    // the loop within the value's bytes.
    for (int k = 1; k <= boxes - 1 && k < 8 * kAnsValueSize; ++k) {
        if (!(bits[k / 8] & (1 << (k % 8)))) continue;
        if (!t.empty()) t += ';';
        t += std::to_string(k);
    }
    if (bits[0] & 1) t += ";Done";
    // The value now points into the shared buffer, so the text must be used or copied before the
    // next call that writes there.
    StorePtr(value, PutText(t.c_str()));
    return t.empty() ? -1 : 0;
}

// Mode 1 while the project has unsaved changes: the database still holds the
// layout of the last save, so question q's answers are in its saved slot,
// under its saved scale.
int ReadSaved(QST_STORE* s, const QST_RCD* rec, int q, int p, int n, void* value, int* isText) {
    MORVELL_UTIL* u = U();
    // The column reads below pass 1 as their last argument, where ReadDb passes 0 to leave pooled
    // texts alone. A text therefore arrives as a pointer, and Ans_FmtAnsText must not look it up
    // in the pool again.
    if (isText) *isText = 1;
    const SCALE_RCD* cur = CurScale(q);
    const int slot = rec->ansCol;
    // Without a saved slot the last save holds nothing for this question, so it reads as
    // unanswered, with the empty value of its current scale.
    if (slot <= 0) {
        ClearFor(cur, value, p);
        return -1;
    }
    ANS_DB* db = Ans_ProjectDb();
    if (!db) return Fail(u, kSrcRawAns, MVERR_NULL_OBJECT);
    const ANS_FLD* f0 = Ans_GetFld(db, slot, 0);
    const SCALE_RCD* saved = f0 ? Ans_GetDbScale(db, f0->scale) : nullptr;
    // Scale number 0 means the field was saved without a scale and is fine. Any other number has
    // to be found among the database's scales, since the stored bytes cannot be interpreted
    // without it.
    if (f0 && f0->scale != 0 && !saved) return Fail(u, kSrcRawAns, MVERR_DATA);
    // Unmarked answers are read as they are, unless the question now holds
    // a text where a value was kept (or the other way round) without the
    // change having been told: those go through the conversion too.
    const bool curText = p > 0 || Scale_Kind(cur) == SC_WRITTEN;
    if (!(rec->flags & QST_F_ANS_MISFIT) && (!f0 || curText == Ans_IsTextField(db, slot, p)))
        return Ans_ReadColValue(db, slot, p, n, value, 1);

    // The conversion works on the whole saved answer, so part 0 and the "other" text are both
    // fetched whichever part was asked for.
    uint8_t main[kAnsValueSize], other[kAnsValueSize] = {};
    int rc = Ans_ReadColValue(db, slot, 0, n, main, 1);
    if (rc > 0) return rc;
    // A missing answer still goes through the conversion, so the buffer must hold the saved
    // scale's empty value and not whatever the read left there.
    if (rc < 0 && saved) ClearFor(saved, main, 0);
    if (q == s->screensQst && Scale_Kind(saved) == SC_CHECKBOX)
        return ScreensAsText(saved, main, value);
    if (Scale_Kind(saved) == SC_CHECKBOX && Scale_HasOther(saved)) {
        rc = Ans_ReadColValue(db, slot, 1, n, other, 1);
        if (rc > 0) return rc;
        if (rc < 0) std::memset(other, 0, sizeof other);
    }
    const char* otherText = static_cast<const char*>(LoadPtr(other));
    rc = Scale_ConvDbFieldAns(value, p, slot, q, main, &otherText);
    // Codes below -1 are folded into plain "no answer" here, so -2 becomes -1. Ans_CheckDbEdits
    // calls the conversion directly because it needs to tell them apart.
    return rc < -1 ? -1 : rc;
}

// The date and time of a Windows file time, in local time.
void FileTimeAns(uint64_t fileTime, DATETIME_ANS* out) {
    // Cleared before the conversion, so a file time that cannot be converted leaves an all-zero
    // value and no stale bytes.
    std::memset(out, 0, sizeof *out);
    pbase::LocalTime lt;
    if (!pbase::FileTimeToLocal(fileTime, lt)) return;
    Scale_SetDate(out, lt.day, lt.month, lt.year);
    Scale_SetTime(out, lt.hour, lt.minute, lt.second, 0, 0);
}

// Part 0 of question q of forms a and b by a typed reader, compared.
template <class T>
int CompareRead(int (*read)(int, int, int, T*), int q, int a, int b, int* ra, int* rb) {
    // Both start at zero because a reader may return without writing. The result means something
    // only when both return codes are 0, which CompareKey checks afterwards.
    T va{}, vb{};
    *ra = read(q, 0, a, &va);
    *rb = read(q, 0, b, &vb);
    return va < vb ? -1 : va > vb;
}

// One key of two forms: 0 equal, negative when form a sorts first; a
// missing answer sorts after a present one.
int CompareKey(int key, int a, int b) {
    enum { TEXT, QSTNR, CODED, NUMBER, DATE, OTHER } how = OTHER;
    int q = key, p = 0;
    DATETIME_FMT fmt{};
    // Negative keys sort by the form header: -1 and -4 by the texts of parts 1 and 3, -2 by the
    // date in part 2, and -3 by the questionnaire number inside the form flags. Positive keys are
    // question numbers.
    if (key == -1 || key == -4) {
        q = 0;
        p = key == -1 ? 1 : 3;
        how = TEXT;
    } else if (key == -3) {
        how = QSTNR;
    } else if (key == -2) {
        q = 0;
        p = 2;
        how = DATE;
        Ans_SetDefDateTimeFmt(&fmt);
    } else {
        const SCALE_RCD* sc = CurScale(key);
        const int kind = Scale_Kind(sc);
        // Boxes whose flags carry an order compare by their code; without one, check box answers
        // compare by their text.
        const bool ordered = kind == SC_CHECKBOX && sc->boxes && (sc->boxes->flags & kBoxOrderMask);
        if (kind == SC_WRITTEN || (kind == SC_CHECKBOX && !ordered))
            how = TEXT;
        else if (kind == SC_RATING || kind == SC_RANK || kind == SC_CHECKBOX)
            how = CODED;
        else if (kind == SC_NUMBERS)
            how = NUMBER;
        else if (kind == SC_DATETIME) {
            how = DATE;
            fmt = sc->dtFmt;
        }
    }
    int ra = 0, rb = 0, result = 0;
    switch (how) {
    case TEXT: {
        const char* t = nullptr;
        ra = Ans_GetAnsText(q, p, a, 0, &t);
        // The first text has to be copied, because reading the second may reuse the shared buffer
        // and overwrite it.
        std::string first = ra == 0 && t ? std::string(t).substr(0, 2000) : std::string();
        rb = Ans_GetAnsText(q, p, b, 0, &t);
        if (ra == 0 && rb == 0) result = MORVELL_UTIL::StrCmpi(first.c_str(), t ? t : "");
        break;
    }
    case QSTNR: {
        uint32_t fa = 0, fb = 0;
        ra = Ans_GetFormFlags(a, &fa);
        rb = Ans_GetFormFlags(b, &fb);
        const int qa = int((fa >> FORM_QSTNR_SHIFT) & FORM_QSTNR_MASK);
        const int qb = int((fb >> FORM_QSTNR_SHIFT) & FORM_QSTNR_MASK);
        result = qa < qb ? -1 : qa > qb;
        break;
    }
    case CODED:
        result = CompareRead<int>(Ans_GetCodedAns, q, a, b, &ra, &rb);
        break;
    case NUMBER:
        result = CompareRead<float>(Ans_GetNumberAns, q, a, b, &ra, &rb);
        break;
    case DATE: {
        DATETIME_ANS va{}, vb{};
        ra = Ans_GetDateTimeAns(q, p, a, &va);
        rb = Ans_GetDateTimeAns(q, p, b, &vb);
        if (ra == 0 && rb == 0) result = Scale_CmpDateTimeAns(&fmt, &va, &fmt, &vb);
        break;
    }
    case OTHER: {
        // Other kinds have no order of their own. Only the return codes count, so answered forms
        // still come before unanswered ones and two answered forms are equal.
        uint8_t v[kAnsValueSize];
        ra = Ans_GetRawAns(q, 0, a, v, nullptr, 0);
        rb = Ans_GetRawAns(q, 0, b, v, nullptr, 0);
        break;
    }
    }
    // Any non-zero code counts as missing. If only form a is missing it sorts last, and if both
    // are missing the key does not decide.
    if (ra != 0) return rb == 0 ? 1 : 0;
    if (rb != 0) return -1;
    return result < 0 ? -1 : result > 0;
}

} // namespace

// ---- sources and mode ----

void Ans_SetDataFileSource(const ANS_SOURCE_OPS* ops, void* file, int openType) {
    // Closing the file falls back to the database only when the file was the current source;
    // during an import, mode 3 stays in force.
    gFile = ops ? SOURCE{ops, file, openType} : SOURCE{};
    if (ops)
        gMode = openType == 4 ? 4 : 2;
    else if (gMode == 2 || gMode == 4)
        gMode = 1;
}

void Ans_SetImportSource(const ANS_SOURCE_OPS* ops, void* source) {
    // Ending the import goes to mode 1 even if a data file is still registered. Whoever wants to
    // go on reading that file must call Ans_SetSourceMode afterwards.
    gImport = ops ? SOURCE{ops, source, 0} : SOURCE{};
    if (ops)
        gMode = 3;
    else if (gMode == 3)
        gMode = 1;
}

const ANS_SOURCE_OPS* Ans_ImportOps(void** source) {
    if (source) *source = gImport.source;
    return gImport.ops;
}

void Ans_SetPmlImport(const ANS_PML_IMPORT* imp) {
    // The description is copied, field map included, so the caller's structure may go away after
    // the call. A null argument clears everything.
    gPmlOn = imp != nullptr;
    gPml = imp ? *imp : ANS_PML_IMPORT{};
    gPmlFields.clear();
    if (imp && imp->fieldOf && imp->count > 0)
        gPmlFields.assign(imp->fieldOf, imp->fieldOf + imp->count);
    // The structure copy above brought the caller's pointer along. It is replaced by our own copy
    // only after the vector is filled, since assigning can move its storage.
    gPml.fieldOf = gPmlFields.empty() ? nullptr : gPmlFields.data();
    gPml.count = int(gPmlFields.size());
    gPml.baseName[sizeof gPml.baseName - 1] = 0;
    // Mode 6 also needs an open tagged file. Without one the description is kept and the mode left
    // alone, and Ans_SetSourceMode(6) can switch later.
    if (imp && *Proj_GetPmlFile())
        gMode = 6;
    else if (!imp && gMode == 6)
        gMode = 1;
}

// Switches only to a source that is registered. A refused mode is ignored without an error, so a
// caller who must know can compare with Ans_GetSourceMode afterwards.
void Ans_SetSourceMode(int mode) {
    switch (mode) {
    case 1:
        break;
    case 2:
    case 4:
        if (!gFile.ops) return;
        break;
    case 3:
        if (!gImport.ops) return;
        break;
    case 6:
        if (!gPmlOn || !*Proj_GetPmlFile()) return;
        break;
    default:
        return; // 0 and 5 are never set
    }
    gMode = mode;
}

int Ans_GetSourceMode() {
    return gMode;
}

// ---- forms ----

int Ans_GetFormCount() {
    if (Pending(U())) return 0;
    // The count goes by what is open, in this order, and not by gMode. It can therefore belong to
    // a different source than the one being read, which is why Ans_HasAnswers compares it with the
    // database's own count.
    if (gFile.ops && gFile.openType != 5) return gFile.ops->formCount(gFile.source);
    if (gImport.ops) return gImport.ops->formCount(gImport.source);
    if (CPmlFile* pml = *Proj_GetPmlFile()) {
        int32_t n = 0;
        return pml->GetRecordCount(&n) == PML_OK ? n : 0;
    }
    ANS_DB* db = Ans_ProjectDb();
    return db ? db->formCount : 0;
}

int Ans_GetFormFlags(int n, uint32_t* flags) {
    MORVELL_UTIL* u = U();
    if (Pending(u)) return 0;
    if (!flags) return Fail(u, kSrcFormFlags, MVERR_NULL_ARG);
    *flags = 0;
    // For a stored form the flags are part 0 of question 0. A negative n asks the data file for
    // the flags of its edit form, and 0, or a negative n without a data file, gives 3.
    if (n > 0) {
        uint8_t v[kAnsValueSize];
        const int rc = Ans_GetRawAns(0, 0, n, v, nullptr, 0);
        if (rc == 0) *flags = pbase::LoadU32(v);
        return rc;
    }
    if (n < 0 && gFile.ops) return gFile.ops->editFormFlags(gFile.source, flags);
    return 3;
}

int Ans_GetFormStatus(int n) {
    if (n == 0) return 0;
    uint32_t flags = 0;
    // A failed read gives status 0 just like a form whose status bits are clear, so 0 does not
    // prove that the form exists.
    return Ans_GetFormFlags(n, &flags) == 0 ? int(flags & FORM_STATUS_MASK) : 0;
}

// ---- answers ----

int Ans_GetRawAns(int q, int p, int n, void* value, int* isText, int importFlag) {
    MORVELL_UTIL* u = U();
    if (isText) *isText = 0;
    // Returns 0 without touching the value. A caller that has not tested Pending itself cannot
    // take this 0 for an answer.
    if (Pending(u)) return 0;
    QST_STORE* s = Store();
    if (q < 0 || q > Qst_Count(s)) return Fail(u, kSrcRawAns, MVERR_RANGE);
    if (!value) return Fail(u, kSrcRawAns, MVERR_NULL_ARG);
    if (gMode == 1) {
        // The header belongs to no question, so questionnaire edits do not move it and it needs no
        // detour through a saved slot.
        if (q == 0) return ReadDb(q, p, n, value, isText);
        const QST_RCD* rec = Qst_Get(s, q);
        if (!rec) return Pending(u) ? Leave(u, kSrcRawAns) : Fail(u, kSrcRawAns, MVERR_DATA);
        // A question whose answers are not in its own slot of the last save
        // (moved, added or marked since) reads through its saved slot even
        // when the edit did not count as a structural change.
        if (Proj_IsChanged(PROJ_CHG_STRUCT) || rec->ansCol != q || (rec->flags & QST_F_ANS_MISFIT))
            return ReadSaved(s, rec, q, p, n, value, isText);
        return ReadDb(q, p, n, value, isText);
    }
    // A tagged file opened as the project: form n is its record n.
    if (gMode == 6) return Ans_ReadPmlRcdAns(s, q, p, n, value, isText);
    const SOURCE* src = ActiveSource();
    if (!src) return Fail(u, kSrcRawAns, MVERR_RANGE);
    int record = 0;
    // 0 means the source holds the form and gives its record, a positive code ends the read, and a
    // negative one leaves the form to the database.
    const int found = src->ops->findForm(src->source, n, q, p, &record);
    if (found > 0) return found;
    if (found == 0) {
        const int rc = src->ops->readAns(src->source, q, p, record, n, value, importFlag);
        // With -2 the source passes on this answer and the database is asked instead. Other codes,
        // "no answer" included, are final, so an older database value does not show through.
        if (rc != -2) {
            // Texts of a source come as pointers and not as pool indexes. Without this,
            // Ans_FmtAnsText would look the pointer's bytes up in the pool.
            if (isText) *isText = 1;
            return rc;
        }
    }
    return ReadDb(q, p, n, value, isText);
}

int Ans_CanReadAns(int q, int p, int n) {
    if (Pending(U())) return 0;
    // The shared buffer serves as scratch for the value, so a text or bit set obtained from it
    // earlier is overwritten by this test.
    return Ans_GetRawAns(q, p, n, Ans_TextBuf(), nullptr, 0) == 0 ? 1 : 0;
}

int Ans_HasAnswers(int q, int p) {
    MORVELL_UTIL* u = U();
    if (Pending(u)) return 0;
    const int forms = Ans_GetFormCount();
    if (forms <= 0) return 0;
    ANS_DB* db = Ans_ProjectDb();
    const QST_RCD* rec = q > 0 ? Qst_Get(Store(), q) : nullptr;
    if (Pending(u)) return 0;
    int w = 0;
    const uint8_t* col = nullptr;
    // The database answers the question from its own slot (see
    // Ans_GetRawAns): whether a form's answer reads follows from its cell.
    if (gMode == 1 && db && forms == db->formCount && rec && rec->ansCol == q &&
        !(rec->flags & QST_F_ANS_MISFIT) && !Proj_IsChanged(PROJ_CHG_STRUCT))
        col = Ans_FieldColumn(db, q, p, &w);
    // Cells of up to 8 bytes fit one integer and can be compared cheaply. Wider columns take the
    // plain loop at the end.
    if (col && w <= 8) {
        auto cell = [&](int n) {
            uint64_t v = 0;
            switch (w) {
            case 1:
                return uint64_t(col[n - 1]);
            case 2:
                return uint64_t(pbase::LoadU16(col + 2 * int64_t(n - 1)));
            case 4:
                return uint64_t(pbase::LoadU32(col + 4 * int64_t(n - 1)));
            default:
                std::memcpy(&v, col + int64_t(w) * (n - 1), size_t(w));
                return v;
            }
        };
        // The cell values found to read as no answer (an empty column has
        // one or two), the last one found first.
        uint64_t none[8];
        // Equal cells read alike, so each remembered value spares a full read. In a column of 1000
        // zero cells with no answer, form 1 is read once and the run below skips the other 999.
        int known = 0;
        for (int n = 1; n <= forms; ++n) {
            if (known) {
                const uint64_t last = none[known - 1];
                while (n <= forms && cell(n) == last)
                    ++n;
                if (n > forms) break;
            }
            const uint64_t v = cell(n);
            bool seen = false;
            for (int k = 0; k < known && !seen; ++k)
                seen = none[k] == v;
            if (seen) continue;
            if (Ans_CanReadAns(q, p, n)) return 1;
            if (Pending(u)) return 0;
            // Beyond eight values nothing more is remembered. Further cells are then read one by
            // one, which costs time but does not change the result.
            if (known < 8) none[known++] = v;
        }
        return 0;
    }
    for (int n = 1; n <= forms; ++n) {
        if (Ans_CanReadAns(q, p, n)) return 1;
        if (Pending(u)) return 0;
    }
    return 0;
}

// The value is input and output: it comes in as a pool index or a pointer to an index list and
// leaves as a text pointer, or zeroed when there is no text.
int Ans_GetPooledText(ANS_DB* db, int q, int p, const SCALE_RCD* scale, void* value) {
    MORVELL_UTIL* u = U();
    if (Pending(u)) return 0;
    if (!value) return Fail(u, kSrcPooled, MVERR_NULL_ARG);
    // What the value holds, an index or a list, is the field's storage type:
    // the scale may have changed since the answers were stored.
    const ANS_FLD* f = db ? Ans_GetFld(db, q, p) : nullptr;
    const int st = f ? Ans_FldStorage(f) : -1;
    const bool pooled = st == ANS_STORE_POOL_INDEX || st == ANS_STORE_POOL_LIST;
    if (!pooled || !Ans_IsTextField(db, q, p)) {
        std::memset(value, 0, kAnsValueSize);
        return -1;
    }
    if (st == ANS_STORE_POOL_LIST) {
        // The list pointer sits in the very bytes that the next line clears, so it must be taken
        // out first.
        const uint8_t* list = static_cast<const uint8_t*>(LoadPtr(value));
        std::memset(value, 0, kAnsValueSize);
        if (!list) return -1;
        char* b = Ans_TextBuf();
        size_t len = 0;
        b[0] = 0;
        int count = 0;
        // The list is a row of 16-bit pool indexes ended by 0. For 3, 7, 0 the result is the third
        // and seventh strings joined by "; ".
        for (int k; (k = pbase::LoadU16(list)) != 0; list += 2) {
            const char* t = Ans_PoolString(db, f, k);
            if (!t) return 3;
            // The count is tested before it is raised, so the separator goes in front of the
            // second and later texts only.
            if (count++) AppendText(b, &len, "; ");
            AppendText(b, &len, t);
        }
        if (!count) return -1;
        StorePtr(value, b);
        return 0;
    }
    const int k = pbase::LoadU16(static_cast<const uint8_t*>(value));
    std::memset(value, 0, kAnsValueSize);
    // Index 0 stands for no answer; pool strings count from 1.
    if (k == 0) return -1;
    const char* t = Ans_PoolString(db, f, k);
    if (!t) return 3;
    // A single text is passed on as the pool gave it, while a joined list lives in the shared
    // buffer.
    StorePtr(value, t);
    return 0;
}

int Ans_FmtAnsText(ANS_DB* db, int q, int p, const SCALE_RCD* scale, const void* value, int isText,
                   int mode, const char** text) {
    MORVELL_UTIL* u = U();
    if (text) *text = nullptr;
    if (Pending(u)) return 0;
    if (!text || !value) return Fail(u, kSrcFmtText, MVERR_NULL_ARG);
    const uint8_t* v = static_cast<const uint8_t*>(value);
    if (q == 0) {
        char line[64] = {};
        if (p == 0) {
            std::snprintf(line, sizeof line, "%u",
                          unsigned((pbase::LoadU32(v) >> FORM_QSTNR_SHIFT) & FORM_QSTNR_MASK));
        } else if (p == 2) {
            DATETIME_FMT fmt;
            Ans_SetDefDateTimeFmt(&fmt);
            Scale_FmtDateTimeAns(&fmt, reinterpret_cast<const DATETIME_ANS*>(v), gFmt);
            std::strncpy(line, gFmt, sizeof line - 1);
        } else if (p == 1 || p == 3) {
            // The line was zeroed when declared, so the copied text is ended even if it fills the
            // value.
            std::memcpy(line, v, kAnsValueSize - 1); // the cell's text, ended within the value
        }
        *text = PutText(line);
        return 0;
    }
    if (!scale) return Fail(u, kSrcFmtText, MVERR_RANGE);
    const int kind = Scale_Kind(scale);
    if (p == 0 && kind != SC_WRITTEN) {
        // Numbers, ratings and dates are short: they are made in the shared
        // buffer itself.
        const bool brief = kind == SC_NUMBERS || kind == SC_RATING || kind == SC_DATETIME;
        char* out = brief ? Ans_TextBuf() : gFmt;
        out[0] = 0;
        Scale_FmtAnsText(scale, value, mode, nullptr, out);
        if (Pending(u)) return Leave(u, kSrcFmtText);
        // An empty result means there is no answer. *text is still null then, so callers need not
        // test for an empty string.
        if (!out[0]) return -1;
        *text = brief ? out : PutText(gFmt);
        return 0;
    }
    uint8_t pooled[kAnsValueSize];
    if (!isText) {
        // The lookup replaces the index in place, and the caller's value is const, so it works on
        // a copy.
        std::memcpy(pooled, value, kAnsValueSize);
        if (int rc = Ans_GetPooledText(db, q, p, scale, pooled)) return rc;
        value = pooled;
    }
    // The text is not copied. It lasts only as long as the source, pool or shared buffer that
    // holds it.
    const char* t = static_cast<const char*>(LoadPtr(value));
    if (!t || !*t) return -1;
    *text = t;
    return 0;
}

int Ans_GetAnsText(int q, int p, int n, int mode, const char** text) {
    MORVELL_UTIL* u = U();
    if (text) *text = nullptr;
    if (Pending(u)) return 0;
    if (!text) return Fail(u, kSrcAnsText, MVERR_NULL_ARG);
    // A negative question stands for the form number itself, so n is returned as text without
    // reading anything.
    if (q < 0) {
        char num[16];
        std::snprintf(num, sizeof num, "%d", n);
        *text = PutText(num);
        return 0;
    }
    uint8_t v[kAnsValueSize];
    int isText = 0;
    // This is the one reader here that passes importFlag as 1 to the source's readAns; the typed
    // readers pass 0.
    if (int rc = Ans_GetRawAns(q, p, n, v, &isText, 1)) return rc;
    return Ans_FmtAnsText(Ans_ProjectDb(), q, p, CurScale(q), v, isText, mode, text);
}

int Ans_GetNumberAns(int q, int p, int n, float* out) {
    MORVELL_UTIL* u = U();
    if (Pending(u)) return 0;
    if (!out) return Fail(u, kSrcNumber, MVERR_NULL_ARG);
    const SCALE_RCD* sc = CurScale(q);
    if (p != 0 || !sc) return Fail(u, kSrcNumber, MVERR_RANGE);
    // A question of another kind gives 3 without raising an error, so callers may try a reader
    // without checking the scale first. *out counts only when 0 is returned.
    if (Scale_Kind(sc) != SC_NUMBERS) return 3;
    uint8_t v[kAnsValueSize];
    const int rc = Ans_GetRawAns(q, 0, n, v, nullptr, 0);
    *out = pbase::LoadF32(v);
    return rc;
}

int Ans_GetDateTimeAns(int q, int p, int n, DATETIME_ANS* out) {
    MORVELL_UTIL* u = U();
    if (Pending(u)) return 0;
    if (!out) return Fail(u, kSrcDateTime, MVERR_NULL_ARG);
    if (q == 0) {
        // Of the header parts only part 2 is a date.
        if (p != 2) return 3;
    } else {
        const SCALE_RCD* sc = CurScale(q);
        if (p != 0 || !sc) return Fail(u, kSrcDateTime, MVERR_RANGE);
        if (Scale_Kind(sc) != SC_DATETIME) return 3;
    }
    uint8_t v[kAnsValueSize];
    const int rc = Ans_GetRawAns(q, p, n, v, nullptr, 0);
    std::memcpy(out->b, v, sizeof out->b);
    return rc;
}

// Hands out a bit set in the shared buffer, which the next use of that buffer overwrites. For
// multiple check boxes it is the stored value itself; for texts kept as index lists it is built
// from the list.
int Ans_GetMultiAnsBits(int q, int p, int n, const uint8_t** bits) {
    MORVELL_UTIL* u = U();
    if (Pending(u)) return 0;
    if (!bits) return Fail(u, kSrcMultiBits, MVERR_NULL_ARG);
    *bits = nullptr;
    const SCALE_RCD* sc = CurScale(q);
    const bool boxesWithOther = Scale_Kind(sc) == SC_CHECKBOX && Scale_HasOther(sc);
    if (!sc || (p != 0 && !boxesWithOther)) return Fail(u, kSrcMultiBits, MVERR_RANGE);
    char* b = Ans_TextBuf();
    if (IsMultiBoxes(sc) && p == 0) {
        const int rc = Ans_GetRawAns(q, 0, n, b, nullptr, 0);
        *bits = reinterpret_cast<const uint8_t*>(b);
        return rc;
    }
    // Other questions return 0 with *bits still null, so a caller must test the pointer as well as
    // the code.
    if (!(IsMultiBoxes(sc) && p == 1) && !(IsShortMultiWritten(sc) && p == 0)) return 0;
    uint8_t v[kAnsValueSize];
    int isText = 0;
    if (int rc = Ans_GetRawAns(q, p, n, v, &isText, 0)) return rc;
    std::memset(b, 0, kAnsTextBufSize);
    *bits = reinterpret_cast<const uint8_t*>(b);
    // The answer is a text of a file or import, which has no pool indexes. The caller gets an
    // all-zero set and this code to tell it from a real result.
    if (isText) return 76;
    // An index list of the database: bit k-1 for pool string k.
    ANS_DB* db = Ans_ProjectDb();
    const ANS_FLD* f = db ? Ans_GetFld(db, q, p) : nullptr;
    if (!f || Ans_FldStorage(f) != ANS_STORE_POOL_LIST) return 3;
    const int count = Ans_PoolCount(db, f);
    for (auto* list = static_cast<const uint8_t*>(LoadPtr(v)); list && pbase::LoadU16(list);
         list += 2) {
        const int k = pbase::LoadU16(list);
        // An index past the pool or past the buffer's last bit would set a bit that stands for no
        // string, so the whole answer is refused.
        if (k > count || k > 8 * kAnsTextBufSize) return 3;
        // String 10 goes to byte 9 / 8 = 1, bit 9 % 8 = 1.
        b[(k - 1) / 8] = char(b[(k - 1) / 8] | (1 << ((k - 1) % 8)));
    }
    return 0;
}

int Ans_GetCodedAns(int q, int p, int n, int* out) {
    MORVELL_UTIL* u = U();
    if (Pending(u)) return 0;
    if (!out) return Fail(u, kSrcCoded, MVERR_NULL_ARG);
    const SCALE_RCD* sc = CurScale(q);
    const int kind = Scale_Kind(sc);
    // Answers with several values have no single code, so they are turned away with 3 before
    // anything is read.
    if (!sc || IsMultiBoxes(sc) || IsShortMultiWritten(sc) || (p > 0 && kind != SC_CHECKBOX))
        return 3;
    *out = 0;
    uint8_t v[kAnsValueSize];
    int isText = 0;
    if (int rc = Ans_GetRawAns(q, p, n, v, &isText, 0)) return rc;
    // Ratings are stored in tenths and the division cuts off the fraction: 40 gives 4 and 35 gives
    // 3.
    if (p == 0 && kind == SC_RATING) {
        *out = pbase::LoadI16(v) / 10;
        return 0;
    }
    if (p == 0 && (kind == SC_CHECKBOX || kind == SC_RANK)) {
        *out = v[0];
        return 0;
    }
    // A written answer has a code only when it is a single pool index. Texts and index lists fall
    // through to 3.
    if (!isText && (kind == SC_WRITTEN || p == 1)) {
        ANS_DB* db = Ans_ProjectDb();
        const ANS_FLD* f = db ? Ans_GetFld(db, q, p) : nullptr;
        if (f && Ans_FldStorage(f) == ANS_STORE_POOL_INDEX) {
            *out = pbase::LoadU16(v);
            return 0;
        }
    }
    return 3;
}

// Lends the raw cells for scanning a whole question: form n starts at width * (n - 1). Null means
// that the answers are not in the question's own slot or not in the database, and the caller must
// go through Ans_GetRawAns.
const uint8_t* Ans_OwnColumn(int q, int p, int* width, int* storage, int* forms) {
    *width = 0;
    *storage = -1;
    *forms = 0;
    QST_STORE* s = Store();
    if (gMode != 1 || Pending(U()) || q < 1 || q > Qst_Count(s) || Proj_IsChanged(PROJ_CHG_STRUCT))
        return nullptr;
    // As Ans_GetRawAns decides between its own slot and the saved one.
    const QST_RCD* rec = Qst_Get(s, q);
    if (!rec || rec->ansCol != q || (rec->flags & QST_F_ANS_MISFIT)) return nullptr;
    ANS_DB* db = Ans_ProjectDb();
    const ANS_FLD* f = db ? Ans_GetFld(db, q, p) : nullptr;
    const uint8_t* cells = f ? Ans_FieldColumn(db, q, p, width) : nullptr;
    if (!cells) return nullptr;
    *storage = Ans_FldStorage(f);
    *forms = db->formCount;
    return cells;
}

void Ans_SetDefDateTimeFmt(DATETIME_FMT* out) {
    if (!out) return;
    // This format serves the header date both in Ans_FmtAnsText and in CompareKey, so what is
    // shown and what is sorted follow the same option.
    Scale_SetTimeFmt(out, ':', 'd', 'g', 0);
    // Bit 9 of the answer-entry options (the low word of the project's
    // preference bits): day.month.year.
    if (Proj_Prefs().entryOptions & 0x200)
        Scale_SetDateFmt(out, '.', 'b', 'e', 'h');
    else
        Scale_SetDateFmt(out, ',', 'f', 'a', 'h');
}

int Ans_ReadPmlRcdAns(QST_STORE* store, int q, int p, int r, void* value, int* isText) {
    return Ans_ReadPmlFileAns(*Proj_GetPmlFile(), &gPml, store, q, p, r, value, isText);
}

int Ans_ReadPmlFileAns(CPmlFile* pml, const ANS_PML_IMPORT* imp, QST_STORE* store, int q, int p,
                       int r, void* value, int* isText) {
    MORVELL_UTIL* u = U();
    if (Pending(u)) return 0;
    if (!value || !store || !imp) return Fail(u, kSrcPmlRcd, MVERR_NULL_ARG);
    if (!pml) return Fail(u, kSrcPmlRcd, MVERR_DATA);
    if (q < 0 || r < 1) return Fail(u, kSrcPmlRcd, MVERR_RANGE);
    if (isText) *isText = 0;
    auto* v = static_cast<uint8_t*>(value);
    const char* t = nullptr;
    if (q == 0) {
        // The tagged file keeps header data in fields with negative numbers; the index is the
        // header part p.
        static constexpr int kHeaderField[4] = {-4, -2, -3, -5};
        if (p < 0 || p > 3) return Fail(u, kSrcPmlRcd, MVERR_RANGE);
        if (pml->GotoRecord(r) != PML_OK) return 0;
        const int rc = pml->GetFieldValueStr(kHeaderField[p], 0, &t, 0);
        // An absent field is no error here: each part has a substitute below, such as the base
        // name for part 1 and the file time for part 2. Other failures end the read.
        const bool missing = rc == PML_FAIL;
        if (rc != PML_OK && !missing) return 0;
        std::memset(v, 0, kAnsValueSize);
        switch (p) {
        case 0: {
            // Text that is not a number gives 0 and so also takes the current questionnaire's
            // index. The other bits of the flags word stay clear.
            int d = missing ? 0 : std::atoi(t);
            if (d <= 0)
                d = Proj_CurQstnrIndex(static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]));
            pbase::StoreU32(v, (uint32_t(d) & FORM_QSTNR_MASK) << FORM_QSTNR_SHIFT);
            break;
        }
        case 1: // the originator, at most 12 characters
            std::snprintf(reinterpret_cast<char*>(v), 13, "%s", missing ? imp->baseName : t);
            break;
        case 3: // the unique ID, at most 13
            std::snprintf(reinterpret_cast<char*>(v), 14, "%s", missing ? "" : t);
            break;
        case 2: {
            auto* dt = reinterpret_cast<DATETIME_ANS*>(v);
            if (missing || !Scale_ParseDateTimeAns(&imp->format, dt, t, nullptr, nullptr))
                FileTimeAns(imp->fileTime, dt);
            break;
        }
        }
        return 0;
    }
    const SCALE_RCD* sc = Qst_GetScale(store, q);
    // Done before any read, so the "no answer" exits below leave the scale's empty value behind.
    ClearFor(sc, v, p);
    // The map is indexed by question number. A question beyond its end, or mapped to 0, has no
    // field in the file and is a data error, not a missing answer.
    const int field = q < imp->count && imp->fieldOf ? imp->fieldOf[q] : 0;
    if (!field) return Fail(u, kSrcPmlRcd, MVERR_DATA);
    if (pml->GotoRecord(r) != PML_OK) return 0;
    const int kind = Scale_Kind(sc);
    if (p == 0 && IsMultiBoxes(sc)) {
        std::string joined;
        int16_t box = 0;
        for (;;) {
            // The box variable is carried from call to call as the enumeration's state, so it must
            // start at 0 and not be changed in between. PML_FAIL means no answer, and another code
            // ends the list.
            const int rc = pml->EnumMultiCbValues(field, &box);
            if (rc == PML_FAIL) return -1;
            if (rc != PML_OK) break;
            if (box == 999) return -1;
            if (!joined.empty()) joined += ';';
            joined += std::to_string(box);
        }
        // Boxes 1 and 3 arrive here as "1;3", so the scale's own parser sets the bits and applies
        // its checks, as for a single answer further down.
        const int rc =
            Scale_ParseAnsText(sc, joined.c_str(), v, 0, 1, nullptr, nullptr, nullptr, gWork);
        return rc == 0 ? 0 : rc == -1 ? -1 : 3;
    }
    const int rc = pml->GetFieldValueStr(field, p > 0, &t, 0);
    if (rc == PML_FAIL) return -1;
    if (rc != PML_OK) return 3;
    // 999 marks a missing answer only for these coded kinds. In a number or written question it is
    // an ordinary answer and is kept.
    if ((kind == SC_RATING || kind == SC_CHECKBOX || kind == SC_RANK) &&
        MORVELL_UTIL::StrCmpi(t, "999") == 0)
        return -1;
    if (kind == SC_WRITTEN || p > 0) {
        if (!t || !*t) return -1;
        // Only the pointer is stored. The text still belongs to the tagged file's reader, so use
        // or copy it before moving to another record.
        StorePtr(v, t);
        if (isText) *isText = 1;
        return 0;
    }
    const int parsed = Scale_ParseAnsText(sc, t, v, 0, 1, nullptr, nullptr, nullptr, gWork);
    return parsed == 0 ? 0 : parsed == -1 ? -1 : 3;
}

// ---- ordering ----

int Ans_CompareForms(const SORT_KEYS* keys, int n, const int32_t* sorted, int i) {
    MORVELL_UTIL* u = U();
    if (Pending(u)) return 0;
    // i counts from 0 and the array holds form numbers, so b is the form that n is compared with.
    const int b = sorted && i >= 0 ? sorted[i] : 0;
    if (!keys || !sorted || i < 0 || n < 1) {
        Report(u, kSrcCompare, MVERR_RANGE);
        return n < b ? -1 : n > b;
    }
    for (int k = 0; k < 3; ++k) {
        // An unused key is skipped and does not end the list, so a later key still counts.
        if (keys->key[k] == 0) continue;
        int r = CompareKey(keys->key[k], n, b);
        // The reversal also applies to missing answers: they come last in ascending order and
        // first in descending order.
        if (keys->descending[k]) r = -r;
        if (r) return r;
    }
    // The form number settles ties, so without an error two forms are equal only if they are the
    // same form. Ans_FindSortPos relies on this to recognise a form already in the list.
    return n < b ? -1 : n > b;
}

// Positions count from 1. On success exactly one of found and insert is non-zero: the place where
// form n already stands, or the place it should take.
void Ans_FindSortPos(const SORT_KEYS* keys, int n, const int32_t* sorted, int count, int* found,
                     int* insert) {
    MORVELL_UTIL* u = U();
    if (found) *found = 0;
    if (insert) *insert = 0;
    if (Pending(u)) return;
    if (!found || !insert) return Report(u, kSrcSortPos, MVERR_NULL_ARG);
    if (count <= 0) {
        *insert = 1;
        return;
    }
    // Both ends are compared before the search, which gives the halving loop its starting
    // condition: n sorts after the first form and before the last.
    int c = Ans_CompareForms(keys, n, sorted, 0);
    if (c == 0)
        *found = 1;
    else if (c < 0)
        *insert = 1;
    else if (count == 1)
        *insert = 2;
    else if ((c = Ans_CompareForms(keys, n, sorted, count - 1)) == 0)
        *found = count;
    else if (c > 0)
        *insert = count + 1;
    else {
        int low = 0, high = count - 1; // form n lies between them
        // With five forms and n belonging between the second and third, low and high go from 0 and
        // 4 to 0 and 2, then 1 and 2. high + 1 = 3 is the place to insert.
        while (high - low > 1) {
            const int mid = (low + high) / 2;
            c = Ans_CompareForms(keys, n, sorted, mid);
            if (c == 0) {
                *found = mid + 1;
                break;
            }
            (c < 0 ? high : low) = mid;
        }
        if (!*found) *insert = high + 1;
    }
    // A comparison that meets an error returns 0, which looks like a match. Both results are
    // therefore withdrawn.
    if (Pending(u)) {
        *found = *insert = 0;
        Report(u, kSrcSortPos, MVERR_DATA);
    }
}

// ---- unsaved edits ----

int Ans_CheckDbEdits(ANS_DB* db, char** text) {
    // Returns 1 when there is nothing to tell and 0 when *text holds a report, even one cut short
    // by a failed read. MVERR_DATA comes back only if the failure precedes the first reported
    // question.
    MORVELL_UTIL* u = U();
    if (text) *text = nullptr;
    if (Pending(u)) return 1;
    QST_STORE* s = Store();
    if (gMode != 1 || !Proj_IsChanged(PROJ_CHG_STRUCT) || !db || !db->file.hFile ||
        db->file.nRev < 2909 || Qst_Count(s) == 0 || db->formCount <= 0)
        return 1;
    if (!text) return Fail(u, kSrcCheckEdits, MVERR_NULL_HOLDER), 1;
    char line[400];
    std::snprintf(line, sizeof line, "File has %d questions and %ld database forms.", Qst_Count(s),
                  long(db->formCount));
    std::string out = line;
    out += " Of those, the following question's data are affected by the recent questionnaire "
           "edits:\r\n";
    bool reported = false;
    // The report is copied with ShoStrCpy, so unlike the texts of the readers it does not depend
    // on the shared buffer.
    auto handOut = [&]() {
        char* h = nullptr;
        u->ShoStrCpy(&h, out.c_str());
        *text = h;
        return 0;
    };
    for (int q = 1; q <= Qst_Count(s); ++q) {
        const QST_RCD* rec = Qst_Get(s, q);
        // Only questions with a saved slot and marked by Ans_OnItemChanged can lose answers, so
        // the costly scan over the forms is limited to them.
        if (!rec || rec->ansCol <= 0 || !(rec->flags & QST_F_ANS_MISFIT)) continue;
        const int slot = rec->ansCol;
        const ANS_FLD* f0 = Ans_GetFld(db, slot, 0);
        const SCALE_RCD* saved = f0 ? Ans_GetDbScale(db, f0->scale) : nullptr;
        if (f0 && f0->scale != 0 && !saved) {
            Report(u, kSrcCheckEdits, MVERR_DATA);
            if (!reported) return MVERR_DATA;
            return handOut();
        }
        const bool withOther = Scale_Kind(saved) == SC_CHECKBOX && Scale_HasOther(saved);
        long count = 0;
        for (int n = 1; n <= db->formCount; ++n) {
            if (Ans_GetFormStatus(n) != 0) continue;
            uint8_t main[kAnsValueSize], other[kAnsValueSize] = {}, conv[kAnsValueSize];
            int r1 = Ans_ReadColValue(db, slot, 0, n, main, 1), r2 = -1;
            if (r1 <= 0 && withOther) r2 = Ans_ReadColValue(db, slot, 1, n, other, 1);
            if (r1 > 0 || r2 > 0 || Pending(u)) {
                out += "\r\nUnable to read open file.  Aborting test scan.";
                return handOut();
            }
            // A form without either part had no answer before the edit, so it must not be counted
            // as affected.
            if (r1 < 0 && r2 < 0) continue;
            if (r1 < 0 && saved) ClearFor(saved, main, 0);
            const char* otherText = static_cast<const char*>(LoadPtr(other));
            const int rc = Scale_ConvDbFieldAns(conv, 0, slot, q, main, &otherText);
            if (rc > 0 || Pending(u)) {
                out += "\r\nUnable to read open file.  Aborting test scan.";
                return handOut();
            }
            // An answer existed but the conversion yields none under the current scale, so it
            // counts as affected. Fields saved without a scale are left out.
            if (rc == -1 && f0 && f0->scale) ++count;
        }
        if (count <= 0) continue;
        reported = true;
        char label[51] = {};
        Qst_GetRptLabelAnsi(rec, label, int(sizeof label) - 1);
        std::snprintf(line, sizeof line, "\r\n%ld answers to Q%d: ", count, q);
        out += line;
        out += label;
        const SCALE_RCD* cur = CurScale(q);
        const char* curName = cur && cur->name ? cur->name : "";
        // The same number means that the scale itself was edited; otherwise the question was given
        // another scale, and both are named.
        if (cur && f0 && cur->number == f0->scale) {
            std::snprintf(line, sizeof line, "\r\n     Due to edits on scale %d: ", rec->scale);
            out += line;
            out += curName;
        } else {
            std::snprintf(line, sizeof line, "\r\n     Due to scale %d: ", f0 ? f0->scale : 0);
            out += line;
            out += saved && saved->name ? saved->name : "";
            std::snprintf(line, sizeof line, "\r\n     changed to %d: ", rec->scale);
            out += line;
            out += curName;
        }
        out += "\r\n";
    }
    if (!reported) return 1;
    return handOut();
}

// ---- change notices ----

void Ans_OnItemsRenumbered(ANS_DB* db, uint32_t type, int deleted, int inserted, int* changed) {
    // *changed is set only when a preloaded form was really dropped and is otherwise left as it
    // was, so the caller must initialise it.
    if (Pending(U()) || !db || type != KIND_QST || (!deleted && !inserted) || !gPreload) return;
    Ans_DropPreloadForm();
    if (changed) *changed = 1;
}

void Ans_OnItemChanged(ANS_DB* db, uint32_t type, int n) {
    MORVELL_UTIL* u = U();
    if (Pending(u) || type != KIND_QST || !db || !db->file.hFile || db->formCount < 1) return;
    QST_STORE* s = Store();
    QST_RCD* rec = Qst_Get(s, n);
    if (!rec) return Report(u, kSrcItemChanged, MVERR_DATA);
    // A marked question already reads through the conversion, so further edits need no second mark
    // or notice.
    if (rec->flags & QST_F_ANS_MISFIT) return;
    const SCALE_RCD* saved = Ans_GetDbScale(db, rec->ansScale);
    const SCALE_RCD* cur = CurScale(n);
    // Gaining or losing a scale altogether is a misfit. When both exist, they are compared below.
    bool mark = (saved == nullptr) != (cur == nullptr);
    if (saved && cur) {
        const bool descends = cur->number == rec->ansScale;
        // Renumbered boxes change what the stored codes mean even if the two scales look
        // compatible, so they force the mark on their own.
        const bool remapped = Scale_Kind(cur) == SC_CHECKBOX && cur->boxes && cur->boxes->renumber;
        mark = (descends && remapped) || !Scale_IsAnsCompatible(saved, cur, 0);
    }
    if (!mark) return;
    // From now on Ans_GetRawAns sends this question to ReadSaved, which converts the stored
    // answers. The preloaded form is dropped below because it was read before the mark.
    rec->flags |= QST_F_ANS_MISFIT;
    Undo_MarkChanged(Undo_GetStack(), KIND_QST);
    Ans_DropPreloadForm();
    // The notice is needed only if no structural change is recorded yet. It is held back when the
    // scale of the stored answers cannot be found in the database.
    if (!Proj_IsChanged(PROJ_CHG_STRUCT) && !(rec->ansScale != 0 && !saved))
        Proj_NotifyItemChanged(KIND_RELAYOUT, 0);
}

// ---- shared state ----

void Ans_SetPreloadForm(void* block) {
    // Takes over the block and frees the previous one. Handing in the same block again is harmless
    // because of this comparison; without it the block would be freed and then kept.
    if (gPreload != block) Ans_DropPreloadForm();
    gPreload = block;
}

const void* Ans_GetPreloadForm() {
    return gPreload;
}

void Ans_DropPreloadForm() {
    if (gPreload) U()->ShoFree(&gPreload);
    gPreload = nullptr;
}

char* Ans_TextBuf() {
    // Allocated on first use and again after Ans_FreeSharedCache. While the size is right the
    // address stays the same, so earlier pointers remain valid though their contents change.
    if (gText.size() != size_t(kAnsTextBufSize)) gText.assign(kAnsTextBufSize, 0);
    return gText.data();
}

void Ans_FreeSharedCache(int closing) {
    // Swapping with an empty vector gives the memory back, which clear() would not do. Pointers
    // obtained from Ans_TextBuf before this are invalid afterwards.
    std::vector<char>().swap(gText);
    if (closing) Ans_DropPreloadForm();
}
