/*
 * Keeps the field definitions of one survey file in numbered slots and carries them to and from
 * the tagged text. PmlReadFields creates a list, parses each FIELD element and enters it through
 * Insert, SetQuestionText and SetAns; Write puts the slots out again in ascending number. Scales
 * must be loaded before fields, since both directions look up a field's scale. For the old
 * generation, Write adds text tiles as extra fields after the highest number, and the reader turns
 * fields with the unscaled number into texts kept beside the slots, which PmlMapOldFieldNumber
 * then resolves.
 */
#include "pmlformat/pml_fields.h"

#include "pmlformat/pml_codec.h"
#include "pmlformat/pml_qstnrs.h"
#include "pmlformat/pml_read.h"
#include "pmlformat/pml_uid.h"
#include "pmlformat/pml_write.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>

CPmlFields::~CPmlFields() = default;

int16_t PmlCreateFields(CPmlFields** list, int room) {
    return PmlNewList(list, room, 50, static_cast<CPmlFields**>(nullptr));
}

int16_t PmlDestroyFields(CPmlFields** list) {
    return PmlDeleteList(list);
}

PML_FIELD* CPmlFields::Get(int n) const {
    return slots_.Get(n);
}

// Blanks around the label are cut and a label of blanks alone is refused, so "  Age " is stored as
// "Age". The argument checks come before Put, so an argument they refuse leaves the slots as they
// were. Question text and answer limits are not set here; callers follow up with SetQuestionText
// and SetAns.
int16_t CPmlFields::Insert(int scale, const char* reportLabel, int n, const char* uid) {
    if (n < 1 || n > 2000 || !reportLabel) return PML_BADARG;
    std::string label = reportLabel;
    size_t a = label.find_first_not_of(' '), b = label.find_last_not_of(' ');
    label = a == std::string::npos ? std::string() : label.substr(a, b - a + 1);
    if (label.empty()) return PML_BADARG;
    if (uid && *uid && !TestMorvellUID(uid, 1)) return PML_BADARG;
    PML_FIELD* f = slots_.Put(n);
    if (!f) return PML_NOMEM;
    f->scale = int16_t(scale);
    f->reportLabel = label;
    // A UID that passed the test is copied as 13 characters and terminated by hand; a null or
    // empty one is replaced by a newly made UID.
    if (uid && *uid) {
        std::memcpy(f->uid, uid, 13);
        f->uid[13] = 0;
    } else {
        GetMorvellUID(f->uid);
    }
    return PML_OK;
}

int16_t CPmlFields::Delete(int n) {
    return slots_.Undefine(n) ? PML_OK : PML_BADARG;
}

int16_t CPmlFields::EnumFields(int16_t* cursor) const {
    if (!cursor) return PML_BADARG;
    return slots_.Next(cursor) ? PML_OK : PML_END;
}

int16_t CPmlFields::GetCount(int16_t* count, int16_t* highest) const {
    if (count) *count = int16_t(slots_.Count());
    if (highest) *highest = slots_.Highest();
    return PML_OK;
}

// The pointer leads into the stored string, so it lasts only until the label is replaced or the
// field removed. text may be null when just the field's existence is asked.
int16_t CPmlFields::GetReportLabel(int n, const char** text) const {
    PML_FIELD* f = Get(n);
    if (!f) return PML_BADARG;
    if (text) *text = f->reportLabel.c_str();
    return PML_OK;
}

int16_t CPmlFields::SetQuestionText(int n, const char* text) {
    PML_FIELD* f = Get(n);
    if (!f) return PML_BADARG;
    f->question.Set(text);
    return PML_OK;
}

int16_t CPmlFields::GetQuestionText(int n, const char** text) const {
    PML_FIELD* f = Get(n);
    if (!f) return PML_BADARG;
    if (text) *text = f->question.Get();
    return PML_OK;
}

int16_t CPmlFields::GetUID(int n, const char** text) const {
    PML_FIELD* f = Get(n);
    if (!f) return PML_BADARG;
    if (text) *text = f->uid;
    return PML_OK;
}

int16_t CPmlFields::GetScale(int n, int16_t* scale) const {
    PML_FIELD* f = Get(n);
    if (!f) return PML_BADARG;
    if (scale) *scale = f->scale;
    return PML_OK;
}

// The limits are stored as given. Write leaves out a minimum outside 1 to 249 and a maximum
// outside 1 to 250, so 0 stands for no limit.
int16_t CPmlFields::SetAns(int n, int minAns, int maxAns, int multiLine) {
    PML_FIELD* f = Get(n);
    if (!f) return PML_BADARG;
    f->minAns = int16_t(minAns);
    f->maxAns = int16_t(maxAns);
    f->multiLine = multiLine ? 1 : 0;
    return PML_OK;
}

int16_t CPmlFields::GetAns(int n, int16_t* minAns, int16_t* maxAns, int16_t* multiLine) const {
    PML_FIELD* f = Get(n);
    if (!f) return PML_BADARG;
    if (minAns) *minAns = f->minAns;
    if (maxAns) *maxAns = f->maxAns;
    if (multiLine) *multiLine = int16_t(f->multiLine);
    return PML_OK;
}

namespace {

// A text that holds nothing visible after its first character goes to a
// 16-bit reader as a single blank.
const char* OldBody(const char* text) {
    if (!text || !*text) return " ";
    // The scan starts at the second character, so "A" becomes a blank while "Ab" is kept. The
    // unsigned cast lets bytes from 0x80 up count as visible.
    for (const char* p = text + 1; *p; ++p)
        if (uint8_t(*p) > 0x20) return text;
    return " ";
}

// The decimal digits of v after what s holds.
void AppendInt(std::string* s, int v) {
    // to_chars writes no terminator, hence the append by range. Sixteen bytes hold a sign and the
    // ten digits of the longest int, so the conversion cannot run out of room.
    char digits[16];
    s->append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
}

// Each step runs only while rc is PML_OK, so the first failed write gives the result. The label
// goes out in attribute form (1), the question in body form (0).
int16_t WriteField(PML_WRITER32* w, int n, int scale, const std::string& attrs, const char* label,
                   const char* body) {
    std::string head = "   <FIELD=";
    AppendInt(&head, n);
    head += " SCALE=";
    AppendInt(&head, scale);
    head += attrs;
    head += "\r\n      REPORTNAME=";
    int16_t rc = PML_WriteBuff(w->file, head.data(), int32_t(head.size()));
    if (rc == PML_OK) rc = _PML_WritePtcToPml(w->file, label, 1);
    if (rc == PML_OK) rc = PML_WriteStr(w->file, ">\r\n");
    if (rc == PML_OK) rc = _PML_WritePtcToPml(w->file, body, 0);
    if (rc == PML_OK) rc = PML_WriteStr(w->file, "\r\n   </FIELD>\r\n\r\n");
    return rc;
}

// "Untitled <n>", the label of a field without one.
std::string Untitled(int n) {
    std::string label = "Untitled ";
    AppendInt(&label, n);
    return label;
}

} // namespace

// A PML_BADARG from within the loop leaves a half-written block in the file, so the caller has to
// abort the writer, as CPmlFile::SaveAs does.
int16_t CPmlFields::Write(PML_WRITER32* w, const CPmlScales* scales, CPmlQstnrs* qstnrs) {
    if (!w || !w->file || !scales) return PML_BADARG;
    const bool old = w->oldGen != 0;
    int texts = 0;
    if (old) {
        if (!qstnrs) return PML_BADARG;
        texts = PmlListTextTiles(qstnrs);
    }
    // The reader refuses more elements than the opening tag announces, so the text tiles written
    // further down are counted here as well: 10 fields and 2 tiles give 12.
    int16_t rc = PML_FieldsTagStart(w, slots_.Count() + texts);
    for (int n = 1; size_t(n) <= slots_.Size() && rc == PML_OK; ++n) {
        const PML_FIELD* f = Get(n);
        if (!f) continue;
        const PML_SCALE* s = scales->Find(f->scale);
        // These limits match the reader, which takes scales 1 to 999, labels of up to 200 bytes
        // and questions of up to 2000.
        if (f->scale < 1 || f->scale > 999 || f->reportLabel.size() > 200 ||
            (f->question.has && f->question.s.size() > 2000) || !s)
            return PML_BADARG;
        std::string attrs;
        // The old generation has a plain flag here, so a minimum of 3 goes out as MUSTANSWER and
        // reads back as 1.
        if (f->minAns >= 1 && f->minAns <= 249) {
            if (old) {
                attrs += " MUSTANSWER";
            } else {
                attrs += " MUSTMIN=";
                AppendInt(&attrs, f->minAns);
            }
        }
        if (f->maxAns >= 1 && f->maxAns <= 250) {
            attrs += " MUSTMAX=";
            AppendInt(&attrs, f->maxAns);
        }
        // Only a written scale of answer kind 3 without filter or pattern gets a line attribute.
        // The defaults differ: without the attribute a field reads as single-line in the current
        // generation and as multi-line in the old one, so each branch writes just the exception.
        bool general = s->kind == PML_SC_WRITTEN && s->ansKind == 3 && s->filter == 0 &&
                       !(s->pattern.has && !s->pattern.s.empty());
        if (general && !old && f->multiLine) attrs += " MULTILINE";
        if (general && old && !f->multiLine) attrs += " SINGLELINE";
        if (!old && f->uid[0]) {
            // A quote inside the UID would end the quoted attribute early.
            if (std::strchr(f->uid, '"')) return PML_BADARG;
            attrs += " UID=\"";
            attrs += f->uid;
            attrs += "\"";
        }
        const std::string untitled = f->reportLabel.empty() ? Untitled(n) : std::string();
        const char* label = f->reportLabel.empty() ? untitled.c_str() : f->reportLabel.c_str();
        const char* body = f->question.has ? f->question.s.c_str() : "";
        rc = WriteField(w, n, scales->MapScale(f->scale, old), attrs, label,
                        old ? OldBody(body) : body);
    }
    // Text tiles are numbered on from the highest slot and get scale 1 directly, not through
    // MapScale. With 40 as the highest field, the first tile becomes field 41 with the label
    // "Untitled 41".
    for (int i = 1; i <= texts && rc == PML_OK; ++i) {
        int n = slots_.Highest() + i;
        rc = WriteField(w, n, 1, std::string(), Untitled(n).c_str(),
                        OldBody(PmlGetTextTileText(qstnrs, i)));
    }
    if (rc == PML_OK) rc = PML_EndTagOut(w, PML_TAG_FIELDS_END);
    return rc;
}

// When reading fails after the list was made, *list keeps the fields entered so far and the caller
// still has to destroy it.
int16_t PmlReadFields(PML_READER32* r, CPmlFields** list, const CPmlScales* scales,
                      int keepStyles) {
    if (!r || !list || !scales) return PML_BADARG;
    int16_t count = 0;
    int16_t rc = PML_StartFields(r, &count);
    if (rc != PML_OK && rc != PML_WARN) return rc;
    rc = PmlCreateFields(list, count);
    if (rc != PML_OK) return rc;
    CPmlFields* l = *list;
    const bool old = r->oldGen != 0;
    char tok[51], label[201];
    // Each PML_ReadNextTag call writes its value over the last one, so an attribute is parsed or
    // copied out before the next is read. PML_MAX_VALUE and a terminator, 10,001 bytes, fit the
    // 10,004 of the buffer.
    char* val = PmlSharedBuffer();
    static thread_local char question[2001];
    for (;;) {
        int16_t id = PML_NextTagIs(r);
        if (id == PML_TAG_FIELDS_END) {
            rc = PML_EndTagIn(r, id);
            return rc == PML_WARN ? PML_OK : rc;
        }
        if (id != PML_TAG_FIELD) return id == PML_EOF ? PML_MALFORMED : PML_WRONGPLACE;
        if (++r->elemCount > count) return PML_WRONGPLACE;
        int end = 0, has = 0;
        long n;
        rc = PML_ReadNextTag(r, tok, val, PML_MAX_VALUE + 1, &end, &has);
        // A tag that ends right after the field number is malformed, because SCALE still has to
        // follow.
        if (rc != PML_OK || !has || !PmlParseInt(val, &n) || n < 1 || n > 2000 || end)
            return PML_MALFORMED;
        long scale = 0, minAns = 0, maxAns = 0;
        bool multiLine = false, singleLine = false;
        char uid[14] = {};
        label[0] = 0;
        while (!end) {
            rc = PML_ReadNextTag(r, tok, val, PML_MAX_VALUE + 1, &end, &has);
            if (rc != PML_OK) return PML_MALFORMED;
            if (!tok[0]) continue;
            auto is = [&](const char* k) { return strcasecmp(tok, k) == 0; };
            long v = 0;
            if (is("SCALE") || is("MUSTMIN") || is("MUSTMAX")) {
                if (!PmlParseInt(val, &v)) return PML_MALFORMED;
                (is("SCALE") ? scale : is("MUSTMIN") ? minAns : maxAns) = v;
            } else if (is("MUSTANSWER")) {
                minAns = 1;
            } else if (is("SINGLELINE")) {
                if (!old) return PML_MALFORMED;
                singleLine = true;
            } else if (is("MULTILINE")) {
                if (old) return PML_MALFORMED;
                multiLine = true;
            } else if (is("UID")) {
                if (!TestMorvellUID(val, 1)) return PML_MALFORMED;
                std::memcpy(uid, val, 13);
            } else if (is("REPORTNAME")) {
                size_t len = std::strlen(val);
                rc = PmlDecodePtc(reinterpret_cast<const uint8_t*>(val), len, false, label,
                                  sizeof label, keepStyles != 0, true, nullptr);
                // A bad encoding or an overlong label stops the read; PML_WARN, which reports a
                // dropped inner tag, does not.
                if (rc == PML_FAIL) return PML_FAIL;
            }
        }
        if (scale < 1 || scale > 999) return PML_MALFORMED;
        rc = _PML_ReadPtcFromPml(r, nullptr, question, sizeof question, keepStyles, 1);
        if (rc == PML_FAIL || rc == PML_EOF || rc == PML_BADARG) return PML_FAIL;
        rc = PML_EndTagIn(r, PML_TAG_FIELD_END);
        if (rc != PML_OK && rc != PML_WARN) return rc;
        if (old) {
            if (!l->hasMap_) {
                l->oldMap_.assign(2000, 0);
                l->hasMap_ = l->hasTexts_ = true;
            }
            // An element with the unscaled number is a text, not a field, so it gets no slot. Its
            // map entry is 0x8000 plus its index in oldTexts_; field numbers end at 2000 and never
            // reach that bit. If number 12 is the third text, oldMap_[11] becomes 0x8002.
            if (scale == scales->UnscaledNumber()) {
                l->oldMap_[size_t(n) - 1] = uint16_t(0x8000 + l->oldTexts_.size());
                l->oldTexts_.push_back(question);
                continue;
            }
            l->oldMap_[size_t(n) - 1] = uint16_t(n);
        }
        if (!scales->Find(int(scale))) return PML_BADARG;
        // A field whose report label is missing still reads, under the label
        // the writer would give it.
        if (!label[0]) std::snprintf(label, sizeof label, "Untitled %ld", n);
        rc = l->Insert(int(scale), label, int(n), uid[0] ? uid : nullptr);
        if (rc != PML_OK) return rc;
        l->SetQuestionText(int(n), question);
        l->SetAns(int(n), int(minAns), int(maxAns), old ? !singleLine : multiLine);
    }
}

// Without a map the number comes back unchanged. With one, a field keeps its number, a text gives
// -1 and its words, and a number that the file did not use or that lies outside the map becomes 0,
// still with PML_OK.
int16_t PmlMapOldFieldNumber(const CPmlFields* list, int16_t* number, const char** text) {
    if (!list || !number) return PML_BADARG;
    if (text) *text = nullptr;
    if (!list->hasMap_) return PML_OK;
    int n = *number;
    uint16_t e = (n >= 1 && size_t(n) <= list->oldMap_.size()) ? list->oldMap_[size_t(n) - 1] : 0;
    if (!(e & 0x8000)) {
        *number = int16_t(e);
        return PML_OK;
    }
    *number = -1;
    size_t i = e - 0x8000u;
    if (!list->hasTexts_ || i >= list->oldTexts_.size()) return PML_BADARG;
    if (text) *text = list->oldTexts_[i].c_str();
    return PML_OK;
}

// Resolve all old numbers before this call: afterwards PmlMapOldFieldNumber returns them
// unchanged. Text pointers it gave out end here too, as they lead into oldTexts_.
int16_t PmlFreeOldFieldMaps(CPmlFields* list) {
    if (!list) return PML_BADARG;
    list->oldMap_.clear();
    list->oldTexts_.clear();
    list->hasMap_ = list->hasTexts_ = false;
    return PML_OK;
}
