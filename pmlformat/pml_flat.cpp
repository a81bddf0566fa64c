/*
 * Exposes the file object as plain C functions working on an opaque handle, 16-bit numbers and
 * length-prefixed strings. A typical entry refuses a null handle, turns the handle back into the
 * object, calls the method of the same purpose and passes its return code on. Numeric results
 * usually pass through zeroed locals, so callers may give null for those they don't want, and
 * texts are copied into strings the caller owns. Macros stamp out the entries that share a shape,
 * and the rest are written by hand where flags, cursors or extra outputs differ. No state is kept
 * here: it all lives in the object, from PmlCreateFileObject to PmlFreeFileObject.
 */
#include "pmlformat/pml_flat.h"

#include "pmlformat/pml_file.h"

#include <cstdlib>
#include <cstring>

namespace {

// Only a cast, with no check that the handle is live or even non-null. Callers test for null
// first, through PML_H or by hand.
CPmlFile* F(PML_HANDLE h) {
    return reinterpret_cast<CPmlFile*>(h);
}

// Stores the method's text in the caller's variable: empty when the method
// failed or gave none.
int16_t TextOut(PML_STR* var, int16_t rc, const char* text) {
    // The old string is replaced on failure too, so a caller who ignores the code reads an empty
    // string and not the text of an earlier call.
    PmlSetByteBstr(var, rc == PML_OK ? text : nullptr);
    return rc;
}

// Makes an output optional: a null destination drops the value. The type of the pointer picks
// between this and the float overload.
void Out(int16_t* dst, int16_t v) {
    if (dst) *dst = v;
}
void Out(float* dst, float v) {
    if (dst) *dst = v;
}

} // namespace

extern "C" {

// Builds a block of a 4-byte length, the text and a closing zero, and returns the address of the
// text. For "abc" n is 3 and the block is 8 bytes: 0 to 3 hold the length, 4 to 6 the letters, 7
// the zero, and the result is block + 4. The text can thus be read as a C string, while its length
// is found just before it. Null means that memory ran out.
PML_STR PmlAllocStr(const char* text, int32_t n) {
    // A negative length would turn into a huge size_t below, so it is taken as an empty string.
    if (n < 0) n = 0;
    // Five extra bytes: four for the length and one for the closing zero.
    char* block = static_cast<char*>(std::malloc(size_t(n) + 5));
    if (!block) return nullptr;
    std::memcpy(block, &n, 4);
    // With a length but no text, the bytes stay uninitialised and the caller has to fill them.
    // Only the length and the closing zero are set.
    if (n && text) std::memcpy(block + 4, text, size_t(n));
    block[4 + n] = 0;
    return block + 4;
}

// The allocation starts four bytes before the text, so s itself must never go to free, and only
// strings made by PmlAllocStr may come here. Null is accepted.
void PmlFreeStr(PML_STR s) {
    if (s) std::free(s - 4);
}

// Reads the stored length instead of searching for a zero, so zero bytes inside the text are
// counted. Null has length 0, the same as an empty string.
int32_t PmlStrLen(PML_STR s) {
    int32_t n = 0;
    if (s) std::memcpy(&n, s - 4, 4);
    return n;
}

// Null text gives an allocated empty string, not a null one. The length is in bytes up to the
// first zero, so a character of several bytes counts several times.
PML_STR PmlMakeByteBstr(const char* text) {
    return PmlAllocStr(text, text ? int32_t(std::strlen(text)) : 0);
}

// The variable must hold null or a string from PmlAllocStr, since its old value is freed; an
// uninitialised variable would send a stray pointer to free. The freeing comes before the copy, so
// text must not point into the old string.
void PmlSetByteBstr(PML_STR* var, const char* text) {
    if (!var) return;
    PmlFreeStr(*var);
    *var = PmlMakeByteBstr(text);
}

int16_t PmlCreateFileObject(PML_HANDLE* var) {
    // The variable must start out null. Refusing a filled one keeps a live handle from being
    // overwritten, after which its object could no longer be freed.
    if (!var || *var) return PML_BADARG;
    CPmlFile* f = nullptr;
    int16_t rc = CreatePmlFileObject(&f);
    if (rc == PML_OK) *var = reinterpret_cast<PML_HANDLE>(f);
    return rc;
}

int16_t PmlFreeFileObject(PML_HANDLE* var) {
    if (!var) return PML_BADARG;
    // Freeing an empty variable succeeds, so a second call on the same variable does no harm once
    // the first has cleared it.
    if (!*var) return PML_OK;
    CPmlFile* f = F(*var);
    int16_t rc = FreePmlFileObject(&f);
    // The handle is cleared only on success. After a failure it stays in the variable, and the
    // caller can still use it or try again.
    if (rc == PML_OK) *var = nullptr;
    return rc;
}

// Opens an entry: it expects a parameter named h, returns PML_BADARG from the enclosing function
// when that is null, and declares f. Because it expands to several statements and a declaration,
// it must stand by itself at the top of a body, never as the branch of an if. The name f is then
// taken, and a handle that is not null is not checked further.
#define PML_H                                                                                      \
    if (!h) return PML_BADARG;                                                                     \
    CPmlFile* f = F(h)

int16_t PmlOpen(PML_HANDLE h, const char* name, int16_t mode, int16_t defsOnly) {
    PML_H;
    // The mode goes through as a number, while the flag is reduced to 0 or 1, so -1 and 5 both
    // arrive as 1.
    return f->Open(name, mode, defsOnly != 0);
}

int16_t PmlNew(PML_HANDLE h, const char* creator, int16_t standardScales) {
    PML_H;
    return f->New(creator, standardScales != 0);
}

int16_t PmlSave(PML_HANDLE h, const char* user, int16_t keepBackup, int16_t oldGen,
                int16_t keepOpen) {
    PML_H;
    // All three flags are normalised here, so the method sees only 0 or 1 whatever nonzero value
    // the caller uses for true.
    return f->Save(user, keepBackup != 0, oldGen != 0, keepOpen != 0);
}

int16_t PmlSaveAs(PML_HANDLE h, const char* name, const char* user, int16_t keepBackup,
                  int16_t oldGen, int16_t keepOpen) {
    PML_H;
    return f->SaveAs(name, user, keepBackup != 0, oldGen != 0, keepOpen != 0);
}

int16_t PmlClose(PML_HANDLE h, int16_t abandon) {
    PML_H;
    return f->Close(abandon != 0);
}

PML_STR PmlGetFileName(PML_HANDLE h) {
    // The result is a fresh copy that the caller releases with PmlFreeStr. Without a handle it is
    // an empty string, which looks the same as a file that has no name yet.
    return PmlMakeByteBstr(h ? F(h)->GetFileName() : "");
}

int16_t PmlWas16Bit(PML_HANDLE h) {
    return h && F(h)->Was16Bit() ? 0 : 1;
}

// ---------------------------------------------------------------- scales

// Entries of one number argument, of the count and highest number, and of a
// required enumeration cursor.
#define PML_ONE(Entry, Method)                                                                     \
    int16_t Entry(PML_HANDLE h, int16_t n) {                                                       \
        PML_H;                                                                                     \
        return f->Method(n);                                                                       \
    }
// The method gets addresses of locals, never the caller's pointers, so it need not cope with null.
// The outputs are written on failure as well, with zero unless the method stored something before
// it failed.
#define PML_COUNT(Entry, Method)                                                                   \
    int16_t Entry(PML_HANDLE h, int16_t* count, int16_t* highest) {                                \
        PML_H;                                                                                     \
        int16_t c = 0, hi = 0;                                                                     \
        int16_t rc = f->Method(&c, &hi);                                                           \
        Out(count, c);                                                                             \
        Out(highest, hi);                                                                          \
        return rc;                                                                                 \
    }
// The cursor goes straight to the method and not through a zeroed local, because its value on
// entry is part of the request. That is also why null is refused here.
#define PML_ENUM(Entry, Method)                                                                    \
    int16_t Entry(PML_HANDLE h, int16_t* cursor) {                                                 \
        PML_H;                                                                                     \
        if (!cursor) return PML_BADARG;                                                            \
        return f->Method(cursor);                                                                  \
    }

// These shapes assume nothing about scales, so entries for fields and questionnaires are made from
// them too. PmlFldHasOther hands back the method's own answer, and a null handle yields PML_BADARG
// in its place, which a caller must not take for an answer.
PML_ONE(PmlDeleteScale, DeleteScale)
PML_COUNT(PmlGetScaleCount, GetScaleCount)
PML_ENUM(PmlEnumScales, EnumScales)
PML_ONE(PmlDeleteField, DeleteField)
PML_COUNT(PmlGetFldCount, GetFldCount)
PML_ENUM(PmlEnumFields, EnumFields)
PML_COUNT(PmlGetQstCount, GetQstCount)
PML_ONE(PmlFldHasOther, FldHasOther)

int16_t PmlInsertScale(PML_HANDLE h, const char* name, int16_t type, int16_t n) {
    PML_H;
    return f->InsertScale(name, type, n);
}

// A getter of one text of scale n; the string variable is required.
#define PML_SC_TEXT(Entry, Method)                                                                 \
    int16_t Entry(PML_HANDLE h, int16_t n, PML_STR* text) {                                        \
        PML_H;                                                                                     \
        if (!text) return PML_BADARG;                                                              \
        const char* t = nullptr;                                                                   \
        int16_t rc = f->Method(n, &t);                                                             \
        return TextOut(text, rc, t);                                                               \
    }
// The same where the string variable may be null.
#define PML_SC_TEXT_OPT(Entry, Method)                                                             \
    int16_t Entry(PML_HANDLE h, int16_t n, PML_STR* text) {                                        \
        PML_H;                                                                                     \
        const char* t = nullptr;                                                                   \
        int16_t rc = f->Method(n, &t);                                                             \
        return text ? TextOut(text, rc, t) : rc;                                                   \
    }
// The text is passed on untested, so how null is treated is up to the method.
#define PML_SC_SETTEXT(Entry, Method)                                                              \
    int16_t Entry(PML_HANDLE h, int16_t n, const char* text) {                                     \
        PML_H;                                                                                     \
        return f->Method(n, text);                                                                 \
    }
// The argument required is a literal true or false. With true, a null string variable is refused
// before the method runs. With false the method runs anyway and only the text is dropped, so a
// caller can use the return code to probe whether an item exists.
#define PML_SC_ITEMTEXT(Entry, Method, required)                                                   \
    int16_t Entry(PML_HANDLE h, int16_t n, int16_t i, PML_STR* text) {                             \
        PML_H;                                                                                     \
        if (required && !text) return PML_BADARG;                                                  \
        const char* t = nullptr;                                                                   \
        int16_t rc = f->Method(n, i, &t);                                                          \
        return text ? TextOut(text, rc, t) : rc;                                                   \
    }
// Takes an item index i beside the number n. Neither is range-checked here, so a bad index shows
// only through the method's return code.
#define PML_SC_SETITEMTEXT(Entry, Method)                                                          \
    int16_t Entry(PML_HANDLE h, int16_t n, int16_t i, const char* text) {                          \
        PML_H;                                                                                     \
        return f->Method(n, i, text);                                                              \
    }
// Makes setter and getter together, four names in the order set entry, set method, get entry, get
// method. All are written out, so a wrong pairing of two float methods would still compile.
#define PML_SC_FLOAT(SetEntry, SetMethod, GetEntry, GetMethod)                                     \
    int16_t SetEntry(PML_HANDLE h, int16_t n, float v) {                                           \
        PML_H;                                                                                     \
        return f->SetMethod(n, v);                                                                 \
    }                                                                                              \
    int16_t GetEntry(PML_HANDLE h, int16_t n, float* v) {                                          \
        PML_H;                                                                                     \
        float x = 0;                                                                               \
        int16_t rc = f->GetMethod(n, &x);                                                          \
        Out(v, x);                                                                                 \
        return rc;                                                                                 \
    }
// As above with an item index. The getter yields 0 on failure unless the method stored a value, so
// 0 alone does not prove that a value was set.
#define PML_SC_ITEMFLOAT(SetEntry, SetMethod, GetEntry, GetMethod)                                 \
    int16_t SetEntry(PML_HANDLE h, int16_t n, int16_t i, float v) {                                \
        PML_H;                                                                                     \
        return f->SetMethod(n, i, v);                                                              \
    }                                                                                              \
    int16_t GetEntry(PML_HANDLE h, int16_t n, int16_t i, float* v) {                               \
        PML_H;                                                                                     \
        float x = 0;                                                                               \
        int16_t rc = f->GetMethod(n, i, &x);                                                       \
        Out(v, x);                                                                                 \
        return rc;                                                                                 \
    }
// Three 16-bit outputs.
#define PML_SC_GET3(Entry, Method)                                                                 \
    int16_t Entry(PML_HANDLE h, int16_t n, int16_t* a, int16_t* b, int16_t* c) {                   \
        PML_H;                                                                                     \
        int16_t x = 0, y = 0, z = 0;                                                               \
        int16_t rc = f->Method(n, &x, &y, &z);                                                     \
        Out(a, x);                                                                                 \
        Out(b, y);                                                                                 \
        Out(c, z);                                                                                 \
        return rc;                                                                                 \
    }
// Passes the three values unchanged, since the shape serves plain numbers such as low and high as
// well as flags. A flag of -1 thus reaches SetScRankedAns as -1, while PmlSetScRankedRqd below
// turns its flag into 1.
#define PML_SC_SET3(Entry, Method)                                                                 \
    int16_t Entry(PML_HANDLE h, int16_t n, int16_t a, int16_t b, int16_t c) {                      \
        PML_H;                                                                                     \
        return f->Method(n, a, b, c);                                                              \
    }

// The macro chosen here decides whether a null string variable is an error: PML_SC_TEXT refuses
// it, PML_SC_TEXT_OPT lets it pass. Moving an entry from one to the other changes what callers get
// back.
PML_SC_TEXT(PmlGetScName, GetScName)
PML_SC_TEXT(PmlGetScLabelNA, GetScLabelNA)
PML_SC_SETTEXT(PmlSetScLabelNA, SetScLabelNA)
PML_SC_SETTEXT(PmlSetScNumberFmt, SetScNumberFmt)
PML_SC_SETTEXT(PmlSetScNumberPatt, SetScNumberPatt)
PML_SC_SETTEXT(PmlSetScDateTimeFmt, SetScDateTimeFmt)
PML_SC_SETTEXT(PmlSetScDateTimeMin, SetScDateTimeMin)
PML_SC_SETTEXT(PmlSetScDateTimeMax, SetScDateTimeMax)
PML_SC_SETTEXT(PmlSetScDateTimePatt, SetScDateTimePatt)
PML_SC_TEXT(PmlGetScNumberFmt, GetScNumberFmt)
PML_SC_TEXT(PmlGetScNumberPatt, GetScNumberPatt)
PML_SC_TEXT_OPT(PmlGetScDateTimeFmt, GetScDateTimeFmt)
PML_SC_TEXT_OPT(PmlGetScDateTimeMin, GetScDateTimeMin)
PML_SC_TEXT_OPT(PmlGetScDateTimeMax, GetScDateTimeMax)
PML_SC_TEXT_OPT(PmlGetScDateTimePatt, GetScDateTimePatt)
PML_SC_SETITEMTEXT(PmlSetScRankLabelRqd, SetScRankLabelRqd)
PML_SC_SETITEMTEXT(PmlSetScRatingLabel, SetScRatingLabel)
PML_SC_SETITEMTEXT(PmlSetScBoxLegend, SetScBoxLegend)
PML_SC_SETITEMTEXT(PmlSetScRankLegend, SetScRankLegend)
PML_SC_ITEMTEXT(PmlGetScRatingLabel, GetScRatingLabel, false)
PML_SC_ITEMTEXT(PmlGetScBoxLegend, GetScBoxLegend, false)
PML_SC_ITEMTEXT(PmlGetScRankLabelRqd, GetScRankLabelRqd, false)
PML_SC_ITEMTEXT(PmlGetScRankLegend, GetScRankLegend, true)
PML_SC_FLOAT(PmlSetScNumberMin, SetScNumberMin, PmlGetScNumberMin, GetScNumberMin)
PML_SC_FLOAT(PmlSetScNumberMax, SetScNumberMax, PmlGetScNumberMax, GetScNumberMax)
PML_SC_ITEMFLOAT(PmlSetScBoxValue, SetScBoxValue, PmlGetScBoxValue, GetScBoxValue)
PML_SC_ITEMFLOAT(PmlSetScRankValue, SetScRankValue, PmlGetScRankValue, GetScRankValue)
PML_SC_SET3(PmlSetScRatingRqd, SetScRatingRqd)
PML_SC_SET3(PmlSetScDateTimeRqd, SetScDateTimeRqd)
PML_SC_SET3(PmlSetScRankedAns, SetScRankedAns)
PML_SC_GET3(PmlGetScRatingRqd, GetScRatingRqd)
PML_SC_GET3(PmlGetScDateTimeRqd, GetScDateTimeRqd)
PML_SC_GET3(PmlGetScRankedAns, GetScRankedAns)

int16_t PmlGetScType(PML_HANDLE h, int16_t n, int16_t* type) {
    PML_H;
    int16_t t = 0;
    int16_t rc = f->GetScType(n, &t);
    Out(type, t);
    return rc;
}

int16_t PmlSetScChkBoxRqd(PML_HANDLE h, int16_t n, int16_t boxes, int16_t otherBox, int16_t multi,
                          int16_t explicitNA) {
    PML_H;
    // The box count stays a number; only the three flags are reduced to 0 or 1.
    return f->SetScChkBoxRqd(n, boxes, otherBox != 0, multi != 0, explicitNA != 0);
}

int16_t PmlGetScChkBoxRqd(PML_HANDLE h, int16_t n, int16_t* boxes, int16_t* otherBox,
                          int16_t* multi, int16_t* explicitNA) {
    PML_H;
    int16_t b = 0, o = 0, m = 0, e = 0;
    int16_t rc = f->GetScChkBoxRqd(n, &b, &o, &m, &e);
    Out(boxes, b);
    Out(otherBox, o);
    Out(multi, m);
    Out(explicitNA, e);
    return rc;
}

int16_t PmlSetScBoxLabelRqd(PML_HANDLE h, int16_t n, int16_t box, const char* text,
                            int16_t labelOnly) {
    PML_H;
    return f->SetScBoxLabelRqd(n, box, text, labelOnly != 0);
}

int16_t PmlGetScBoxLabelRqd(PML_HANDLE h, int16_t n, int16_t box, PML_STR* text,
                            int16_t* labelOnly) {
    PML_H;
    const char* t = nullptr;
    int16_t l = 0;
    int16_t rc = f->GetScBoxLabelRqd(n, box, &t, &l);
    // The flag is stored before the text is dealt with, so it is delivered even when the caller
    // gives no string variable.
    Out(labelOnly, l);
    return text ? TextOut(text, rc, t) : rc;
}

int16_t PmlSetScRankedRqd(PML_HANDLE h, int16_t n, int16_t items, int16_t explicitNA) {
    PML_H;
    return f->SetScRankedRqd(n, items, explicitNA != 0);
}

int16_t PmlGetScRankedRqd(PML_HANDLE h, int16_t n, int16_t* items, int16_t* explicitNA) {
    PML_H;
    int16_t i = 0, e = 0;
    int16_t rc = f->GetScRankedRqd(n, &i, &e);
    Out(items, i);
    Out(explicitNA, e);
    return rc;
}

int16_t PmlSetScWrittenStat(PML_HANDLE h, int16_t n, int16_t multi) {
    PML_H;
    return f->SetScWrittenStat(n, multi != 0);
}

int16_t PmlSetScWrittenAns(PML_HANDLE h, int16_t n, int16_t ansKind, int16_t filter,
                           const char* pattern, int16_t password) {
    PML_H;
    // The kind and filter are codes and keep their values; only password is treated as a yes or
    // no.
    return f->SetScWrittenAns(n, ansKind, filter, pattern, password != 0);
}

int16_t PmlGetScWrittenAns(PML_HANDLE h, int16_t n, int16_t* ansKind, int16_t* filter,
                           PML_STR* pattern, int16_t* password) {
    PML_H;
    // The pattern variable is required although the three numbers are optional, and the test comes
    // before the call, so on refusal no output is touched.
    if (!pattern) return PML_BADARG;
    // Named fl because PML_H has already declared f.
    int16_t a = 0, fl = 0, p = 0;
    const char* t = nullptr;
    int16_t rc = f->GetScWrittenAns(n, &a, &fl, &t, &p);
    Out(ansKind, a);
    Out(filter, fl);
    Out(password, p);
    return TextOut(pattern, rc, t);
}

int16_t PmlSetScRatingStat(PML_HANDLE h, int16_t n, int16_t lowBest) {
    PML_H;
    return f->SetScRatingStat(n, lowBest != 0);
}

int16_t PmlGetScRatingStat(PML_HANDLE h, int16_t n, int16_t* lowBest) {
    PML_H;
    int16_t l = 0;
    int16_t rc = f->GetScRatingStat(n, &l);
    Out(lowBest, l);
    return rc;
}

int16_t PmlSetScChkBoxStat(PML_HANDLE h, int16_t n, int16_t stat, int16_t lowBest) {
    PML_H;
    // Here stat is a code to be kept as it is, so only lowBest is normalised.
    return f->SetScChkBoxStat(n, stat, lowBest != 0);
}

int16_t PmlGetScChkBoxStat(PML_HANDLE h, int16_t n, int16_t* stat, int16_t* lowBest) {
    PML_H;
    int16_t s = 0, l = 0;
    int16_t rc = f->GetScChkBoxStat(n, &s, &l);
    Out(stat, s);
    Out(lowBest, l);
    return rc;
}

PML_STR PmlGetStrForScType(int16_t type) {
    // Needs no handle, as the lookup is static. The caller receives a copy of its own and frees it
    // with PmlFreeStr.
    return PmlMakeByteBstr(CPmlFile::GetStrForScType(type));
}

int16_t PmlApplyScPattToAns(PML_HANDLE h, int16_t n, const char* answer, PML_STR* out,
                            int16_t insertLiterals) {
    PML_H;
    // The initialiser fills the whole array with zeros, so it is a valid empty string even if the
    // method writes nothing. The method is not told the size: 200 characters and the ending zero
    // are all that fits.
    char buf[201] = "";
    int16_t rc = f->ApplyScPattToAns(n, answer, buf, insertLiterals != 0);
    // On failure TextOut stores an empty string, so a partly filled buffer never reaches the
    // caller. A null out still gives the return code, which allows an answer to be tested without
    // taking the result.
    return out ? TextOut(out, rc, buf) : rc;
}

int16_t PmlApplyScFiltToAns(PML_HANDLE h, int16_t n, const char* answer, PML_STR* out) {
    PML_H;
    char buf[201] = "";
    int16_t rc = f->ApplyScFiltToAns(n, answer, buf);
    // Same handling as in PmlApplyScPattToAns: the buffer's text counts only with PML_OK.
    return out ? TextOut(out, rc, buf) : rc;
}

// ---------------------------------------------------------------- fields

int16_t PmlInsertField(PML_HANDLE h, int32_t scale, const char* reportLabel, int16_t k,
                       const char* uid) {
    PML_H;
    // The scale arrives in 32 bits, unlike the 16-bit scale numbers elsewhere, and is handed on
    // without narrowing, so a value such as 40000 reaches the method intact and does not wrap to a
    // negative number.
    return f->InsertField(scale, reportLabel, k, uid);
}

// The macros written for scales fit here because a field, too, is picked by one 16-bit number;
// their n is the field number k.
PML_SC_SETTEXT(PmlSetFldQuestionText, SetFldQuestionText)
PML_SC_TEXT(PmlGetFldReportLabel, GetFldReportLabel)
PML_SC_TEXT(PmlGetFldQuestionText, GetFldQuestionText)
PML_SC_TEXT(PmlGetFldUID, GetFldUID)
PML_SC_GET3(PmlGetFldAns, GetFldAns)

int16_t PmlSetFldAns(PML_HANDLE h, int16_t k, int16_t minAns, int16_t maxAns, int16_t multiLine) {
    PML_H;
    // The two answer limits pass unchecked, so their order and range are for the method to judge.
    return f->SetFldAns(k, minAns, maxAns, multiLine != 0);
}

int16_t PmlGetFldScale(PML_HANDLE h, int16_t k, int16_t* scale) {
    PML_H;
    if (!scale) return PML_BADARG;
    // The caller's pointer goes in directly, with no zeroed local between. On failure the variable
    // holds whatever the method left there, so it means something only with PML_OK.
    return f->GetFldScale(k, scale);
}

// ---------------------------------------------------------------- questionnaires and tiles

int16_t PmlEnumQstnrs(PML_HANDLE h, int16_t* q, int16_t* paper) {
    PML_H;
    // The questionnaire number is the cursor and therefore required, while the paper output may be
    // null.
    if (!q) return PML_BADARG;
    int16_t p = 0;
    int16_t rc = f->EnumQstnrs(q, &p);
    Out(paper, p);
    return rc;
}

PML_SC_TEXT(PmlGetQstName, GetQstName)
PML_SC_TEXT(PmlGetQstOther, GetQstOther)

int16_t PmlGetQstPaper(PML_HANDLE h, int16_t q, int16_t* width, int16_t* height, int16_t* pages,
                       int16_t* boxStyle) {
    PML_H;
    // The height is called ht because h is the handle.
    int16_t w = 0, ht = 0, p = 0, b = 0;
    int16_t rc = f->GetQstPaper(q, &w, &ht, &p, &b);
    Out(width, w);
    Out(height, ht);
    Out(pages, p);
    Out(boxStyle, b);
    return rc;
}

int16_t PmlIsQstnrsLocked(PML_HANDLE h) {
    // Any nonzero answer becomes 1. A null handle gives 0, so this entry cannot tell a missing
    // object from an unlocked one.
    return h && F(h)->IsQstnrsLocked() ? 1 : 0;
}

int16_t PmlEnumTiles(PML_HANDLE h, int16_t q, int16_t* t, int16_t* kind) {
    PML_H;
    // Here t is the cursor within questionnaire q, so it is required; q itself is passed by value
    // and must stay the same through the walk.
    if (!t) return PML_BADARG;
    int16_t k = 0;
    int16_t rc = f->EnumTiles(q, t, &k);
    Out(kind, k);
    return rc;
}

int16_t PmlGetTiCount(PML_HANDLE h, int16_t q, int16_t* count, int16_t* highest) {
    PML_H;
    int16_t c = 0, hi = 0;
    int16_t rc = f->GetTiCount(q, &c, &hi);
    Out(count, c);
    Out(highest, hi);
    return rc;
}

int16_t PmlGetTiPosition(PML_HANDLE h, int16_t q, int16_t t, int16_t* beside, int16_t* width) {
    PML_H;
    int16_t b = 0, w = 0;
    int16_t rc = f->GetTiPosition(q, t, &b, &w);
    Out(beside, b);
    Out(width, w);
    return rc;
}

int16_t PmlGetTiLayout(PML_HANDLE h, int16_t q, int16_t t, int16_t row, int16_t col,
                       int16_t* labelsAt, int16_t* entrySty, int16_t* scRight, int16_t* scale) {
    PML_H;
    // The scale gets the name sc because s already holds scRight. Keep the locals in the order of
    // the method's parameters, as all four have one type and a swap would go unnoticed.
    int16_t l = 0, e = 0, s = 0, sc = 0;
    int16_t rc = f->GetTiLayout(q, t, row, col, &l, &e, &s, &sc);
    Out(labelsAt, l);
    Out(entrySty, e);
    Out(scRight, s);
    Out(scale, sc);
    return rc;
}

int16_t PmlGetTiPage(PML_HANDLE h, int16_t q, int16_t t, int16_t* page) {
    PML_H;
    int16_t p = 0;
    int16_t rc = f->GetTiPage(q, t, &p);
    Out(page, p);
    return rc;
}

int16_t PmlGetTiInlineText(PML_HANDLE h, int16_t q, int16_t t, PML_STR* text) {
    PML_H;
    // The text is this entry's only result, so a missing variable is refused before the object is
    // asked.
    if (!text) return PML_BADARG;
    const char* x = nullptr;
    int16_t rc = f->GetTiInlineText(q, t, &x);
    return TextOut(text, rc, x);
}

int16_t PmlGetTiField(PML_HANDLE h, int16_t q, int16_t t, int16_t row, int16_t col, int16_t* k) {
    PML_H;
    int16_t v = 0;
    int16_t rc = f->GetTiField(q, t, row, col, &v);
    Out(k, v);
    return rc;
}

int16_t PmlGetTiEntry(PML_HANDLE h, int16_t q, int16_t t, int16_t row, int16_t col, int16_t entry,
                      int16_t* left, int16_t* top, int16_t* right, int16_t* bottom) {
    PML_H;
    int16_t l = 0, tp = 0, r = 0, b = 0;
    // The entry number is plain input here; in PmlEnumTiEntries the same number is a cursor passed
    // by address.
    int16_t rc = f->GetTiEntry(q, t, row, col, entry, &l, &tp, &r, &b);
    Out(left, l);
    Out(top, tp);
    Out(right, r);
    Out(bottom, b);
    return rc;
}

int16_t PmlEnumTiEntries(PML_HANDLE h, int16_t q, int16_t t, int16_t row, int16_t col,
                         int16_t* entry, int16_t* left, int16_t* top, int16_t* right,
                         int16_t* bottom) {
    PML_H;
    // Only the cursor is required. A caller that merely counts the entries can pass null for all
    // four edges.
    if (!entry) return PML_BADARG;
    int16_t l = 0, tp = 0, r = 0, b = 0;
    int16_t rc = f->EnumTiEntries(q, t, row, col, entry, &l, &tp, &r, &b);
    Out(left, l);
    Out(top, tp);
    Out(right, r);
    Out(bottom, b);
    return rc;
}

int16_t PmlGetGridProp(PML_HANDLE h, int16_t q, int16_t t, int16_t* rows, int16_t* cols,
                       int16_t* arrangement, PML_STR* name, PML_STR* uid) {
    PML_H;
    int16_t r = 0, c = 0, a = 0;
    const char* n = nullptr;
    const char* u = nullptr;
    int16_t rc = f->GetGridProp(q, t, &r, &c, &a, &n, &u);
    Out(rows, r);
    Out(cols, c);
    Out(arrangement, a);
    // Each text is optional by itself. When the call fails, those that were given are set to empty
    // strings, and the three numbers have already been stored by then.
    if (name) TextOut(name, rc, n);
    if (uid) TextOut(uid, rc, u);
    return rc;
}

int16_t PmlEnumGridRows(PML_HANDLE h, int16_t q, int16_t t, int16_t* row) {
    PML_H;
    // The row is read and written as the cursor, so it goes to the method directly and cannot be
    // null.
    if (!row) return PML_BADARG;
    return f->EnumGridRows(q, t, row);
}

int16_t PmlEnumGridCols(PML_HANDLE h, int16_t q, int16_t t, int16_t* col) {
    PML_H;
    // Same rule as for the rows, with the column as the cursor.
    if (!col) return PML_BADARG;
    return f->EnumGridCols(q, t, col);
}

PML_STR PmlGetStrForTiLabelsAt(int16_t value) {
    return PmlMakeByteBstr(CPmlFile::GetStrForTiLabelsAt(value));
}

PML_STR PmlGetStrForTiEntStyle(int16_t value) {
    return PmlMakeByteBstr(CPmlFile::GetStrForTiEntStyle(value));
}

// ---------------------------------------------------------------- records

int16_t PmlStartAppendRcd(PML_HANDLE h, const char* dateTime, const char* uid, const char* source,
                          int16_t docNo) {
    PML_H;
    // Begins the sequence of appending: the two value setters below then fill the record, and
    // PmlSaveAppendRcd ends it. None of them takes a record number, so two records cannot be built
    // side by side on one handle.
    return f->StartAppendRcd(dateTime, uid, source, docNo);
}

int16_t PmlSetFieldValueStr(PML_HANDLE h, int16_t k, int16_t other, int16_t box, const char* text) {
    PML_H;
    // Only other is a flag. The box is a number and keeps its value.
    return f->SetFieldValueStr(k, other != 0, box, text);
}

int16_t PmlSetFieldValueInt(PML_HANDLE h, int16_t k, int16_t box, int16_t value) {
    PML_H;
    return f->SetFieldValueInt(k, box, value);
}

int16_t PmlSaveAppendRcd(PML_HANDLE h) {
    PML_H;
    return f->SaveAppendRcd();
}

int16_t PmlGotoRecord(PML_HANDLE h, int32_t n) {
    PML_H;
    return f->GotoRecord(n);
}

int16_t PmlGetRecordCount(PML_HANDLE h, int32_t* count) {
    PML_H;
    int32_t c = 0;
    int16_t rc = f->GetRecordCount(&c);
    // Written out by hand because Out has overloads only for 16-bit and float destinations, and
    // the record count is 32-bit.
    if (count) *count = c;
    return rc;
}

int16_t PmlGetFieldValueStr(PML_HANDLE h, int16_t k, int16_t other, PML_STR* text, int16_t labels) {
    PML_H;
    if (!text) return PML_BADARG;
    const char* t = nullptr;
    // Reads from the record the object stands on, so PmlGotoRecord comes first. Both flags are
    // normalised before the call.
    int16_t rc = f->GetFieldValueStr(k, other != 0, &t, labels != 0);
    // The text is copied at once, so the caller's string stays valid when later calls move the
    // object to another record.
    return TextOut(text, rc, t);
}

int16_t PmlGetFieldValueInt(PML_HANDLE h, int16_t k, int16_t* value) {
    PML_H;
    if (!value) return PML_BADARG;
    // The caller's variable is handed over directly, so unlike the entries that use zeroed locals
    // this one does not set it to 0 on failure.
    return f->GetFieldValueInt(k, value);
}

int16_t PmlEnumMultiCbValues(PML_HANDLE h, int16_t k, int16_t* box) {
    PML_H;
    if (!box) return PML_BADARG;
    // The box is the cursor over the values of one field. Keep the same field and the same current
    // record until the walk ends.
    return f->EnumMultiCbValues(k, box);
}

} // extern "C"
