// The current form of an open survey data file: loading, editing, testing
// for changes and appending it as a record; the preload and last forms.
#include <algorithm>
#include <cstring>
#include <string>

#include "answers/ans_access.h"
#include "answers/ans_db.h"
#include "answers/sdf.h"
#include "platform/base/bytesum.h"
#include "platform/base/codec.h"
#include "platform/base/files.h"
#include "platform/base/timeutil.h"
#include "pmlformat/pml_uid.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/projchange.h"
#include "project/projfile.h"
#include "project/project.h"
#include "project/projutil.h"
#include "questionnaire/calendar.h"
#include "questionnaire/numfmt.h"
#include "questionnaire/qst_clean.h"
#include "questionnaire/qst_pwd.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_parse.h"
#include "tiles/tile_refs.h"

using namespace projutil;

namespace {

// Loads one form at a time into memory, lets it be edited there and appends it to the file as a
// new record. A load fills the stored form from a record, the project's database or the preload
// template; except in open type 5 the edit form starts as its copy. Edits touch only the edit
// form, so comparing the two shows whether anything changed. The form number in f->head links a
// load to the write that follows, and 0 there means that no form is loaded. A new form needs the
// preload template in memory, which Ans_SdfLoadPreloadAndLast sets up together with the last form.
constexpr uint16_t kSrcFreeTexts = 0x650B;
constexpr uint16_t kSrcLoad = 0x650C;
constexpr uint16_t kSrcWrite = 0x650D;
constexpr uint16_t kSrcSetText = 0x650E;
constexpr uint16_t kSrcChanged = 0x650F;
constexpr uint16_t kSrcClear = 0x6512;
constexpr uint16_t kSrcPreloadLast = 0x6513;
constexpr uint16_t kSrcCopyLast = 0x6514;
constexpr uint16_t kSrcStatus = 0x6518;

constexpr uint32_t kMagic = 0x12345678;
// Bit 14 of the flag word; Ans_SdfWriteForm clears it before encoding, so no record it writes
// carries the bit.
constexpr uint32_t kWorkingMark = 1u << 14;
// The fields of the form header: flag word, originator, date, unique ID.
constexpr int kHeaderFields = 4;

// The project's own utility object comes first; the registered one stands in while the project has
// none, so errors can still be reported then.
MORVELL_UTIL* U() {
    MORVELL_UTIL* u = Proj_Get()->util;
    return u ? u : MORVELL_UTIL::Registered();
}

DOC_LIST* Docs() {
    return static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
}

// A missing document or one without a body asks nothing, so NewForm leaves all its questions empty
// instead of failing here.
bool Asks(DOCUMENT* doc, int q) {
    return doc && doc->body && Tile_FindItemUser(doc->body, 4, q, 0) > 0;
}

int Fields(const SURVEY_DATA_FILE* f) {
    return int(f->fldOffset.size());
}

const SCALE_RCD* ScaleOf(SURVEY_DATA_FILE* f, int i) {
    return Ans_SdfGetSlotScale(f, f->fldSlot[size_t(i)]);
}

// Growing keeps what the form already holds and adds zero bytes and empty texts. Call it before
// any access by field offset, since a form that was never filled has no bytes at all.
void Size(SURVEY_DATA_FILE* f, SDF_FORM& form) {
    form.fixed.resize(size_t(f->fixedSize), 0);
    form.texts.resize(size_t(Fields(f)));
}

// The empty value of field i written into a form (its text dropped).
void ClearField(SURVEY_DATA_FILE* f, SDF_FORM& form, int i) {
    const int w = f->fldWidth[size_t(i)];
    uint8_t* at = form.fixed.data() + f->fldOffset[size_t(i)];
    std::memset(at, 0, size_t(w));
    form.texts[size_t(i)].clear();
    // Zero bytes and an empty text are already the empty state of a text field or of a part other
    // than 0. Only a part 0 cell needs the empty value its scale defines, which need not be zero.
    if (f->fldText[size_t(i)] || f->fldPart[size_t(i)] != 0) return;
    if (const SCALE_RCD* sc = ScaleOf(f, i)) {
        // The scale writes into a buffer of full value size and only the cell's own w bytes are
        // copied, so a narrow cell cannot spill into the field after it.
        uint8_t v[kAnsValueSize] = {};
        Scale_ClearAnsValue(sc, v, 0);
        std::memcpy(at, v, size_t(w));
    }
}

// Fields of slot 0 are left alone, so a form that is cleared keeps its flag word, originator, date
// and unique ID.
void ClearQuestions(SURVEY_DATA_FILE* f, SDF_FORM& form) {
    Size(f, form);
    for (int i = 0; i < Fields(f); ++i)
        if (f->fldSlot[size_t(i)] > 0 && f->fldWidth[size_t(i)] > 0) ClearField(f, form, i);
}

// Relies on the flag word being the first field, at offset 0. A form without bytes gives 0, which
// reads as neither voided nor tied to a questionnaire.
uint32_t FlagWord(const SDF_FORM& form) {
    return form.fixed.size() >= 4 ? pbase::LoadU32(form.fixed.data()) : 0;
}

void SetFlagWord(SDF_FORM& form, uint32_t v) {
    if (form.fixed.size() >= 4) pbase::StoreU32(form.fixed.data(), v);
}

// Counts the leading slot 0 fields, four at most. The header fields must therefore stand first in
// the field table; the result is both the field limit of a voided record and the index where the
// questions begin.
int HeaderEnd(const SURVEY_DATA_FILE* f) {
    int n = 0;
    while (n < Fields(f) && f->fldSlot[size_t(n)] == 0)
        ++n;
    return std::min(n, kHeaderFields);
}

// Form n from the project's database into the stored form (and the edit
// form when there is one).
int ReadFromDb(SURVEY_DATA_FILE* f, int n) {
    MORVELL_UTIL* u = f->mu.GetUtil();
    ANS_DB* db = Ans_ProjectDb();
    if (!db) return Fail(u, kSrcLoad, MVERR_NULL_OBJECT);
    Size(f, f->stored);
    std::fill(f->stored.fixed.begin(), f->stored.fixed.end(), 0);
    for (auto& t : f->stored.texts)
        t.clear();
    bool voided = false;
    for (int i = 0; i < Fields(f); ++i) {
        const int q = f->fldSlot[size_t(i)], p = f->fldPart[size_t(i)];
        // Fields of a negative slot and fields without room stay zero.
        if (q < 0 || f->fldWidth[size_t(i)] == 0) continue;
        // Once the flag word shows a voided form, its answers are not read from the database but
        // set empty. This works because the flag word comes before the questions in field order.
        if (q > 0 && voided) {
            ClearField(f, f->stored, i);
            continue;
        }
        uint8_t v[kAnsValueSize] = {};
        int holdsText = 0;
        const int rc = Ans_ReadCell(db, q, p, n, v, 1, &holdsText);
        // Positive results are errors and end the load; negative ones mean an empty answer and are
        // handled below.
        if (rc > 0) return rc;
        if (f->fldText[size_t(i)]) {
            const char* t = nullptr;
            // For a text the value buffer holds a pointer, not characters. The text is copied into
            // the form at once, so the form does not depend on how long the database keeps it.
            if (rc == 0 && holdsText) std::memcpy(&t, v, sizeof t);
            f->stored.texts[size_t(i)] = t ? t : "";
        } else if (rc < 0 && q > 0) {
            ClearField(f, f->stored, i);
        } else {
            std::memcpy(f->stored.fixed.data() + f->fldOffset[size_t(i)], v,
                        size_t(f->fldWidth[size_t(i)]));
        }
        if (q == 0 && p == 0 && (v[0] & FORM_STATUS_MASK)) voided = true;
    }
    if (Pending(u)) return Leave(u, kSrcLoad);
    // Only the session file edits what it loads; the export (open type 5) writes straight from the
    // stored form.
    if (f->openType == 2) f->edit = f->stored;
    return 0;
}

// Keeps the bytes of a preload record (fixed part and texts, text positions
// of a record at r) as the preload template, its positions made relative to
// the fixed part, and hands a copy to the answer layer.
void KeepPreload(SURVEY_DATA_FILE* f, const uint8_t* data, size_t size, int64_t r, int limit) {
    MORVELL_UTIL* u = f->mu.GetUtil();
    // The raw bytes are kept rather than a decoded form, so the texts stay behind the fixed part
    // and can be found by offset.
    f->preload.assign(data, data + size);
    for (int i = 0; i < limit; ++i) {
        if (!f->fldText[size_t(i)] || f->fldWidth[size_t(i)] == 0) continue;
        const int32_t off = f->fldOffset[size_t(i)];
        // A voided record ends after its header, so later fields may lie beyond the data; with
        // offsets rising in field order, none after this one can fit either.
        if (off + 4 > int32_t(size)) break;
        const int32_t pos = pbase::LoadI32(&f->preload[size_t(off)]);
        // Takes the record's place in the file and its 22 head bytes off the position. For a
        // record at 1000 a text at 1122 becomes 100, its index in f->preload; 0 keeps meaning no
        // text.
        pbase::StoreI32(&f->preload[size_t(off)], pos > r ? int32_t(pos - r - 22) : 0);
    }
    f->hasPreload = true;
    void* block = nullptr;
    // The answer layer gets a block of its own, which is not freed here. Without memory for it the
    // template in f->preload still serves this file.
    if (u->ShoAlloc(&block, int32_t(f->preload.size())) && block) {
        std::memcpy(block, f->preload.data(), f->preload.size());
        Ans_SetPreloadForm(block);
    }
}

// Sets the Other box of question q's answer in the edit form.
void SetOtherBox(SURVEY_DATA_FILE* f, int q, const SCALE_RCD* sc) {
    // The box is part of the answer in part 0, while the text it belongs to is kept under part 1,
    // so the part 0 cell is looked up, changed in a full-size buffer and copied back.
    const ANS_FLD* d0 = Ans_GetFld(f->layout, q, 0);
    if (!d0) return;
    const int i0 = int(d0 - f->layout->fields);
    const size_t w = size_t(f->fldWidth[size_t(i0)]);
    uint8_t* at = f->edit.fixed.data() + f->fldOffset[size_t(i0)];
    uint8_t a[kAnsValueSize] = {};
    std::memcpy(a, at, w);
    Scale_SetAnsOther(sc, a, 1);
    std::memcpy(at, a, w);
}

// A record at r into the stored form: 0, or 3 when damaged.
int ReadRecord(SURVEY_DATA_FILE* f, int64_t r, int n) {
    MORVELL_UTIL* u = f->mu.GetUtil();
    uint8_t head[22];
    if (int rc = u->SetFilePos(f->h, r)) return rc;
    // Read result 5 is turned into 3, so the caller sees a damaged file rather than a read error.
    if (int rc = u->BlockRead(f->h, 22, head, nullptr)) return rc == 5 ? 3 : rc;
    const SDF_RCD_HEAD h = Sdf_DecodeRcdHead(head, sizeof head);
    if (h.size != 20 || h.mark != kMagic) return 3;
    const int32_t l = h.length;
    const int64_t size =
        MORVELL_UTIL::FileObject(f->h) ? MORVELL_UTIL::FileObject(f->h)->Size() : 0;
    // The shortest record is 22 head bytes, a 4-byte flag word and the 4-byte sum, 30 in all.
    // Testing the length against the file size comes before the allocation, so a wrong length
    // cannot ask for a huge buffer.
    if (l < 30 || r + l > size) return 3;
    std::vector<uint8_t> body(size_t(l - 22));
    if (int rc = u->BlockRead(f->h, int32_t(body.size()), body.data(), nullptr))
        return rc == 5 ? 3 : rc;
    // The sum runs over head and body but leaves out the last four bytes, which hold the sum
    // itself.
    const uint32_t sum =
        pbase::ByteSum(head, sizeof head) + pbase::ByteSum(body.data(), body.size() - 4);
    if (sum != pbase::LoadU32(body.data() + body.size() - 4)) return 3;
    const int32_t data = l - 26; // fixed part and texts
    const uint32_t status = data >= 4 ? pbase::LoadU32(body.data()) & FORM_STATUS_MASK : 0;
    // A voided record has only the header fields: its length of 62 leaves 62 - 26 = 36 data bytes.
    // Reading question fields from it would run past them.
    const int limit = status ? HeaderEnd(f) : Fields(f);
    SDF_FORM form;
    Size(f, form);
    const int32_t have = std::min(data, f->fixedSize);
    if (have > 0) std::memcpy(form.fixed.data(), body.data(), size_t(have));
    // The question cells missing from a voided record get their scales' empty values instead of
    // plain zeros.
    if (status) ClearQuestions(f, form);
    for (int i = 0; i < limit; ++i) {
        if (!f->fldText[size_t(i)] || f->fldWidth[size_t(i)] == 0) continue;
        const int32_t off = f->fldOffset[size_t(i)];
        if (off + 4 > data) return 3;
        const int32_t pos = pbase::LoadI32(form.fixed.data() + off);
        // In memory a text field's cell is 0 and the text is held apart; the position is needed
        // only to find it in this record.
        pbase::StoreI32(form.fixed.data() + off, 0);
        // A position at or before the record start, 0 included, is taken as no text and not as
        // damage.
        if (pos <= r) continue;
        // The text lies in this record's text part, with its zero.
        const int64_t rel = pos - r - 22;
        // With a record at 1000 and a fixed part of 100 bytes, the first text can stand at 1122,
        // which gives 100 here. Anything lower would point into the cells, anything from data on
        // into the sum or beyond.
        if (rel < (status ? kSdfHeaderBytes : f->fixedSize) || rel >= data) return 3;
        const void* z = std::memchr(body.data() + rel, 0, size_t(data - rel));
        if (!z) return 3;
        form.texts[size_t(i)] = reinterpret_cast<const char*>(body.data() + rel);
    }
    // Assigned only after every check has passed, so a damaged record does not leave half its
    // cells in the stored form.
    f->stored = form;
    // The preload template keeps its text offsets relative to its start.
    if (n == -1) KeepPreload(f, body.data(), size_t(data), r, Fields(f));
    return 0;
}

// The preload template's text of field i, or null.
const char* TemplateText(const SURVEY_DATA_FILE* f, int i) {
    const int32_t off = f->fldOffset[size_t(i)];
    if (off + 4 > int32_t(f->preload.size())) return nullptr;
    const int32_t rel = pbase::LoadI32(&f->preload[size_t(off)]);
    if (rel <= 0 || rel >= int32_t(f->preload.size())) return nullptr;
    const void* z = std::memchr(&f->preload[size_t(rel)], 0, f->preload.size() - size_t(rel));
    return z ? reinterpret_cast<const char*>(&f->preload[size_t(rel)]) : nullptr;
}

int NewForm(SURVEY_DATA_FILE* f, int qstnr, const char* uid) {
    MORVELL_UTIL* u = f->mu.GetUtil();
    // The form's questionnaire is named by its document number.
    DOCUMENT* doc = Proj_GetDoc(Docs(), qstnr);
    // Refuses to start without a preload template, for a document that is not a questionnaire, or
    // with a given unique ID that fails its test. An empty ID passes, as one is made below.
    if (!f->hasPreload || Doc_Kind(doc) != DOC_QSTNR || (uid && *uid && !TestMorvellUID(uid, 1)))
        return Fail(u, kSrcLoad, MVERR_DATA);
    SDF_FORM form;
    Size(f, form);
    // Copies the preload answers as the starting values. The template's text cells hold offsets,
    // and the loops below overwrite these for the header and the questions.
    if (!f->preload.empty() && !form.fixed.empty())
        std::memcpy(form.fixed.data(), f->preload.data(),
                    std::min(f->preload.size(), form.fixed.size()));
    // The header: flag word, originator, now, the unique ID.
    const int hdr = HeaderEnd(f);
    for (int i = 0; i < hdr; ++i) {
        uint8_t* at = form.fixed.data() + f->fldOffset[size_t(i)];
        const int w = f->fldWidth[size_t(i)];
        std::memset(at, 0, size_t(w));
        switch (f->fldPart[size_t(i)]) {
        case 0:
            // The word is built from the questionnaire number alone, so the new form starts with
            // no status bits, whatever the preload form had.
            pbase::StoreU32(at, (uint32_t(qstnr) & FORM_QSTNR_MASK) << FORM_QSTNR_SHIFT);
            break;
        case 1:
            std::memcpy(at, f->originator, std::min<size_t>(size_t(w), 12));
            break;
        case 2: {
            const pbase::LocalTime now = pbase::LocalNow();
            DATETIME_ANS v{};
            Scale_SetDate(&v, now.day, now.month, now.year);
            Scale_SetTime(&v, now.hour, now.minute, now.second, 0, 0);
            std::memcpy(at, v.b, std::min<size_t>(size_t(w), sizeof v.b));
            break;
        }
        case 3: {
            char id[14] = {};
            if (uid && *uid)
                std::memcpy(id, uid, std::min<size_t>(std::strlen(uid), 13));
            else
                GetMorvellUID(id);
            std::memcpy(at, id, std::min<size_t>(size_t(w), 13));
            break;
        }
        }
    }
    const int autoQ = Proj_Prefs().autoNumberQuestion;
    // The size test makes sure the last form was really loaded, since its cells are read by offset
    // below.
    const bool haveLast = f->formCount > 0 && f->last.fixed.size() == size_t(f->fixedSize);
    for (int i = hdr; i < Fields(f); ++i) {
        const int q = f->fldSlot[size_t(i)];
        if (q <= 0 || f->fldWidth[size_t(i)] == 0) continue;
        const bool asked = Asks(doc, q);
        if (f->fldText[size_t(i)]) {
            // A preload text is taken over only when this questionnaire asks the question;
            // otherwise it would put an answer into the form that nobody can see there.
            const char* t = asked ? TemplateText(f, i) : nullptr;
            form.texts[size_t(i)] = t ? t : "";
            pbase::StoreI32(form.fixed.data() + f->fldOffset[size_t(i)], 0);
        } else if (q == autoQ && f->fldPart[size_t(i)] == 0 && f->fldWidth[size_t(i)] >= 4) {
            // The automatic number follows the last form: after 41 comes 42. Without a last form,
            // or when its number is empty, the new one stays empty too. This case stands before
            // the test for asked questions, so the number is given either way.
            float v = Scale_NoValue();
            if (haveLast) {
                float prev = 0;
                std::memcpy(&prev, f->last.fixed.data() + f->fldOffset[size_t(i)], 4);
                if (prev != Scale_NoValue()) v = prev + 1.0f;
            }
            std::memcpy(form.fixed.data() + f->fldOffset[size_t(i)], &v, 4);
        } else if (!asked) {
            ClearField(f, form, i);
        }
    }
    if (Pending(u)) return Leave(u, kSrcLoad);
    f->stored = form;
    f->edit = form;
    return 0;
}

} // namespace

// Only the texts go; the cells stay as they are, and the last form and the preload template are
// not touched.
void Ans_SdfFreeFormTexts(SURVEY_DATA_FILE* f) {
    if (!f) return;
    for (auto& t : f->stored.texts)
        t.clear();
    for (auto& t : f->edit.texts)
        t.clear();
}

int Ans_SdfLoadForm(SURVEY_DATA_FILE* f, int n, int qstnr, const char* uid) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcLoad)) return TopErr(u);
    if (!f) return Fail(u, kSrcLoad, MVERR_NULL_OBJECT);
    if ((f->openType != 5 && !f->layout) || !f->buffers) return Fail(u, kSrcLoad, MVERR_DATA);
    pbase::StoreU32(f->head, kMagic);
    // f->head leaves out the record's 2-byte size word, so the form number at record offset 10
    // stands at 8 here.
    pbase::StoreI32(f->head + 8, n);
    Ans_SdfFreeFormTexts(f);
    int rc = 0;
    if (f->openType == 5) {
        rc = ReadFromDb(f, n);
    } else if (n > f->formCount) {
        rc = NewForm(f, qstnr, uid);
    } else {
        const int64_t r = Ans_SdfFindForm(f, n);
        if (Pending(u)) return Leave(u, kSrcLoad);
        if (n == -1 && r <= 0) return Fail(u, kSrcLoad, MVERR_DATA);
        if (r <= 0 && n > f->headerForms) {
            // A number without a record above the project's forms: a voided
            // form.
            Size(f, f->stored);
            std::fill(f->stored.fixed.begin(), f->stored.fixed.end(), 0);
            ClearQuestions(f, f->stored);
            SetFlagWord(f->stored, 1);
            f->edit = f->stored;
        } else if (r <= 0) {
            rc = ReadFromDb(f, n);
        } else {
            rc = ReadRecord(f, r, n);
            if (!rc) f->edit = f->stored;
        }
    }
    // Number 0 makes Ans_SdfWriteForm refuse, so what a failed load left behind cannot be appended
    // as a form.
    if (rc) pbase::StoreI32(f->head + 8, 0);
    return rc;
}

int Ans_SdfWriteForm(SURVEY_DATA_FILE* f) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcWrite)) return TopErr(u);
    if (!f) return Fail(u, kSrcWrite, MVERR_NULL_OBJECT);
    Proj_SetChanged(1);
    SDF_FORM& src = f->openType == 5 ? f->stored : f->edit;
    if (!f->layout || !f->buffers || src.fixed.size() != size_t(f->fixedSize))
        return Fail(u, kSrcWrite, MVERR_DATA);
    // The handle is this object's own, open for writing.
    auto* pf = const_cast<pbase::File*>(MORVELL_UTIL::FileObject(f->h));
    if (!pf) return Fail(u, kSrcWrite, MVERR_NULL_OBJECT);
    // Records are appended and never changed in place; a form edited again gets a second record,
    // and the later one counts. The start must fit an i32 because text positions are stored as
    // such.
    const int64_t r = pf->Size();
    if (r < 0 || r > INT32_MAX) return Fail(u, kSrcWrite, MVERR_LIMIT);
    SDF_RCD_HEAD h{20, kMagic, 0, pbase::LoadI32(f->head + 8), {}};
    h.prefs = Proj_Prefs();
    // Exported forms are numbered in the order they are written, from the counter and not from the
    // number they were loaded by.
    if (f->openType == 5) h.form = f->exportCounter + 1;
    const int32_t n = h.form;
    // -1 is allowed for the preload form; -2 is the end mark and must not be written as a form.
    if (n == 0 || n < -1) return Fail(u, kSrcWrite, MVERR_DATA); // no form loaded
    SetFlagWord(src, FlagWord(src) & ~kWorkingMark);
    const bool headerOnly = (FlagWord(src) & FORM_STATUS_MASK) != 0;
    const int limit = headerOnly ? HeaderEnd(f) : Fields(f);
    int32_t fixed = 0;
    // Sums the widths that really go out, so a voided form counts its header alone. A text field's
    // width has to be 4, the size of the position written for it below.
    for (int i = 0; i < limit; ++i)
        fixed += f->fldWidth[size_t(i)];
    int64_t t = 0;
    for (int i = 0; i < limit; ++i)
        if (f->fldText[size_t(i)] && !src.texts[size_t(i)].empty())
            t += int64_t(src.texts[size_t(i)].size()) + 1;
    // The 26 are the head of 22 and the sum of 4. A fixed part of 100 with the one text "abc"
    // gives 100 + 4 + 26 = 130; a voided form gives 36 + 0 + 26 = 62.
    const int64_t l = fixed + t + 26;
    if (r + l > INT32_MAX) return Fail(u, kSrcWrite, MVERR_LIMIT);
    h.length = int32_t(l);
    uint8_t head[kSdfRecordHead];
    Sdf_EncodeRcdHead(h, head);
    std::vector<uint8_t> rec(head, head + kSdfRecordHead);
    rec.reserve(size_t(l));
    // Positions count from the start of the file. For r = 1000 and a fixed part of 100 the first
    // text stands at 1122; if it is "abc", the next follows at 1126.
    int64_t textAt = r + 22 + fixed;
    for (int i = 0; i < limit; ++i) {
        const int w = f->fldWidth[size_t(i)];
        const uint8_t* cell = src.fixed.data() + f->fldOffset[size_t(i)];
        if (f->fldText[size_t(i)] && w > 0) {
            uint8_t b[4] = {};
            const std::string& s = src.texts[size_t(i)];
            if (!s.empty()) {
                pbase::StoreI32(b, int32_t(textAt));
                textAt += int64_t(s.size()) + 1;
            }
            rec.insert(rec.end(), b, b + 4);
        } else {
            rec.insert(rec.end(), cell, cell + w);
        }
    }
    // Must visit the same texts in the same order as the loop above, or the positions already
    // written would point to the wrong places.
    for (int i = 0; i < limit; ++i)
        if (f->fldText[size_t(i)] && !src.texts[size_t(i)].empty()) {
            const std::string& s = src.texts[size_t(i)];
            rec.insert(rec.end(), s.begin(), s.end());
            rec.push_back(0);
        }
    uint8_t cs[4];
    // Taken before the four bytes are added, because the sum does not cover itself.
    pbase::StoreU32(cs, pbase::ByteSum(rec.data(), rec.size()));
    rec.insert(rec.end(), cs, cs + 4);
    int rc = u->SetFilePos(f->h, r);
    if (!rc) rc = u->BlockWrite(f->h, int32_t(rec.size()), rec.data(), nullptr);
    if (!rc && MORVELL_UTIL::FileFlush(f->h) != 0) rc = 7;
    if (rc) {
        // Nothing of a record that did not go down whole stays behind.
        pf->Truncate(r);
        return Pending(u) ? Leave(u, kSrcWrite) : rc;
    }
    if (n == -1) {
        // The preload record is not counted as a form or entered in the index; its position is
        // kept on its own. Head and sum, 26 bytes together, are cut off so that the template
        // starts at the fixed part.
        f->preloadPos = r;
        KeepPreload(f, rec.data() + 22, rec.size() - 26, r, limit);
        return Leave(u, kSrcWrite);
    }
    if (f->openType == 5) {
        ++f->exportCounter;
        return Leave(u, kSrcWrite);
    }
    if (n > f->formCount) ++f->formCount;
    // After a new form, or the last one written again, the edit form becomes the last form and is
    // emptied, and number 0 blocks a second write. An earlier form stays loaded after its write
    // and does not replace the last form.
    if (n >= f->formCount) {
        f->last = f->edit;
        std::fill(f->edit.fixed.begin(), f->edit.fixed.end(), 0);
        for (auto& s : f->edit.texts)
            s.clear();
        pbase::StoreI32(f->head + 8, 0);
    }
    if (n > 0 && n <= f->headerForms) f->knownForm = 1;
    // From here on Ans_SdfFindForm has to lead to the new record instead of an older one of the
    // same number.
    Ans_SdfIndexAdd(f, n, r, 2, n);
    return Leave(u, kSrcWrite);
}

namespace {

// The answer-entry rules an answer to question q (part p) of the file is
// checked by: the options of the check and the password settings to pass.
const PWD_QST* EntryRules(const SURVEY_DATA_FILE* f, const SCALE_RCD* sc, int q, int p,
                          int noLimits, int noFilter, ANS_CHECK_OPTS* opts) {
    *opts = ANS_CHECK_OPTS{};
    QST_STORE* s = Qst_ProjectStore();
    // The answer-entry cleaning slot decides whether the password question's
    // answer is tested; an Other text never is.
    const PWD_QST* pwd = p == 0 && !f->noPwdTest ? Qst_GetPwdQstForSlot(s, q, 0) : nullptr;
    // The limits and the filter bits stay 0 when the caller switches them off or the question has
    // no record.
    if (const QST_RCD* rec = Qst_Get(s, q)) {
        if (!noLimits) {
            opts->minAns = rec->minAns;
            opts->maxAns = rec->maxAns;
        }
        if (Qst_IsMultiLineText(s, q)) opts->flags |= 1u << 10;
        if (!noFilter && (sc->pattern || Scale_Kind(sc) == SC_WRITTEN))
            opts->flags |= uint16_t(Qst_GetInFilterMode(rec, 0) & 3);
    }
    // Null when the text belongs to a part above 0, when the password test is off, or when the
    // lookup finds no password question for q.
    return pwd;
}

} // namespace

int Ans_SdfCheckAnsText(SURVEY_DATA_FILE* f, int q, int p, int option, const char* text) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSetText)) return TopErr(u);
    // Form buffers are not required, since only the layout and the scale are used and the edit
    // form stays as it is.
    if (!f || !f->layout || q <= 0 || !Ans_GetFld(f->layout, q, p))
        return Fail(u, kSrcSetText, MVERR_RANGE);
    const SCALE_RCD* sc = Ans_SdfGetSlotScale(f, q);
    if (!sc) return Fail(u, kSrcSetText, MVERR_DATA);
    ANS_CHECK_OPTS opts;
    const PWD_QST* pwd = EntryRules(f, sc, q, p, 0, 0, &opts);
    const int rc =
        Scale_CheckAnsText(sc, text ? text : "", p > 0 ? 1 : 0, option, pwd, &opts, nullptr);
    return Pending(u) ? Leave(u, kSrcSetText) : rc;
}

int Ans_SdfSetAnsText(SURVEY_DATA_FILE* f, int q, int p, int option, const char* text, int check,
                      int noLimits, int noFilter) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSetText)) return TopErr(u);
    if (!f || !f->layout || !f->buffers || f->edit.fixed.size() != size_t(f->fixedSize))
        return Fail(u, kSrcSetText, MVERR_DATA);
    const ANS_FLD* d = Ans_GetFld(f->layout, q, p);
    if (!d || q <= 0) return Fail(u, kSrcSetText, MVERR_RANGE);
    // The layout's field table and the arrays in f run in parallel, so the distance from the first
    // field is the index for both.
    const int i = int(d - f->layout->fields);
    const SCALE_RCD* sc = Ans_SdfGetSlotScale(f, q);
    if (!sc) return Fail(u, kSrcSetText, MVERR_DATA);
    // Without check both pointers stay null and the text is parsed with no entry rules.
    ANS_CHECK_OPTS opts{};
    const ANS_CHECK_OPTS* o = nullptr;
    const PWD_QST* pwd = nullptr;
    if (check) {
        pwd = EntryRules(f, sc, q, p, noLimits, noFilter, &opts);
        o = &opts;
    }
    // One static buffer serves all calls; the result is copied into the edit form before
    // returning, so nothing kept there refers to it.
    static char work[kScAnsTextMax + 1];
    uint8_t v[kAnsValueSize] = {};
    const bool other = p > 0;
    const int rc =
        Scale_ParseAnsText(sc, text ? text : "", v, other ? 1 : 0, option, pwd, o, nullptr, work);
    if (Pending(u)) return Leave(u, kSrcSetText);
    if (other || Scale_Kind(sc) == SC_WRITTEN) {
        // -1 is an empty answer and drops the text, 0 is a good one. Any other result goes back to
        // the caller with the edit form unchanged.
        if (rc == -1) {
            f->edit.texts[size_t(i)].clear();
        } else if (rc == 0) {
            const char* t = nullptr;
            std::memcpy(&t, v, sizeof t);
            f->edit.texts[size_t(i)] = t ? t : "";
            if (other) SetOtherBox(f, q, sc);
        }
        return rc;
    }
    if (rc == 0 || rc == -1) {
        std::memcpy(f->edit.fixed.data() + f->fldOffset[size_t(i)], v,
                    size_t(f->fldWidth[size_t(i)]));
        // A not-applicable answer excludes an Other text. If the text stayed, Ans_SdfIsFormChanged
        // would set the Other box again because of it.
        if (rc == 0 && Scale_Kind(sc) == SC_CHECKBOX && Scale_HasOther(sc) && Scale_AnsIsNa(sc, v))
            if (const ANS_FLD* d1 = Ans_GetFld(f->layout, q, 1))
                f->edit.texts[size_t(d1 - f->layout->fields)].clear();
    }
    return Pending(u) ? Leave(u, kSrcSetText) : rc;
}

int Ans_SdfIsFormChanged(SURVEY_DATA_FILE* f) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcChanged)) return 0;
    if (!f || !f->buffers || f->edit.fixed.size() != size_t(f->fixedSize)) return 0;
    Size(f, f->stored);
    const uint32_t editStatus = FlagWord(f->edit) & FORM_STATUS_MASK;
    // A voided form is written without its answers, so only a different status counts as a change,
    // not edits made before.
    if (editStatus) return editStatus != (FlagWord(f->stored) & FORM_STATUS_MASK) ? 1 : 0;
    // Questionnaire number 0 means the edit form is empty, as Ans_SdfWriteForm leaves it after a
    // new form; there is nothing to save then.
    if (((FlagWord(f->edit) >> FORM_QSTNR_SHIFT) & FORM_QSTNR_MASK) == 0) return 0;
    // A typed Other text sets its box first.
    for (int i = 0; i < Fields(f); ++i) {
        // This changes the edit form during what looks like a mere test. Without it an Other text
        // copied from the last form could be compared, and later written, with its box unset.
        const int q = f->fldSlot[size_t(i)];
        if (q <= 0 || f->fldPart[size_t(i)] != 1 || f->edit.texts[size_t(i)].empty()) continue;
        const SCALE_RCD* sc = ScaleOf(f, i);
        if (sc && Scale_Kind(sc) == SC_CHECKBOX && Scale_HasOther(sc)) SetOtherBox(f, q, sc);
    }
    // The comparison starts behind the header, so originator, date and unique ID never make a form
    // count as changed.
    for (int i = HeaderEnd(f); i < Fields(f); ++i) {
        const int w = f->fldWidth[size_t(i)];
        if (w == 0) continue;
        if (f->fldText[size_t(i)]) {
            if (u->StrCmpi(f->edit.texts[size_t(i)].c_str(), f->stored.texts[size_t(i)].c_str()) !=
                0)
                return 1;
        } else if (std::memcmp(f->edit.fixed.data() + f->fldOffset[size_t(i)],
                               f->stored.fixed.data() + f->fldOffset[size_t(i)], size_t(w)) != 0) {
            return 1;
        }
    }
    return 0;
}

// The last argument has no effect: the texts of the question fields are dropped in any case.
int Ans_SdfClearFormBuf(SURVEY_DATA_FILE* f, SDF_FORM* form, int) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcClear)) return TopErr(u);
    if (!f || !form) return Fail(u, kSrcClear, MVERR_NULL_ARG);
    ClearQuestions(f, *form);
    return Leave(u, kSrcClear);
}

int Ans_SdfClearEditForm(SURVEY_DATA_FILE* f) {
    if (!f) return Fail(U(), kSrcClear, MVERR_NULL_OBJECT);
    return Ans_SdfClearFormBuf(f, &f->edit, 0);
}

int Ans_SdfLoadPreloadAndLast(SURVEY_DATA_FILE* f) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPreloadLast)) return TopErr(u);
    if (!f || !f->buffers) return Fail(u, kSrcPreloadLast, MVERR_DATA);
    int rc = 0;
    // Loading form -1 fills the template as a side effect in KeepPreload. Both loads here pass
    // through the stored and edit forms, so a form being edited would be lost.
    if (f->preloadPos > 0) {
        rc = Ans_SdfLoadForm(f, -1, 0, nullptr);
    } else {
        SDF_FORM empty;
        ClearQuestions(f, empty);
        // A file without a preload record gets a template of empty answers, so that NewForm can
        // still run. Its text cells are 0, which TemplateText reads as no text.
        f->preload = empty.fixed;
        f->hasPreload = true;
    }
    if (rc) return rc;
    if (f->formCount <= 0) {
        f->last = SDF_FORM{};
        ClearQuestions(f, f->last);
    } else {
        // The last form is loaded like any other and then moved out of the edit form, which is
        // emptied with its number set to 0 so that it cannot be written again by mistake.
        rc = Ans_SdfLoadForm(f, f->formCount, 0, nullptr);
        if (rc) return rc;
        f->last = f->edit;
        std::fill(f->edit.fixed.begin(), f->edit.fixed.end(), 0);
        for (auto& s : f->edit.texts)
            s.clear();
        pbase::StoreI32(f->head + 8, 0);
    }
    return Leave(u, kSrcPreloadLast);
}

int Ans_SdfCopyFromLast(SURVEY_DATA_FILE* f, int q, int p) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCopyLast)) return TopErr(u);
    if (!f || !f->buffers || f->last.fixed.size() != size_t(f->fixedSize) ||
        f->edit.fixed.size() != size_t(f->fixedSize))
        return Fail(u, kSrcCopyLast, MVERR_DATA);
    for (int i = 0; i < Fields(f); ++i) {
        const int s = f->fldSlot[size_t(i)];
        // A negative q copies every question; otherwise just part p of q. Header fields are
        // skipped, so the form keeps its own date and unique ID.
        if (s <= 0 || (q >= 0 && (s != q || f->fldPart[size_t(i)] != p))) continue;
        const int w = f->fldWidth[size_t(i)], off = f->fldOffset[size_t(i)];
        if (f->fldText[size_t(i)])
            f->edit.texts[size_t(i)] = f->last.texts[size_t(i)];
        else
            std::memcpy(f->edit.fixed.data() + off, f->last.fixed.data() + off, size_t(w));
    }
    return 0;
}

int Ans_SdfSetFormStatus(SURVEY_DATA_FILE* f, int status) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcStatus)) return TopErr(u);
    if (!f || (status != 1 && status != 2) || !f->buffers || f->edit.fixed.size() < 4)
        return Fail(u, kSrcStatus, MVERR_DATA);
    // Replaces only the status bits and keeps the questionnaire number. The answers stay in
    // memory, but the next write puts down the header alone.
    SetFlagWord(f->edit, (FlagWord(f->edit) & ~FORM_STATUS_MASK) | uint32_t(status));
    return 0;
}

void Ans_SdfSetOriginator(SURVEY_DATA_FILE* f, const char* text) {
    if (!f) return;
    std::memset(f->originator, 0, sizeof f->originator);
    // At most 12 characters go into the 13 bytes cleared above, so a closing zero remains even for
    // a longer text.
    if (text) std::strncpy(f->originator, text, 12);
}

int Ans_NextListToken(char* buf, const char** cursor, int n) {
    // buf must have room for n + 1 bytes, the token and its zero.
    if (!buf || !cursor || !*cursor || n < 0) return 0;
    static const char kSeps[] = " ,;.+-*/";
    const char* c = *cursor;
    // The test of *c is needed because strchr also finds the closing zero of kSeps, and the loop
    // would run past the end of the text.
    while (*c && std::strchr(kSeps, *c))
        ++c;
    const char* start = c;
    while (*c && !std::strchr(kSeps, *c))
        ++c;
    const size_t len = size_t(c - start);
    // Steps over one separator; further ones are skipped by the next call. From "12, 7" come "12",
    // then "7", then an empty token with result 1, so the end of the list shows as an empty buf
    // and not as 0.
    if (*c) ++c;
    *cursor = c;
    // A token that is too long is dropped whole, not cut. The cursor has already moved past it, so
    // the caller can go on with the next one.
    if (len > size_t(n)) {
        buf[0] = 0;
        return 0;
    }
    std::memcpy(buf, start, len);
    buf[len] = 0;
    return 1;
}
