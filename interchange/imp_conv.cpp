// The conversion of one import record into a form's answers.
#include "interchange/imp_conv.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "interchange/ado_db.h"
#include "interchange/imp_fix.h"
#include "interchange/imp_run.h"
#include "answers/ans_access.h"
#include "pmlformat/pml_file.h"
#include "pmlformat/pml_uid.h"
#include "project/doclist.h"
#include "project/project.h"
#include "questionnaire/calendar.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_map.h"
#include "questionnaire/scale_parse.h"
#include "report/rpt_util.h"
#include "util/scanfile.h"

using namespace rptutil;

namespace {

enum : uint16_t {
    kSrcFieldText = 0x6938,
    kSrcNoteError = 0x6939,
    kSrcRecordOfForm = 0x693A,
    kSrcSourceText = 0x693B,
    kSrcConvert = 0x693C,
    kSrcGetAnswer = 0x693D,
};

// Copies a value trimmed of blanks and controls at both ends; -1 when
// nothing is left.
int TrimmedCopy(const char* from, int maxLen, int* truncated, char* text) {
    size_t n = from ? std::strlen(from) : 0;
    size_t b = 0;
    while (b < n && uint8_t(from[b]) <= 32)
        ++b;
    while (n > b && uint8_t(from[n - 1]) <= 32)
        --n;
    n -= b;
    if (n > size_t(maxLen)) {
        n = size_t(maxLen);
        if (truncated) *truncated = 1;
    }
    if (n) std::memcpy(text, from + b, n);
    text[n] = 0;
    return n ? 0 : -1;
}

char gWork[kScAnsTextMax + 1];

// A work buffer of at least n bytes, kept between calls: a field is read for
// every cell of an import, so the buffer is not made anew each time.
char* WorkBuffer(std::vector<char>& keep, size_t n) {
    if (keep.size() < n) keep.resize(n);
    keep[0] = 0;
    return keep.data();
}

bool IsQstnrDoc(int doc) {
    const PROJECT* p = Proj_Get();
    const DOC_LIST* docs = p ? static_cast<const DOC_LIST*>(p->slot[PS_DOC_LIST]) : nullptr;
    int n = 0;
    while (Proj_NextDoc(docs, &n, 1))
        if (n == doc) return true;
    return false;
}

// A form header part from its text (not empty): 0, or -8.
int HeaderValue(int part, const std::string& text, void* value) {
    switch (part) {
    case 0: {
        const int doc = std::atoi(text.c_str()) & 0x3FF;
        if (!IsQstnrDoc(doc)) return -8;
        if (value) {
            const uint32_t word = uint32_t(doc) << 4;
            std::memcpy(value, &word, 4);
        }
        return 0;
    }
    case 1:
        if (text.size() > 12) return -8;
        if (value) std::memcpy(value, text.c_str(), text.size() + 1);
        return 0;
    case 2: {
        DATETIME_FMT fmt{};
        Ans_SetDefDateTimeFmt(&fmt);
        DATETIME_ANS dt{};
        if (!Scale_ParseDateTimeAns(&fmt, &dt, text.c_str(), nullptr, nullptr)) return -8;
        if (value) std::memcpy(value, &dt, sizeof dt);
        return 0;
    }
    case 3:
        if (text.size() != 13 || !TestMorvellUID(text.c_str(), 0)) return -8;
        if (value) std::memcpy(value, text.c_str(), 14);
        return 0;
    default:
        return -8;
    }
}

bool CannotAnswer(const SCALE_RCD* s, int box) {
    const uint8_t* set = s->boxes ? s->boxes->noAnswer : nullptr;
    return set && box >= 1 && box <= kScMaxBoxes && (box - 1) / 8 < BlkSize(set) &&
           (set[(box - 1) / 8] >> ((box - 1) & 7) & 1);
}

// The code list of a question whose boxes come one per field. Boxes named
// by entries: every part-0 entry of the question marks its box code. Else
// the scale's positions take the fields from the first mapped one on.
// 0 with the list (empty: no box marked), -13 when the fields run out, or a
// file error (3 for a field cut at its limit).
int SpreadCodes(IMPORT_RUN* run, int32_t record, int question, int first, const SCALE_RCD* sc,
                bool other, std::string* out) {
    MORVELL_UTIL* u = U();
    const IMPORT_MAP* map = &run->working;
    const int entries = map->fields ? std::min<int>(map->fieldCount, BlkSize(map->fields) / 4) : 0;
    out->clear();
    std::string text;
    int cut = 0;
    if (map->flags & IMP_MAP_BY_NAMES) {
        if (other) *out = "254 ";
        for (int f = 1; f <= entries; ++f) {
            const IMPORT_FIELD& e = map->fields[f - 1];
            if (!(e.flags & IMP_FLD_ASSIGNED) || e.question != question || ExpFld_Part(e) != 0)
                continue;
            const int rc = Imp_SourceText(run, record, f, 0, &text, &cut);
            if (rc > 0) return rc;
            if (Pending(u)) return TopErr(u);
            if (text.size() > size_t(kScAnsTokenMax)) text.resize(size_t(kScAnsTokenMax));
            if (rc == 0 && Imp_BoxMarked(text.c_str()))
                *out += std::to_string(ExpFld_Box(e)) + " ";
        }
        return 0;
    }
    int field = first;
    for (int pos = 0;;) {
        pos = Scale_GetPosLabel(sc, pos, 0, nullptr, nullptr);
        if (pos <= 0) break;
        if (pos < 253 && CannotAnswer(sc, pos)) continue;
        const int at = field++;
        if (at > run->fieldCount ||
            (at != first && at <= entries && (map->fields[at - 1].flags & IMP_FLD_ASSIGNED)))
            return -13;
        if (pos == 254 && other) {
            *out += "254 ";
            continue;
        }
        const int rc = Imp_SourceText(run, record, at, 0, &text, &cut);
        if (rc > 0) return rc;
        if (Pending(u)) return TopErr(u);
        if (cut) return 3;
        if (rc == 0 && Imp_BoxMarked(text.c_str())) *out += std::to_string(pos) + " ";
    }
    return 0;
}

} // namespace

int Imp_GetFieldText(IMPORT_RUN* run, int32_t record, int field, int part, int maxLen,
                     int* truncated, char* text) {
    MORVELL_UTIL* u = U();
    if (truncated) *truncated = 0;
    if (text) text[0] = 0;
    if (Refuse(u, kSrcFieldText)) return TopErr(u);
    if (!run) return Fail(u, kSrcFieldText, 0xD003);
    if (!text || maxLen < 0) return Fail(u, kSrcFieldText, 0xD001);
    switch (Imp_RunKind(run)) {
    case IMP_KIND_DELIMITED:
    case IMP_KIND_WEBFORM: {
        if (!run->scan) return Fail(u, kSrcFieldText, 0xD011);
        static std::vector<char> keep;
        char* buf = WorkBuffer(keep, size_t(maxLen) + 1);
        const int rc = run->scan->GetRcdData(record, field, maxLen, buf);
        if (rc > 0) return rc;
        if (Pending(u)) return Leave(u, kSrcFieldText);
        if (rc == -1 && truncated) *truncated = 1;
        return TrimmedCopy(buf, maxLen, truncated, text);
    }
    case IMP_KIND_SQL:
    case IMP_KIND_MDB: {
        if (!run->db) return Fail(u, kSrcFieldText, 0xD011);
        // One byte more than the caller takes, so a cut value is seen.
        static std::vector<char> keep;
        char* buf = WorkBuffer(keep, size_t(maxLen) + 2);
        const int rc = Ado_ReadFieldText(run->db, record, field, maxLen + 2, buf);
        if (rc > 0) return rc;
        if (Pending(u)) return Leave(u, kSrcFieldText);
        if (rc == -1) return -1;
        return TrimmedCopy(buf, maxLen, truncated, text);
    }
    case IMP_KIND_POLLMARK:
    case IMP_KIND_OPTIREAD: {
        if (!run->pml) return Fail(u, kSrcFieldText, 0xD011);
        int rc = run->pml->GotoRecord(record);
        if (rc > 0) return rc;
        const char* value = nullptr;
        rc = run->pml->GetFieldValueStr(field, part > 0 ? 1 : 0, &value, 0);
        if (rc > 0) return rc;
        if (rc < 0 || !value) return -1;
        return TrimmedCopy(value, maxLen, truncated, text);
    }
    default:
        return Fail(u, kSrcFieldText, 0xD011);
    }
}

void Imp_CleanText(char* text, int keepCr) {
    if (!text) return;
    const char* in = text;
    while (*in && uint8_t(*in) <= 32)
        ++in;
    // A leading doubled quote of a text without line ends stays whole.
    const bool keepFirstPair = !keepCr && *in == '"';
    char* out = text;
    bool afterQuote = false;
    for (const char* p = in; *p; ++p) {
        const uint8_t c = uint8_t(*p);
        if (c == '\r' || c == '\n') {
            if (c == '\r' && p[1] == '\n') ++p;
            *out++ = keepCr ? '\r' : '\\';
            afterQuote = false;
        } else if (c < 32) {
            afterQuote = false;
        } else if (c == '"' && afterQuote) {
            afterQuote = false; // the second of a pair
        } else {
            *out++ = char(c);
            afterQuote = c == '"' && !(keepFirstPair && p == in);
        }
    }
    while (out > text && uint8_t(out[-1]) <= 32)
        --out;
    *out = 0;
}

void Imp_NoteError(IMPORT_RUN* run, int32_t record, int code) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNoteError)) return;
    if (!run) return Report(u, kSrcNoteError, 0xD003);
    if (run->convErrors == 0) run->convFirstError = record;
    ++run->convErrors;
    if (code <= -1 && code >= -32) run->convErrorSet |= 1u << (-code - 1);
    run->convErrorSeen = 1;
}

int32_t Imp_RecordOfForm(IMPORT_RUN* run, int32_t form, int question, int part) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRecordOfForm)) return 0;
    if (!run) return -1;
    if (form < 1 || form > run->formsBefore + run->formsAdded)
        return Fail(u, kSrcRecordOfForm, 0xD005), 0;
    const int32_t* matched = run->matched;
    if (!matched || BlkSize(matched) < form * 4) return 0;
    const int32_t record = matched[form - 1];
    if (question == 0 && part == 3 && Imp_RecordMarked(run->keepIdMarks, record)) return 0;
    return record;
}

int Imp_SourceText(IMPORT_RUN* run, int32_t record, int field, int part, std::string* text,
                   int* cut) {
    MORVELL_UTIL* u = U();
    if (cut) *cut = 0;
    if (text) text->clear();
    if (Refuse(u, kSrcSourceText)) return TopErr(u);
    if (!run || !text) return Fail(u, kSrcSourceText, 0xD003);
    if (IMP_CORRECTIONS* corr = run->corrections) {
        const char* fixed = nullptr;
        if (ImpCorr_SlotOfField(corr, field) >= 0 && ImpCorr_GetText(corr, field, record, &fixed)) {
            if (!fixed || !*fixed) return -1;
            size_t n = std::strlen(fixed);
            if (n > size_t(kImpConvTextMax)) {
                n = size_t(kImpConvTextMax);
                if (cut) *cut = 1;
            }
            text->assign(fixed, n);
            return 0;
        }
        if (Pending(u)) return Leave(u, kSrcSourceText);
    }
    static std::vector<char> keep;
    char* buf = WorkBuffer(keep, size_t(kImpConvTextMax) + 1);
    int truncated = 0;
    const int rc = Imp_GetFieldText(run, record, field, part, kImpConvTextMax, &truncated, buf);
    if (rc > 0) return rc;
    if (cut) *cut = truncated;
    if (rc < 0) return -1;
    text->assign(buf);
    return 0;
}

bool Imp_BoxMarked(const char* text) {
    if (!text) return false;
    if (std::tolower(uint8_t(text[0])) == 'o' && std::tolower(uint8_t(text[1])) == 'n' && !text[2])
        return true;
    return text[0] && std::strchr("YyTt1", text[0]) != nullptr;
}

int Imp_MultiAnswerText(const char* text, int other, std::string* out) {
    out->clear();
    if (!text) text = "";
    std::string codes;
    for (const char* p = text; *p; ++p) {
        const uint8_t c = uint8_t(*p);
        if (std::isdigit(c) || c == '-' || c == '+') {
            codes += char(c);
        } else if (c < '!' || std::strchr(",;\t()[]{}", c)) {
            codes += ' ';
        } else {
            *out = text;
            if (other) *out += "; Other";
            return 0;
        }
    }
    if (other) codes += " 254";
    const size_t b = codes.find_first_not_of(' ');
    if (b != std::string::npos) *out = codes.substr(b, codes.find_last_not_of(' ') - b + 1);
    return 1;
}

int Imp_ConvertField(IMPORT_RUN* run, int32_t record, int question, int part, int checkOnly,
                     void* value, int logErrors) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcConvert)) return TopErr(u);
    if (!run) return Fail(u, kSrcConvert, 0xD003);
    if (!value && !checkOnly) return Fail(u, kSrcConvert, 0xD001);
    if (checkOnly) value = nullptr;
    const IMPORT_MAP* map = &run->working;
    int field = 0;
    const IMPORT_FIELD* entry = ImpMap_FindField(map, question, part, 0, &field);
    if (!entry || field < 1) return Fail(u, kSrcConvert, 0xD005);
    if (run->flags & (IMP_RUN_OWN_QSTNR | IMP_RUN_TAGGED)) return Fail(u, kSrcConvert, 0xD011);
    auto noted = [&](int rc) {
        if (logErrors && rc < -1) Imp_NoteError(run, record, rc);
        return rc;
    };

    SCALE_RCD* sc = nullptr;
    if (question > 0) {
        sc = Qst_GetScale(Qst_ProjectStore(), question);
        if (!sc || !sc->ansSize) return Fail(u, kSrcConvert, 0xD011);
    }
    // The Other text first: present when not empty.
    std::string other;
    if (question > 0 && part == 0) {
        int otherField = 0;
        ImpMap_FindField(map, question, 1, 0, &otherField);
        if (otherField > 0) {
            int cut = 0;
            const int rc = Imp_SourceText(run, record, otherField, 1, &other, &cut);
            if (rc > 0) return rc;
            if (Pending(u)) return Leave(u, kSrcConvert);
        }
    }
    std::string text;
    int cut = 0;
    int rc = Imp_SourceText(run, record, field, part, &text, &cut);
    if (rc > 0) return rc;
    if (Pending(u)) return Leave(u, kSrcConvert);
    if (cut) noted(-7);
    Imp_CleanText(text.data(), 1);
    text.resize(std::strlen(text.c_str()));

    if (question == -1) {
        if (value) std::memset(value, 0, 4);
        if (text.empty()) return -1;
        const long n = std::strtol(text.c_str(), nullptr, 10);
        if (n < 1 || n > run->formsBefore) return noted(-8);
        const int32_t v = int32_t(n);
        if (value) std::memcpy(value, &v, 4);
        return 0;
    }
    if (question == 0) {
        if (text.empty()) return -1;
        return noted(HeaderValue(part, text, value));
    }

    if (value) Scale_ClearAnsValue(sc, value, part);
    const int kind = Scale_Kind(sc);
    const bool boxes = part == 0 && (kind == SC_CHECKBOX || kind == SC_RANK);
    const bool multi = part == 0 && kind == SC_CHECKBOX && Scale_IsMulti(sc);
    const IMPORT_QST_SETTINGS settings =
        run->qstSettings && question <= run->qstSettingsCount ? run->qstSettings[question - 1] : 0;
    const int valueMap = int((settings & IMP_QS_VALMAP_MASK) >> IMP_QS_VALMAP_SHIFT);
    const bool spread = multi && (run->flags & (IMP_RUN_TABLE | IMP_RUN_SQL | IMP_RUN_MDB)) &&
                        ((map->flags & IMP_MAP_SPLIT_BOXES) || (entry->flags & IMP_FLD_S_MARK));
    if (part == 0 && valueMap && (boxes || kind == SC_RATING) && Scale_GetImpExpMap(sc, valueMap))
        return Fail(u, kSrcConvert, 0xD011);
    if (part == 0 && (kind == SC_CHECKBOX || kind == SC_RATING || kind == SC_RANK) &&
        text == "999")
        text.clear();

    std::string composed = text;
    int codes = 0;
    if (spread) {
        rc = SpreadCodes(run, record, question, field, sc, !other.empty(), &composed);
        if (rc > 0) return rc;
        if (rc < 0) return noted(rc);
        while (!composed.empty() && composed.back() == ' ')
            composed.pop_back();
        codes = 1;
    } else if (text.empty() && other.empty()) {
        return -1;
    } else if (boxes && !multi && !other.empty()) {
        composed = "254";
        codes = 1;
    } else if (multi) {
        codes = Imp_MultiAnswerText(text.c_str(), !other.empty(), &composed);
    }
    if (composed.empty()) return -1;

    ANS_CHECK_OPTS opts{};
    opts.flags = uint16_t(settings & 0xFFFF);
    opts.minAns = uint8_t(settings >> IMP_QS_MIN_SHIFT);
    opts.maxAns = uint8_t(settings >> IMP_QS_MAX_SHIFT);
    rc = value ? Scale_ParseAnsText(sc, composed.c_str(), value, part, codes, nullptr, &opts,
                                    nullptr, gWork)
               : Scale_CheckAnsText(sc, composed.c_str(), part, codes, nullptr, &opts, nullptr);
    if (Pending(u)) return Leave(u, kSrcConvert);
    return rc < -1 ? noted(rc) : rc;
}

int Imp_GetAnswer(IMPORT_RUN* run, int question, int part, int32_t record, int32_t form,
                  int merge, void* value, int logErrors) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcGetAnswer)) return TopErr(u);
    if (!run) return Fail(u, kSrcGetAnswer, 0xD003);
    if (!value) return Fail(u, kSrcGetAnswer, 0xD001);
    const IMPORT_MAP* map = &run->working;
    int field = 0;
    const IMPORT_FIELD* entry = ImpMap_FindField(map, question, part, 0, &field);
    const bool mapped = entry && field > 0;
    const bool existing = form >= 1 && form <= run->formsBefore;
    auto convert = [&]() {
        return mapped ? Imp_ConvertField(run, record, question, part, 0, value, logErrors) : -1;
    };

    if (question > 0) {
        SCALE_RCD* sc = Qst_GetScale(Qst_ProjectStore(), question);
        if (!sc || !sc->ansSize) return Fail(u, kSrcGetAnswer, 0xD011);
        Scale_ClearAnsValue(sc, value, part);
        const int rc = convert();
        if (rc > 0 || !merge || !existing) return rc;
        if (!mapped || (entry->flags & IMP_FLD_R_MARK)) return -2;
        switch ((map->keyOpts >> 7) & 3) {
        case 2:
            return rc;
        case 3:
            return rc == 0 ? 0 : -2;
        default:
            return -2;
        }
    }
    if (question == -1) {
        std::memset(value, 0, 4);
        const int rc = convert();
        if (rc != -1) return rc;
        std::memcpy(value, &record, 4);
        return 0;
    }
    if (question != 0 || part < 0 || part > 3) return Fail(u, kSrcGetAnswer, 0xD005);
    std::memset(value, 0, 32);
    if (part == 3 && merge &&
        (Imp_RecordMarked(run->newIdMarks, record) || (!existing && !mapped))) {
        char uid[14] = {};
        GetMorvellUID(uid);
        std::memcpy(value, uid, 14);
        return 0;
    }
    if (run->flags & (IMP_RUN_OWN_QSTNR | IMP_RUN_TAGGED)) {
        if (merge && existing) return -2;
        return Fail(u, kSrcGetAnswer, 0xD011); // read from the source's own header fields
    }
    const int rc = convert();
    if (rc != -1) return rc;
    if (merge && existing && part >= 1) return -2;
    switch (part) {
    case 0: {
        const uint32_t word = uint32_t(map->intoQstnr & 0x3FF) << 4;
        std::memcpy(value, &word, 4);
        return 0;
    }
    case 1:
        std::memcpy(value, run->defCreator, 13);
        static_cast<char*>(value)[12] = 0;
        return 0;
    case 2:
        std::memcpy(value, &run->defCreated, sizeof run->defCreated);
        return 0;
    default:
        return -1;
    }
}
