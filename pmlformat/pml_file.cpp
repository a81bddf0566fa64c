/*
 * Puts one tagged survey file behind a single object, with scales, fields and questionnaires as
 * lists in memory and data records passing through a reader or writer. New or Open fills the
 * lists, and SaveAs writes them in the same order. SaveAs with keepOpen leaves the writer open:
 * StartAppendRcd then begins a record in built_, the SetFieldValue calls change it and
 * SaveAppendRcd writes it. For reading, GotoRecord sets the current record text, which the value
 * getters search with PML_FindAnswerPos. Close ends reader and writer and destroys the lists.
 */
#include "pmlformat/pml_file.h"

#include "pmlformat/pml_codec.h"
#include "pmlformat/pml_patt.h"
#include "pmlformat/pml_uid.h"
#include "platform/base/timeutil.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

namespace {
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A whole number written with digits and blanks only.
bool IsPlainNumber(const char* t, long* v) {
    // Blanks are skipped wherever they stand, so "1 2" reads as 12. A text without digits, with a
    // sign or with a value above 100000 is no plain number; testing that limit after each digit
    // also keeps n from overflowing.
    bool digit = false;
    long n = 0;
    for (const char* p = t; *p; ++p) {
        if (*p >= '0' && *p <= '9') {
            digit = true;
            n = n * 10 + (*p - '0');
            if (n > 100000) return false;
        } else if (*p != ' ') {
            return false;
        }
    }
    *v = n;
    return digit;
}
} // namespace

// A writer still open is finished, not aborted, so records already appended are kept.
CPmlFile::~CPmlFile() {
    Close(0);
}

int16_t CreatePmlFileObject(CPmlFile** out) {
    if (!out) return PML_BADARG;
    *out = new (std::nothrow) CPmlFile;
    return *out ? PML_OK : PML_NOMEM;
}

// The result of Close is dropped and the object deleted in either case, so a caller who must know
// whether the last write succeeded calls Close first.
int16_t FreePmlFileObject(CPmlFile** pp) {
    if (!pp) return PML_BADARG;
    if (*pp) {
        (*pp)->Close(0);
        delete *pp;
        *pp = nullptr;
    }
    return PML_OK;
}

uint64_t CPmlFile::Now() const {
    return clock_ ? clock_() : pbase::NowFileTime();
}

int16_t CPmlFile::New(const char* creator, int standardScales) {
    // createdBy holds 200 characters and a terminator; the strcpy below relies on this check.
    if (!creator || !*creator || std::strlen(creator) > 200) return PML_BADARG;
    int16_t rc = PmlCreateScales(&scales_, 0);
    if (rc == PML_OK && standardScales) {
        // The scales get numbers 1 to 4 by position. Kind 0 leaves the first as Insert made it,
        // while the others get answer kinds 1 to 3.
        static const struct {
            const char* name;
            int kind;
        } standard[4] = {{"Unspecified Written", 0},
                         {"Short Countable Written -- Single answer", 1},
                         {"Short Countable Written -- Multiple answer", 2},
                         {"Non-repeating or Long Memo Written Answers", 3}};
        for (int i = 0; i < 4 && rc == PML_OK; ++i) {
            rc = scales_->Insert(standard[i].name, PML_SC_WRITTEN, i + 1);
            if (rc == PML_OK && standard[i].kind)
                rc = scales_->SetWrittenAns(i + 1, standard[i].kind, 0, nullptr, 0);
        }
    }
    if (rc == PML_OK) rc = PmlCreateFields(&fields_, 0);
    if (rc == PML_OK) rc = PmlCreateQstnrs(&qstnrs_, 0, 0);
    if (rc != PML_OK) {
        if (reader_) PML_EndReader(&reader_, 1);
        return rc;
    }
    // Mode 3 marks definitions made in memory rather than opened from a file, and defsOnly_ keeps
    // SaveAs from copying records.
    mode_ = 3;
    defsOnly_ = 1;
    std::memset(&hdr_, 0, sizeof hdr_);
    std::strcpy(hdr_.createdBy, creator);
    GetMorvellUID(hdr_.createdUid);
    return PML_OK;
}

// Mode 1 bars SaveAs from writing to the same name; mode 2 permits it. On failure the reader is
// ended and mode_ is left alone, but lists already read stay until Close.
int16_t CPmlFile::Open(const char* name, int mode, int definitionsOnly) {
    if (!name || !*name || (mode != 1 && mode != 2) || std::strlen(name) > 260) return PML_BADARG;
    if (reader_ || writer_) return PML_BADARG; // not closed
    int16_t rc = PML_StartReader(&reader_, name, 0);
    if (rc == PML_OK || rc == PML_WARN) {
        hdr_ = reader_->hdr;
        if (!pbase::GetWriteTime(name, lastWrite_)) lastWrite_ = 0;
        rc = PML_SkipToTag(reader_, PML_TAG_SCALES, 0);
        auto ok = [](int16_t r) { return r == PML_OK || r == PML_WARN; };
        // Fields look up their scales and questionnaires are given the fields, so the order of
        // these three reads cannot change. A warning lets the next step run; any other code skips
        // the rest.
        if (ok(rc)) rc = PmlReadScales(reader_, &scales_, 1);
        if (ok(rc)) rc = PmlReadFields(reader_, &fields_, scales_, 1);
        if (ok(rc)) rc = PmlReadQstnrs(reader_, &qstnrs_, fields_, 1);
        if (ok(rc)) {
            if (definitionsOnly) {
                rcdCount_ = 0;
                defsOnly_ = 1;
                rc = PML_OK;
            } else {
                // Sets up access by record number and the record count, on which GotoRecord and
                // the copy loop in SaveAs both depend.
                rc = PML_StartDataRandom(reader_, &rcdCount_);
                defsOnly_ = 0;
                if (rc == PML_WARN) rc = PML_OK;
            }
        }
        // A leftover warning has to become PML_OK here, or the test below would take it for a
        // failure and end the reader.
        if (rc == PML_WARN) rc = PML_OK;
    }
    if (rc != PML_OK) {
        if (reader_) PML_EndReader(&reader_, 1);
        return rc;
    }
    std::strcpy(fileName_, name);
    mode_ = mode;
    curRcd_ = 0;
    return PML_OK;
}

int16_t CPmlFile::Save(const char* user, int keepBackup, int oldGen, int keepOpen) {
    // SaveAs changes fileName_, so it gets a copy and not a pointer into the member. For a file
    // opened with mode 1 the names match and the call is refused.
    std::string name = fileName_;
    return SaveAs(name.c_str(), user, keepBackup, oldGen, keepOpen);
}

// After a complete save the reader is ended and name and mode are cleared, while the lists stay
// until Close. With keepOpen the writer, reader and mode are kept so that records can be appended.
// When a write step fails, the writer is aborted and the definitions remain in memory for another
// try.
int16_t CPmlFile::SaveAs(const char* name, const char* user, int keepBackup, int oldGen,
                         int keepOpen) {
    // A refused call also aborts a writer left open by an earlier SaveAs. A file opened with mode
    // 1 may be saved under another name only, compared without regard to case, and lastBy takes at
    // most 200 characters.
    if (!name || !*name || !user || !*user || mode_ < 1 || mode_ > 3 || std::strlen(user) > 200 ||
        (mode_ == 1 && strcasecmp(name, fileName_) == 0)) {
        PmlAbortWriteAppend(&writer_);
        return PML_BADARG;
    }
    std::strcpy(hdr_.lastBy, user);
    int16_t rc = PmlStartWrite(&writer_, name, &hdr_, keepBackup ? 0 : 1, oldGen, clock_, batch_);
    if (rc == PML_OK) {
        lastWrite_ = clock_ ? clock_() : PmlOutFileTime(writer_->file);
        rc = scales_->Write(writer_);
    }
    if (rc == PML_OK) rc = fields_->Write(writer_, scales_, qstnrs_);
    if (rc == PML_OK) rc = qstnrs_->Write(writer_, scales_, fields_);
    // Records go over as raw text, without being decoded, and each gets a CR LF behind it. For a
    // file with definitions only there is nothing to copy.
    if (rc == PML_OK && !defsOnly_ && reader_) {
        for (int32_t n = 1; n <= rcdCount_ && rc == PML_OK; ++n) {
            int32_t len = 0;
            const char* text = nullptr;
            rc = PML_GotoRecord(reader_, n, &len, &text, nullptr, 0);
            if (rc == PML_OK) rc = PML_WriteBuff(writer_->file, text, len);
            if (rc == PML_OK) rc = PML_WriteBuff(writer_->file, "\r\n", 2);
        }
        // The loop has moved the reader on, so record number 0 makes the next GotoRecord fetch its
        // text again instead of reusing the kept pointer.
        curRcd_ = 0;
    }
    if (rc != PML_OK) {
        PmlAbortWriteAppend(&writer_);
        return rc;
    }
    if (keepOpen) {
        if (name != fileName_) std::snprintf(fileName_, sizeof fileName_, "%s", name);
        return PML_OK;
    }
    rc = PmlFinishWriteAppend(&writer_);
    if (rc != PML_OK) return rc;
    if (reader_) PML_EndReader(&reader_, 1);
    fileName_[0] = 0;
    mode_ = 0;
    curRcd_ = 0;
    curText_ = nullptr;
    return PML_OK;
}

// abandon decides whether an open writer is aborted or finished and has no effect without one.
// When finishing fails, its code is returned at once and the lists are still in place.
int16_t CPmlFile::Close(int abandon) {
    if (mode_ != 0) {
        if (reader_) PML_EndReader(&reader_, 1);
        fileName_[0] = 0;
        mode_ = 0;
    }
    if (writer_) {
        // The time is taken before the writer is ended, because it comes from the writer's file.
        if (writer_->file) lastWrite_ = clock_ ? clock_() : PmlOutFileTime(writer_->file);
        if (abandon) {
            PmlAbortWriteAppend(&writer_);
        } else {
            int16_t rc = PmlFinishWriteAppend(&writer_);
            if (rc != PML_OK) return rc;
        }
    }
    if (reader_) PML_EndReader(&reader_, 1);
    curRcd_ = 0;
    curText_ = nullptr;
    curLen_ = 0;
    built_.clear();
    hasBuilt_ = false;
    rcdCount_ = 0;
    PmlDestroyQstnrs(&qstnrs_);
    PmlDestroyFields(&fields_);
    PmlDestroyScales(&scales_);
    return PML_OK;
}

int16_t CPmlFile::SetTemplateUid(const char* uid) {
    if (!uid || !*uid) return PML_BADARG;
    // Text beyond 13 characters is cut to fit the header field.
    std::snprintf(hdr_.templateUid, sizeof hdr_.templateUid, "%s", uid);
    return PML_OK;
}

int16_t CPmlFile::GetFileHdr(PML_FILEHDR* out) const {
    if (!out) return PML_BADARG;
    *out = hdr_;
    return PML_OK;
}

// The time is 0 when Open could not get one. After a write it is that of the output file, or the
// clock's value if one was given.
int16_t CPmlFile::GetFileTime(uint64_t* out) const {
    if (!out) return PML_BADARG;
    *out = lastWrite_;
    return PML_OK;
}

// ---------------------------------------------------------------- forwarders

#define PML_FWD(list, Method, Params, Args)                                                        \
    int16_t CPmlFile::Method Params {                                                              \
        if (!list) return PML_BADARG;                                                              \
        return list->Args;                                                                         \
    }

// Each forwarder returns PML_BADARG while its list does not exist and otherwise hands back the
// list's own result code. The argument list is pasted behind "list->", so its names must match the
// parameters declared beside it. For tiles the list expression is itself a lookup by q, which runs
// twice, once for the test and once for the call; q therefore does not appear among the forwarded
// arguments. FinishGrid alone adds something of its own, the field list.
PML_FWD(scales_, InsertScale, (const char* name, int type, int n), Insert(name, type, n))
PML_FWD(scales_, DeleteScale, (int n), Delete(n))
PML_FWD(scales_, GetScaleCount, (int16_t * c, int16_t* h), GetCount(c, h))
PML_FWD(scales_, EnumScales, (int16_t * n), EnumScales(n))
PML_FWD(scales_, GetScName, (int n, const char** t), GetName(n, t))
PML_FWD(scales_, GetScType, (int n, int16_t* t), GetType(n, t))
PML_FWD(scales_, GetScLabelNA, (int n, const char** t), GetLabelNA(n, t))
PML_FWD(scales_, SetScLabelNA, (int n, const char* t), SetLabelNA(n, t))
PML_FWD(scales_, SetScWrittenStat, (int n, int m), SetWrittenStat(n, m))
PML_FWD(scales_, SetScWrittenAns, (int n, int a, int f, const char* p, int w),
        SetWrittenAns(n, a, f, p, w))
PML_FWD(scales_, GetScWrittenAns, (int n, int16_t* a, int16_t* f, const char** p, int16_t* w),
        GetWrittenAns(n, a, f, p, w))
PML_FWD(scales_, SetScNumberFmt, (int n, const char* t), SetNumberFmt(n, t))
PML_FWD(scales_, GetScNumberFmt, (int n, const char** t), GetNumberFmt(n, t))
PML_FWD(scales_, SetScNumberPatt, (int n, const char* t), SetNumberPatt(n, t))
PML_FWD(scales_, GetScNumberPatt, (int n, const char** t), GetNumberPatt(n, t))
PML_FWD(scales_, SetScNumberMin, (int n, float v), SetNumberMin(n, v))
PML_FWD(scales_, GetScNumberMin, (int n, float* v), GetNumberMin(n, v))
PML_FWD(scales_, SetScNumberMax, (int n, float v), SetNumberMax(n, v))
PML_FWD(scales_, GetScNumberMax, (int n, float* v), GetNumberMax(n, v))
PML_FWD(scales_, SetScDateTimeRqd, (int n, int d, int a, int t), SetDateTimeRqd(n, d, a, t))
PML_FWD(scales_, GetScDateTimeRqd, (int n, int16_t* d, int16_t* a, int16_t* t),
        GetDateTimeRqd(n, d, a, t))
PML_FWD(scales_, SetScDateTimeFmt, (int n, const char* t), SetDateTimeFmt(n, t))
PML_FWD(scales_, GetScDateTimeFmt, (int n, const char** t), GetDateTimeFmt(n, t))
PML_FWD(scales_, SetScDateTimeMin, (int n, const char* t), SetDateTimeMin(n, t))
PML_FWD(scales_, GetScDateTimeMin, (int n, const char** t), GetDateTimeMin(n, t))
PML_FWD(scales_, SetScDateTimeMax, (int n, const char* t), SetDateTimeMax(n, t))
PML_FWD(scales_, GetScDateTimeMax, (int n, const char** t), GetDateTimeMax(n, t))
PML_FWD(scales_, SetScDateTimePatt, (int n, const char* t), SetDateTimePatt(n, t))
PML_FWD(scales_, GetScDateTimePatt, (int n, const char** t), GetDateTimePatt(n, t))
PML_FWD(scales_, SetScRatingRqd, (int n, int l, int h, int e), SetRatingRqd(n, l, h, e))
PML_FWD(scales_, GetScRatingRqd, (int n, int16_t* l, int16_t* h, int16_t* e),
        GetRatingRqd(n, l, h, e))
PML_FWD(scales_, SetScRatingLabel, (int n, int i, const char* t), SetRatingLabel(n, i, t))
PML_FWD(scales_, GetScRatingLabel, (int n, int i, const char** t), GetRatingLabel(n, i, t))
PML_FWD(scales_, SetScRatingStat, (int n, int l), SetRatingStat(n, l))
PML_FWD(scales_, GetScRatingStat, (int n, int16_t* l), GetRatingStat(n, l))
PML_FWD(scales_, SetScChkBoxRqd, (int n, int b, int o, int m, int e), SetChkBoxRqd(n, b, o, m, e))
PML_FWD(scales_, GetScChkBoxRqd, (int n, int16_t* b, int16_t* o, int16_t* m, int16_t* e),
        GetChkBoxRqd(n, b, o, m, e))
PML_FWD(scales_, SetScBoxLabelRqd, (int n, int b, const char* t, int l), SetBoxLabelRqd(n, b, t, l))
PML_FWD(scales_, GetScBoxLabelRqd, (int n, int b, const char** t, int16_t* l),
        GetBoxLabelRqd(n, b, t, l))
PML_FWD(scales_, SetScChkBoxStat, (int n, int s, int l), SetChkBoxStat(n, s, l))
PML_FWD(scales_, GetScChkBoxStat, (int n, int16_t* s, int16_t* l), GetChkBoxStat(n, s, l))
PML_FWD(scales_, SetScBoxLegend, (int n, int b, const char* t), SetBoxLegend(n, b, t))
PML_FWD(scales_, GetScBoxLegend, (int n, int b, const char** t), GetBoxLegend(n, b, t))
PML_FWD(scales_, SetScBoxValue, (int n, int b, float v), SetBoxValue(n, b, v))
PML_FWD(scales_, GetScBoxValue, (int n, int b, float* v), GetBoxValue(n, b, v))
PML_FWD(scales_, SetScRankedRqd, (int n, int i, int e), SetRankedRqd(n, i, e))
PML_FWD(scales_, GetScRankedRqd, (int n, int16_t* i, int16_t* e), GetRankedRqd(n, i, e))
PML_FWD(scales_, SetScRankLabelRqd, (int n, int i, const char* t), SetRankLabelRqd(n, i, t))
PML_FWD(scales_, GetScRankLabelRqd, (int n, int i, const char** t), GetRankLabelRqd(n, i, t))
PML_FWD(scales_, SetScRankedAns, (int n, int t, int s, int a), SetRankedAns(n, t, s, a))
PML_FWD(scales_, GetScRankedAns, (int n, int16_t* t, int16_t* s, int16_t* a),
        GetRankedAns(n, t, s, a))
PML_FWD(scales_, SetScRankLegend, (int n, int i, const char* t), SetRankLegend(n, i, t))
PML_FWD(scales_, GetScRankLegend, (int n, int i, const char** t), GetRankLegend(n, i, t))
PML_FWD(scales_, SetScRankValue, (int n, int i, float v), SetRankValue(n, i, v))
PML_FWD(scales_, GetScRankValue, (int n, int i, float* v), GetRankValue(n, i, v))

PML_FWD(fields_, InsertField, (int s, const char* l, int k, const char* u), Insert(s, l, k, u))
PML_FWD(fields_, DeleteField, (int k), Delete(k))
PML_FWD(fields_, GetFldCount, (int16_t * c, int16_t* h), GetCount(c, h))
PML_FWD(fields_, EnumFields, (int16_t * k), EnumFields(k))
PML_FWD(fields_, SetFldQuestionText, (int k, const char* t), SetQuestionText(k, t))
PML_FWD(fields_, GetFldQuestionText, (int k, const char** t), GetQuestionText(k, t))
PML_FWD(fields_, SetFldAns, (int k, int a, int b, int m), SetAns(k, a, b, m))
PML_FWD(fields_, GetFldAns, (int k, int16_t* a, int16_t* b, int16_t* m), GetAns(k, a, b, m))
PML_FWD(fields_, GetFldScale, (int k, int16_t* s), GetScale(k, s))
PML_FWD(fields_, GetFldReportLabel, (int k, const char** t), GetReportLabel(k, t))
PML_FWD(fields_, GetFldUID, (int k, const char** t), GetUID(k, t))

PML_FWD(qstnrs_, InsertQstnr, (const char* name, int e, int q), Insert(name, e, q))
PML_FWD(qstnrs_, DeleteQstnr, (int q), Delete(q))
PML_FWD(qstnrs_, EnumQstnrs, (int16_t * q, int16_t* p), EnumQstnrs(q, p))
PML_FWD(qstnrs_, GetQstCount, (int16_t * c, int16_t* h), GetCount(c, h))
PML_FWD(qstnrs_, SetQstOther, (int q, const char* t), SetOther(q, t))
PML_FWD(qstnrs_, GetQstName, (int q, const char** t), GetName(q, t))
PML_FWD(qstnrs_, GetQstOther, (int q, const char** t), GetOther(q, t))
PML_FWD(qstnrs_, SetQstPaper, (int q, int w, int h, int p, int b), SetPaper(q, w, h, p, b))
PML_FWD(qstnrs_, GetQstPaper, (int q, int16_t* w, int16_t* h, int16_t* p, int16_t* b),
        GetPaper(q, w, h, p, b))

#define PML_TILES(q) (qstnrs_ ? qstnrs_->Tiles(q) : nullptr)
PML_FWD(PML_TILES(q), InsertTileText, (int q, const char* text, int page, int t),
        InsertText(text, page, t))
PML_FWD(PML_TILES(q), InsertTileField, (int q, int k, int page, int t), InsertField(k, page, t))
PML_FWD(PML_TILES(q), InsertTileGrid,
        (int q, int r, int c, int a, const char* n, const char* u, int p, int t),
        InsertGrid(r, c, a, n, u, p, t))
PML_FWD(PML_TILES(q), DeleteTile, (int q, int t), Delete(t))
PML_FWD(PML_TILES(q), EnumTiles, (int q, int16_t* t, int16_t* k), EnumTiles(t, k))
PML_FWD(PML_TILES(q), GetTiCount, (int q, int16_t* c, int16_t* h), GetCount(c, h))
PML_FWD(PML_TILES(q), SetTiPosition, (int q, int t, int b, int w), SetPosition(t, b, w))
PML_FWD(PML_TILES(q), GetTiPosition, (int q, int t, int16_t* b, int16_t* w), GetPosition(t, b, w))
PML_FWD(PML_TILES(q), GetTiPage, (int q, int t, int16_t* p), GetPage(t, p))
PML_FWD(PML_TILES(q), SetTiField, (int q, int t, int r, int c, int k), SetField(t, r, c, k))
PML_FWD(PML_TILES(q), GetTiField, (int q, int t, int r, int c, int16_t* k), GetField(t, r, c, k))
PML_FWD(PML_TILES(q), SetTiLayout, (int q, int t, int c, int l, int e, int s),
        SetLayout(t, c, l, e, s))
PML_FWD(PML_TILES(q), GetTiLayout,
        (int q, int t, int r, int c, int16_t* l, int16_t* e, int16_t* s, int16_t* sc),
        GetLayout(t, r, c, l, e, s, sc))
PML_FWD(PML_TILES(q), SetTiEntry, (int q, int t, int r, int c, int e, int a, int b, int d, int f),
        SetEntry(t, r, c, e, a, b, d, f))
PML_FWD(PML_TILES(q), GetTiEntry,
        (int q, int t, int r, int c, int e, int16_t* a, int16_t* b, int16_t* d, int16_t* f),
        GetEntry(t, r, c, e, a, b, d, f))
PML_FWD(PML_TILES(q), EnumTiEntries,
        (int q, int t, int r, int c, int16_t* e, int16_t* a, int16_t* b, int16_t* d, int16_t* f),
        EnumEntries(t, r, c, e, a, b, d, f))
PML_FWD(PML_TILES(q), GetTiInlineText, (int q, int t, const char** x), GetInlineText(t, x))
PML_FWD(PML_TILES(q), GetGridProp,
        (int q, int t, int16_t* r, int16_t* c, int16_t* a, const char** n, const char** u),
        GetGridProp(t, r, c, a, n, u))
PML_FWD(PML_TILES(q), EnumGridRows, (int q, int t, int16_t* r), EnumGridRows(t, r))
PML_FWD(PML_TILES(q), EnumGridCols, (int q, int t, int16_t* c), EnumGridCols(t, c))
PML_FWD(PML_TILES(q), FinishGrid, (int q, int t), FinishGrid(t, fields_))
PML_FWD(PML_TILES(q), SetGridScLabelSuffix,
        (int q, int t, int r, int c, const char* l, const char* s),
        SetGridScLabelSuffix(t, r, c, l, s))
PML_FWD(PML_TILES(q), GetGridScLabelSuffix,
        (int q, int t, int r, int c, const char** l, const char** s),
        GetGridScLabelSuffix(t, r, c, l, s))
PML_FWD(PML_TILES(q), SetGridFldLabelPrefix,
        (int q, int t, int r, int c, const char* l, const char* p),
        SetGridFldLabelPrefix(t, r, c, l, p))
PML_FWD(PML_TILES(q), GetGridFldLabelPrefix,
        (int q, int t, int r, int c, const char** l, const char** p),
        GetGridFldLabelPrefix(t, r, c, l, p))

int16_t CPmlFile::ApplyScPattToAns(int n, const char* answer, char* out, int insertLiterals) {
    // Without scales the call succeeds and leaves out untouched, whereas the forwarders above
    // return PML_BADARG in that state.
    if (!scales_) return PML_OK;
    int16_t type = 0;
    int16_t rc = scales_->GetType(n, &type);
    if (rc != PML_OK) return rc;
    const char* patt = nullptr;
    // Three kinds of scale carry a pattern, each behind its own getter. The null arguments ask
    // GetWrittenAns for the pattern alone; any other kind is a bad argument.
    if (type == PML_SC_WRITTEN)
        rc = scales_->GetWrittenAns(n, nullptr, nullptr, &patt, nullptr);
    else if (type == PML_SC_DATETIME)
        rc = scales_->GetDateTimePatt(n, &patt);
    else if (type == PML_SC_NUMBER)
        rc = scales_->GetNumberPatt(n, &patt);
    else
        return PML_BADARG;
    if (rc != PML_OK) return rc;
    // Zero and negative results both count as success here, and a positive one becomes PML_FAIL.
    // The filter function below is judged differently: anything but 0 fails.
    return ::ApplyPattToAns(patt, answer, out, insertLiterals) <= 0 ? PML_OK : PML_FAIL;
}

int16_t CPmlFile::ApplyScFiltToAns(int n, const char* answer, char* out) {
    if (!scales_) return PML_OK;
    int16_t filter = 0;
    int16_t rc = scales_->GetWrittenAns(n, nullptr, &filter, nullptr, nullptr);
    if (rc != PML_OK) return rc;
    return ::ApplyFilterToAns(filter, answer, out) == 0 ? PML_OK : PML_FAIL;
}

// ---------------------------------------------------------------- records

int16_t PML_FindAnswerPos(const char* record, int32_t* pos, int32_t length,
                          const PML_FIELDCODE* asked, PML_FIELDCODE* found, int32_t* codeLength) {
    // Searches from *pos for the next pair that matches asked, or for any pair when asked is null,
    // and moves *pos to its value. In "&FDT=x&F0012=5" field 12 is found at index 6; *pos becomes
    // 13 and codeLength 7, so *pos minus codeLength leads back to the "&". When nothing is found,
    // *pos keeps its value.
    if (codeLength) *codeLength = 0;
    // A position equal to length is refused, which also ends a caller's loop that has used up the
    // last value.
    if (!record || !pos || *pos < 0 || *pos > length - 1) return PML_BADARG;
    // Stopping one byte short leaves room to look at the byte after "&".
    for (int32_t p = *pos; p < length - 1; ++p) {
        if (record[p] != '&') continue;
        // Any other byte after "&" ends the search, while a code that starts with "F" but does not
        // decode is passed over.
        if (record[p + 1] != 'F') return PML_FAIL;
        PML_FIELDCODE fc;
        int len = 0;
        if (PML_DecodeFieldN(record + p + 1, length - p - 1, &fc, &len) != PML_OK) continue;
        // Box 0 in asked matches whatever box the pair has, which lets callers walk through the
        // boxes of one field. Field code and Other mark must agree exactly.
        bool match = !asked || (fc.code == asked->code && fc.other == asked->other &&
                                (asked->box == 0 || asked->box == fc.box));
        if (!match) continue;
        int32_t after = p + 1 + len;
        if (after < length && record[after] == '=') ++after;
        *pos = after;
        if (found) *found = fc;
        if (codeLength) *codeLength = after - p;
        return PML_OK;
    }
    return PML_FAIL;
}

int16_t CPmlFile::StartAppendRcd(const char* dateTime, const char* uid, const char* source,
                                 int docNo) {
    // The writer is there only after SaveAs with keepOpen.
    if (!writer_ || !writer_->file) return PML_BADARG;
    const bool old = writer_->oldGen != 0;
    if (!old && uid && *uid && !TestMorvellUID(uid, 1)) return PML_BADARG;
    char date[32];
    if (!dateTime || !*dateTime) {
        pbase::LocalTime lt;
        if (!pbase::FileTimeToLocal(Now(), lt)) lt = pbase::LocalNow();
        // (month + 11) % 12 turns month 1 into index 0 and month 12 into index 11. 5 March 2024,
        // 9:07 gives "Mar 5, 24 09:07".
        std::snprintf(date, sizeof date, "%s %d, %02d %02d:%02d", kMonths[(lt.month + 11) % 12],
                      lt.day, lt.year >= 2000 ? lt.year - 2000 : lt.year - 1900, lt.hour,
                      lt.minute);
        dateTime = date;
    }
    static thread_local char enc[1001];
    std::string head = "&FDT=";
    // A size of 996 allows 995 characters, which with the five of "&FDT=" make 1000, the limit
    // tested for the whole head below.
    if (_PML_AnsiToData(dateTime, enc, 996) != PML_OK) return PML_FAIL;
    head += enc;
    // Old files carry no FID, so a uid passed for one is ignored. In the current generation a
    // record without a given uid gets a new one.
    if (!old) {
        char id[14];
        if (uid && *uid) {
            std::memcpy(id, uid, 13);
            id[13] = 0;
        } else {
            GetMorvellUID(id);
        }
        head += "&FID=";
        head += id;
    }
    ++curRcd_;
    if (docNo > 0) head += "&FDOC=" + std::to_string(docNo);
    if (source && *source) {
        if (_PML_AnsiToData(source, enc, sizeof enc) != PML_OK) return PML_FAIL;
        head += "&FSRC=";
        head += enc;
    }
    if (head.size() > 1000) return PML_FAIL;
    // built_ is replaced only now that every check has passed, so a failure above leaves the text
    // of the previous record in place.
    built_ = head;
    hasBuilt_ = true;
    scanPos_ = 0;
    return PML_OK;
}

// Both SetFieldValue calls end here. The record keeps one pair per code: an existing pair is
// replaced where it stands and a new one is added at the end. The text is encoded first, so a
// value too long for enc fails before built_ is touched.
int16_t CPmlFile::StoreValue(const PML_FIELDCODE& fc, const char* text) {
    if (!writer_ || !hasBuilt_ || !text) return PML_BADARG;
    if (fc.code == PML_FC_FID && (writer_->oldGen || !TestMorvellUID(text, 1))) return PML_BADARG;
    static thread_local char enc[30001];
    if (_PML_AnsiToData(text, enc, sizeof enc) != PML_OK) return PML_FAIL;
    char code[16];
    int16_t rc = PML_EncodeField(&fc, code, 1);
    if (rc != PML_OK) return rc;
    int32_t pos = 0, codeLen = 0;
    PML_FIELDCODE found;
    if (PML_FindAnswerPos(built_.c_str(), &pos, int32_t(built_.size()), &fc, &found, &codeLen) !=
        PML_OK) {
        // An empty value adds no pair, but in the other branch it does empty one that already
        // exists.
        if (enc[0]) built_ += std::string(code) + enc;
    } else {
        // Cuts out code and value together. With "&FDT=x&F0012=5&F0013=7" and field 12 set to
        // "42", pos is 13 and codeLen 7, so start is 6; the next "&" gives end 14, and those eight
        // bytes become "&F0012=42".
        size_t start = size_t(pos - codeLen);
        size_t end = built_.find_first_of("&\r", size_t(pos));
        if (end == std::string::npos) end = built_.size();
        built_.replace(start, end - start, std::string(code) + enc);
    }
    scanPos_ = 0;
    return PML_OK;
}

// Goes from field number to scale in two lookups. PML_BADARG covers missing lists, an undefined
// field and a scale number with no scale behind it; the scale itself still belongs to scales_.
int16_t CPmlFile::ScaleOf(int k, const PML_SCALE** scale) {
    if (!fields_ || !scales_) return PML_BADARG;
    int16_t sc = 0;
    int16_t rc = fields_->GetScale(k, &sc);
    if (rc != PML_OK) return rc;
    *scale = scales_->Find(sc);
    return *scale ? PML_OK : PML_BADARG;
}

int16_t CPmlFile::SetFieldValueStr(int k, int other, int box, const char* text) {
    // Empty text succeeds and stores nothing, even with no record begun, so a value set earlier
    // cannot be cleared this way.
    if (!text || !*text) return PML_OK;
    if (!writer_ || !hasBuilt_) return PML_BADARG;
    const PML_SCALE* s = nullptr;
    int16_t rc = ScaleOf(k, &s);
    if (rc != PML_OK) return rc;
    const bool old = writer_->oldGen != 0;
    PML_FIELDCODE fc = {int16_t(k), int16_t(other ? 1 : 0), int16_t(box)};
    bool boxed = s->kind == PML_SC_CHECKBOX || s->kind == PML_SC_RANKED;
    if (other || !boxed) {
        if (!other && s->kind == PML_SC_RATINGS) {
            for (const char* p = text; *p; ++p)
                if (!(*p >= '0' && *p <= '9') && *p != ' ' && *p != '+' && *p != '-')
                    return PML_FAIL;
            long v = std::strtol(text, nullptr, 10);
            // 253 stands for explicit NA where the scale offers it and is tested before the range;
            // old files get 999 in its place.
            if (v == 253 && s->explicitNA) return StoreValue(fc, old ? "999" : text);
            if (v < s->low || v > s->high) return PML_FAIL;
            // Storing the parsed number and not the text brings it to one form: " 07" is stored as
            // "7".
            return StoreValue(fc, std::to_string(v).c_str());
        }
        return StoreValue(fc, text);
    }
    long v = 0;
    int number = 0;
    // Digits are taken as a box number before labels are looked at, so a label such as "3" cannot
    // be reached by its text.
    if (IsPlainNumber(text, &v)) {
        if (v == 253) {
            if (!s->explicitNA) return PML_FAIL;
            number = old ? 999 : 253;
        } else if (v == 254 && s->kind == PML_SC_CHECKBOX) {
            if (!s->otherBox) return PML_FAIL;
            // Old files number the Other box after the last real one: with 5 boxes, 254 is stored
            // as 6.
            number = old ? s->boxes + 1 : 254;
        } else if (v >= 1 && v <= s->boxes) {
            // A box that is only a label cannot be chosen. The bits count from 0, the boxes from
            // 1.
            if (s->kind == PML_SC_CHECKBOX && s->labelOnly && s->labelOnly->IsBitOn(int(v) - 1))
                return PML_FAIL;
            number = int(v);
        } else {
            return PML_FAIL;
        }
    } else if (s->kind == PML_SC_CHECKBOX && s->otherBox && strcasecmp(text, "Other") == 0) {
        number = old ? s->boxes + 1 : 254;
    } else {
        for (int i = 1; i <= s->boxes && !number; ++i) {
            // Case does not matter, and the first matching label wins because a number other than
            // 0 ends the loop.
            if (s->hasLabels && strcasecmp(s->labels[size_t(i) - 1].c_str(), text) == 0) {
                if (s->kind == PML_SC_CHECKBOX && s->labelOnly && s->labelOnly->IsBitOn(i - 1))
                    return PML_FAIL;
                number = i;
            }
        }
    }
    if (number == 0) return PML_FAIL;
    // A multiple-answer checkbox keeps one pair per chosen box, with the box in the code and "1"
    // as the value: box 3 of field 12 becomes "&F0012M003=1". Otherwise the box number itself is
    // the value.
    if (s->kind == PML_SC_CHECKBOX && s->multi) {
        fc.box = int16_t(number);
        return StoreValue(fc, "1");
    }
    return StoreValue(fc, std::to_string(number).c_str());
}

int16_t CPmlFile::SetFieldValueInt(int k, int box, int value) {
    PML_FIELDCODE fc = {int16_t(k), 0, int16_t(box)};
    // 999 is stored before the scale is looked up, whatever kind of field it is.
    if (value == 999) return StoreValue(fc, "999");
    const PML_SCALE* s = nullptr;
    int16_t rc = ScaleOf(k, &s);
    if (rc != PML_OK) return rc;
    const bool old = writer_ && writer_->oldGen;
    if (s->kind == PML_SC_CHECKBOX) {
        if (value == 254 && !s->otherBox) return PML_FAIL;
        if (value == 253 && !s->explicitNA) return PML_FAIL;
        // With multiple answers box names the choice and value is only a flag, so 5 is stored as
        // "1". A stored "0" marks the box as not chosen, since the getters that list boxes want a
        // value above 0.
        if (s->multi) {
            if (old && box == 254) fc.box = int16_t(s->boxes + 1);
            value = value ? 1 : 0;
        } else {
            if (old && value == 254) return StoreValue(fc, std::to_string(s->boxes + 1).c_str());
            if (old && value == 253) return StoreValue(fc, "999");
            if (!((value >= 1 && value <= s->boxes) || value == 253 || value == 254))
                return PML_FAIL;
        }
    } else if (s->kind == PML_SC_RATINGS || s->kind == PML_SC_RANKED) {
        // Explicit NA lets 253 past the range test, which is low to high for ratings and 1 to the
        // number of boxes for ranked scales. Kinds not named in these branches are stored without
        // a range.
        bool na = value == 253 && s->explicitNA;
        int lo = s->kind == PML_SC_RATINGS ? s->low : 1;
        int hi = s->kind == PML_SC_RATINGS ? s->high : s->boxes;
        if (!na && (value < lo || value > hi)) return PML_FAIL;
        if (na && old) value = 999;
    }
    return StoreValue(fc, std::to_string(value).c_str());
}

// built_ stays filled after the write, so a second call writes the same record again;
// StartAppendRcd begins the next one.
int16_t CPmlFile::SaveAppendRcd() {
    if (!writer_ || !writer_->file || !hasBuilt_) return PML_BADARG;
    int16_t rc = PML_WriteBuff(writer_->file, built_.data(), int32_t(built_.size()));
    if (rc == PML_OK) rc = PML_WriteBuff(writer_->file, "\r\n", 2);
    return rc;
}

// Gives the count found by Open; records appended through the writer do not change it.
int16_t CPmlFile::GetRecordCount(int32_t* count) const {
    if (!count) return PML_BADARG;
    *count = rcdCount_;
    return PML_OK;
}

int16_t CPmlFile::GotoRecord(int32_t n) {
    if (n < 1 || n > rcdCount_ || !reader_) return PML_BADARG;
    // For the record that is already current nothing is fetched and scanPos_ stays, so a running
    // box enumeration can go on.
    if (n == curRcd_ && curText_) return PML_OK;
    int16_t rc = PML_GotoRecord(reader_, n, &curLen_, &curText_, nullptr, 0);
    if (rc != PML_OK) {
        // Without a current text the value getters return PML_BADARG until another GotoRecord
        // succeeds.
        curRcd_ = 0;
        curText_ = nullptr;
        return rc;
    }
    curRcd_ = n;
    scanPos_ = 0;
    return PML_OK;
}

// An absent pair gives an empty text and PML_OK, so callers test the text as well as the code.
// curText_ must be set. scanPos_ moves behind the value, which also shifts an EnumMultiCbValues
// run in progress.
int16_t CPmlFile::RawValue(const PML_FIELDCODE& fc, char* out, int count) {
    int32_t pos = 0;
    out[0] = 0;
    if (PML_FindAnswerPos(curText_, &pos, curLen_, &fc, nullptr, nullptr) != PML_OK) return PML_OK;
    int used = 0;
    int16_t rc = _PML_DataToAnsi(curText_ + pos, curLen_ - pos, out, count, &used);
    scanPos_ = pos + used;
    return rc;
}

// The text is handed out in answer_, so it lasts until the next call. A missing or empty answer
// gives PML_FAIL.
int16_t CPmlFile::GetFieldValueStr(int k, int other, const char** text, int labels) {
    if (!curText_ || !text) return PML_BADARG;
    *text = answer_;
    answer_[0] = 0;
    PML_FIELDCODE fc = {int16_t(k), int16_t(other ? 1 : 0), 0};
    int16_t rc;
    // Numbers below 1 are the header codes such as PML_FC_FDT; they have no field or scale to look
    // up.
    if (k < 1) {
        rc = RawValue(fc, answer_, 10000);
        return rc == PML_OK && !answer_[0] ? PML_FAIL : rc;
    }
    const PML_SCALE* s = nullptr;
    rc = ScaleOf(k, &s);
    if (rc != PML_OK) return rc;
    if (other && (s->kind != PML_SC_CHECKBOX || !s->otherBox)) return PML_FAIL;
    // Numbers without a label come back as digits.
    auto labelOf = [&](long v) -> std::string {
        if (v == 253) return "ExplicitNA";
        if (v == 254 && s->kind == PML_SC_CHECKBOX) return "Other";
        if (v >= 1 && v <= s->boxes && s->hasLabels) return s->labels[size_t(v) - 1];
        return std::to_string(v);
    };
    // Gathers the chosen boxes in the order of the record: "&F0012M001=1&F0012M003=1" gives "1;3",
    // or the two labels joined by ";" when labels is set. Box 0 in fc makes the search accept each
    // box of the field.
    if (s->kind == PML_SC_CHECKBOX && !other && s->multi) {
        std::string joined;
        int32_t pos = 0;
        PML_FIELDCODE found;
        while (PML_FindAnswerPos(curText_, &pos, curLen_, &fc, &found, nullptr) == PML_OK) {
            char v[101];
            int used = 0;
            _PML_DataToAnsi(curText_ + pos, curLen_ - pos, v, 100, &used);
            pos += used;
            // Pairs without a box number, or with a value of 0 or less, are not chosen boxes.
            if (found.box <= 0 || std::atol(v) <= 0) continue;
            if (!joined.empty()) joined += ";";
            joined += labels ? labelOf(found.box) : std::to_string(found.box);
            if (pos >= curLen_) break;
        }
        std::snprintf(answer_, sizeof answer_, "%s", joined.c_str());
        return answer_[0] ? PML_OK : PML_FAIL;
    }
    rc = RawValue(fc, answer_, 10000);
    if (rc != PML_OK) return rc;
    if (!answer_[0]) return PML_FAIL;
    if (labels && !other &&
        (s->kind == PML_SC_CHECKBOX || s->kind == PML_SC_RANKED || s->kind == PML_SC_RATINGS)) {
        long v = std::atol(answer_);
        // A rating stays a number even when labels are asked for, with 253 as the one exception;
        // checkbox and ranked answers go through labelOf.
        std::string l =
            s->kind == PML_SC_RATINGS ? (v == 253 ? "ExplicitNA" : answer_) : labelOf(v);
        std::snprintf(answer_, sizeof answer_, "%s", l.c_str());
    }
    return PML_OK;
}

// Reads the first matching pair and converts its leading digits, so text without a number gives 0.
// For a multiple-answer field this is the flag of the first stored box, not a box number. A value
// over 100 characters still sets *value but returns the decoder's -2.
int16_t CPmlFile::GetFieldValueInt(int k, int16_t* value) {
    if (!curText_ || !value) return PML_BADARG;
    *value = 0;
    PML_FIELDCODE fc = {int16_t(k), 0, 0};
    int32_t pos = 0;
    if (PML_FindAnswerPos(curText_, &pos, curLen_, &fc, nullptr, nullptr) != PML_OK)
        return PML_FAIL;
    char v[101];
    int used = 0;
    int16_t rc = _PML_DataToAnsi(curText_ + pos, curLen_ - pos, v, 100, &used);
    *value = int16_t(std::atol(v));
    return rc;
}

// A *box of 0 or less starts from the front; otherwise the search goes on from scanPos_, whatever
// number *box holds. With boxes 1 and 3 chosen, the calls give 1, then 3, then PML_END. Between
// them nothing else may move scanPos_, such as GetFieldValueStr on a single-value field.
int16_t CPmlFile::EnumMultiCbValues(int k, int16_t* box) {
    if (!curText_ || !box) return PML_BADARG;
    bool restart = *box <= 0;
    int32_t pos = restart ? 0 : scanPos_;
    PML_FIELDCODE fc = {int16_t(k), 0, 0}, found;
    while (pos < curLen_ &&
           PML_FindAnswerPos(curText_, &pos, curLen_, &fc, &found, nullptr) == PML_OK) {
        char v[101];
        int used = 0;
        _PML_DataToAnsi(curText_ + pos, curLen_ - pos, v, 100, &used);
        pos += used;
        scanPos_ = pos;
        // A pair without a box is not a chosen box: handing out box 0 would
        // make a caller that goes on from it start over for ever.
        if (found.box > 0 && std::atol(v) > 0) {
            *box = found.box;
            return PML_OK;
        }
    }
    // Parking the position at the end makes further calls without a restart return PML_END again.
    // PML_FAIL is kept for a fresh start that finds no chosen box.
    scanPos_ = curLen_;
    return restart ? PML_FAIL : PML_END;
}

// PML_OK means yes and PML_FAIL means no; PML_BADARG says that the field or its scale could not be
// found.
int16_t CPmlFile::FldHasOther(int k) {
    const PML_SCALE* s = nullptr;
    int16_t rc = ScaleOf(k, &s);
    if (rc != PML_OK) return rc;
    return s->kind == PML_SC_CHECKBOX && s->otherBox ? PML_OK : PML_FAIL;
}
