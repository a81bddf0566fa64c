// The conversion of one import record into a form's answers.
#include "interchange/imp_conv.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "answers/ans_access.h"
#include "answers/ans_db.h"
#include "answers/sdf.h"
#include "interchange/ado_db.h"
#include "interchange/imp_fix.h"
#include "interchange/imp_run.h"
#include "interchange/pml_project.h"
#include "platform/base/files.h"
#include "pmlformat/pml_file.h"
#include "pmlformat/pml_uid.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/docsettings.h"
#include "project/project.h"
#include "questionnaire/calendar.h"
#include "questionnaire/numfmt.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_conv.h"
#include "questionnaire/scale_edit.h"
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

// ---- sources that hold answers by question ----

bool OwnSource(const IMPORT_RUN* run) {
    return (run->flags & (IMP_RUN_OWN_QSTNR | IMP_RUN_TAGGED)) != 0;
}

// The map entry of question and part; a source with its own questionnaire
// maps one field per question, whatever the part.
const IMPORT_FIELD* FindEntry(const IMPORT_RUN* run, int question, int part, int* field) {
    const int p = OwnSource(run) && question > 0 ? 0 : part;
    const IMPORT_FIELD* e = Imp_MapEntry(run, question, p, field);
    if (!e && field) *field = 0;
    return e;
}

// The slot and part a source field stands for: 1 with them, 0 for a field
// past the source's (a map made for a longer source reads nothing there),
// or -1 with the error.
int SourceSlot(IMPORT_RUN* run, int field, int* slot, int* part) {
    *slot = *part = 0;
    if (field > run->fieldCount && run->fieldCount >= 5) return 0;
    return Imp_SplitFieldIndex(run, field, slot, part) ? 1 : -1;
}

// The answer table of a tagged source: its questions' fields from the
// last build (the run's), the file's name and time for header defaults.
ANS_PML_IMPORT TaggedTable(const IMPORT_RUN* run) {
    ANS_PML_IMPORT t{};
    int count = 0;
    t.fieldOf = PmlProj_QstToFieldMap(&count);
    t.count = count;
    std::snprintf(t.baseName, sizeof t.baseName, "%s",
                  pbase::PathName(run->path ? run->path : "").c_str());
    t.fileTime = run->fileTime;
    Ans_SetDefDateTimeFmt(&t.format);
    return t;
}

// The answer layout of a survey data file or another project.
ANS_DB* SourceLayout(const IMPORT_RUN* run) {
    if (run->flags & IMP_RUN_SDF) return run->sdf ? run->sdf->layout : nullptr;
    return run->ansDb;
}

// The scale a source's slot was answered under.
const SCALE_RCD* SourceScale(const IMPORT_RUN* run, int slot) {
    if (slot <= 0) return nullptr;
    if (run->flags & IMP_RUN_TAGGED) return run->qst ? Qst_GetScale(run->qst, slot) : nullptr;
    const ANS_DB* db = SourceLayout(run);
    const ANS_FLD* f = db ? Ans_GetFld(db, slot, 0) : nullptr;
    return f ? Ans_GetDbScale(db, f->scale) : nullptr;
}

bool HasOtherText(const SCALE_RCD* s) {
    return Scale_Kind(s) == SC_CHECKBOX && Scale_HasOther(s);
}

// The stored value of slot (0 the form header) and part of a source
// record: 0, -1 none, or a file error. *isText tells a text pointer.
int ReadSourceValue(IMPORT_RUN* run, int slot, int part, int32_t record, void* value, int* isText) {
    MORVELL_UTIL* u = U();
    *isText = 0;
    std::memset(value, 0, 32);
    // A part the source's scale does not have holds nothing.
    if (slot > 0 && part > 0 && !HasOtherText(SourceScale(run, slot))) return -1;
    int rc = -1;
    if (run->flags & IMP_RUN_SDF) {
        if (!run->sdf) return Fail(u, kSrcFieldText, 0xD011);
        rc = Ans_SdfReadField(run->sdf, slot, part, record, value);
        *isText =
            rc == 0 && slot > 0 && (part > 0 || Scale_Kind(SourceScale(run, slot)) == SC_WRITTEN);
    } else if (run->flags & IMP_RUN_PROJECT) {
        if (!run->ansDb) return Fail(u, kSrcFieldText, 0xD011);
        if (record < 1 || record > run->ansDb->formCount) return -1;
        rc = Ans_ReadCell(run->ansDb, slot, part, record, value, 1, isText);
    } else if (run->flags & IMP_RUN_TAGGED) {
        if (!run->pml || !run->qst) return Fail(u, kSrcFieldText, 0xD011);
        const ANS_PML_IMPORT table = TaggedTable(run);
        if (slot > 0 && (slot >= table.count || !table.fieldOf || !table.fieldOf[slot])) return -1;
        rc = Ans_ReadPmlFileAns(run->pml, &table, run->qst, slot, part, record, value, isText);
    } else {
        return Fail(u, kSrcFieldText, 0xD011);
    }
    if (Pending(u)) return Leave(u, kSrcFieldText);
    return rc;
}

// A block's size as the run noted it when it made the block, else the heap's.
int32_t KnownBytes(const void* block, const void* noted, int32_t bytes) {
    return block && block == noted ? bytes : BlkSize(block);
}

// The labels of the document a record goes into.
SC_ANS_LABELS RecordLabels(const IMPORT_RUN* run, int32_t record) {
    const int16_t* docs = run->recordDocs;
    const int doc =
        docs && record >= 1 && KnownBytes(docs, run->docsBlock, run->docsBytes) >= record * 2
            ? docs[record - 1]
            : run->working.intoQstnr;
    const PROJECT* p = Proj_Get();
    const DOCUMENT* d = p && doc > 0
                            ? Proj_GetDoc(static_cast<const DOC_LIST*>(p->slot[PS_DOC_LIST]), doc)
                            : nullptr;
    const QSTNR_SETTINGS* q = d ? d->qstnr : nullptr;
    return {q ? q->other : nullptr, q ? q->noAnswer : nullptr};
}

ANS_CHECK_OPTS CheckOpts(IMPORT_QST_SETTINGS settings) {
    ANS_CHECK_OPTS opts{};
    opts.flags = uint16_t(settings & 0xFFFF);
    opts.minAns = uint8_t(settings >> IMP_QS_MIN_SHIFT);
    opts.maxAns = uint8_t(settings >> IMP_QS_MAX_SHIFT);
    return opts;
}

// Whether a stored answer passes into the target scale as it was read:
// compatible scales, and nothing the question's import settings would
// test or change (a run without settings for the question has none).
bool KeepsStoredValue(const SCALE_RCD* src, const SCALE_RCD* dst, bool cleaned,
                      IMPORT_QST_SETTINGS settings, bool multi) {
    if (!Scale_IsAnsCompatible(src, dst, 0)) return false;
    if (!cleaned) return true;
    const ANS_CHECK_OPTS o = CheckOpts(settings);
    if (o.minAns || (multi && o.maxAns)) return false;
    const bool longKept = (src->flags & 0x180) != 0x180 || (settings & IMP_QS_MULTILINE);
    const bool written = Scale_Kind(dst) == SC_WRITTEN;
    const int filter = int((dst->flags >> 11) & 0xF);
    return (!written && !dst->pattern) || (written && !dst->pattern && !filter && longKept) ||
           ((settings & IMP_QS_FILTER_MASK) == 2 && longKept);
}

// A written answer or Other text read from a source that holds answers by
// question, whose line breaks the target question does not take: joined in
// the work area as the parser joins those of a text source, and noted.
void JoinStoredLines(IMPORT_RUN* run, const SCALE_RCD* sc, int part, const ANS_CHECK_OPTS& opts,
                     void* value) {
    if ((part == 0 && Scale_Kind(sc) != SC_WRITTEN) || Scale_KeepsAnsLines(sc, &opts)) return;
    const char* text = Scale_WrittenText(value);
    if (!text ||
        !std::any_of(text, text + std::strlen(text), [](char c) { return uint8_t(c) < 32; }))
        return;
    std::snprintf(gWork, sizeof gWork, "%s", text);
    if (Scale_JoinAnsLines(gWork) > 0) run->convJoined = 1;
    const char* ref = gWork;
    std::memcpy(value, &ref, sizeof ref);
}

// The stored answer of the source's slot, as read or carried
// across into the target scale.
int StoredAnswer(IMPORT_RUN* run, int32_t record, int part, int slot, const SCALE_RCD* sc,
                 bool cleaned, IMPORT_QST_SETTINGS settings, bool multi,
                 const SC_ANS_LABELS* labels, void* value) {
    MORVELL_UTIL* u = U();
    uint8_t read[32];
    if (value) Scale_ClearAnsValue(sc, value, part);
    const SCALE_RCD* src = SourceScale(run, slot);
    if (!src) return -1;
    int isText = 0;
    int rc = ReadSourceValue(run, slot, part, record, read, &isText);
    if (rc > 0) return rc;
    if (Pending(u)) return Leave(u, kSrcConvert);
    if (rc < 0) return -1;
    const ANS_CHECK_OPTS opts = CheckOpts(settings);
    if (KeepsStoredValue(src, sc, cleaned, settings, multi)) {
        if (cleaned) JoinStoredLines(run, sc, part, opts, read);
        if (value) std::memcpy(value, read, 32);
        return 0;
    }
    // Carried across by box labels: the answer and its Other text together.
    uint8_t main[32], other[32] = {};
    if (part == 0) {
        std::memcpy(main, read, 32);
        if (HasOtherText(sc)) {
            rc = ReadSourceValue(run, slot, 1, record, other, &isText);
            if (rc > 0) return rc;
            if (rc < 0) std::memset(other, 0, sizeof other);
        }
    } else {
        std::memcpy(other, read, 32);
        rc = ReadSourceValue(run, slot, 0, record, main, &isText);
        if (rc > 0) return rc;
        if (rc < 0) Scale_ClearAnsValue(src, main, 0);
    }
    if (Pending(u)) return Leave(u, kSrcConvert);
    const char* otherText = nullptr;
    std::memcpy(&otherText, other, sizeof otherText);
    uint8_t scratch[32];
    void* to = value ? value : scratch;
    rc = Scale_ConvAns(to, part, src, sc, main, &otherText, labels, nullptr, &opts);
    if (Pending(u)) return Leave(u, kSrcConvert);
    if (rc == 0 && cleaned) JoinStoredLines(run, sc, part, opts, to);
    return rc;
}

// With a value mapping: each token of the text looked up among the
// mapping's texts, as the list of positions (a rating's as its values).
// 0 with the list, -1 empty, -12 a token the mapping does not know.
// Conversion rule: the delimited export writes the n/a box as "na" and the
// Other box as "ot" (the n/a box's legend is "xn"). Each such token of the
// text, alone or in a list split at semicolons, commas or blanks, becomes the
// position code (253 n/a, 254 Other) where the scale has that box.
std::string ExtraBoxCodes(const SCALE_RCD* sc, int kind, const std::string& text) {
    const bool na = Scale_HasNa(sc);
    const bool other = kind == SC_CHECKBOX && Scale_HasOther(sc);
    if (!na && !other) return text;
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t end = text.find_first_of(",; \t", i);
        const size_t stop = end == std::string::npos ? text.size() : end;
        std::string token = text.substr(i, stop - i);
        std::string low = token;
        for (char& c : low)
            c = char(std::tolower(uint8_t(c)));
        if (na && (low == "na" || low == "xn"))
            token = "253";
        else if (other && low == "ot")
            token = "254";
        out += token;
        if (stop < text.size()) out += text[stop];
        i = stop + 1;
    }
    return out;
}

int MappedCodes(const SCALE_RCD* sc, const SCALE_IMPEXP_MAP* vmap, const std::string& text,
                bool multi, bool other, std::string* out) {
    out->clear();
    const char* cur = text.c_str();
    char token[kScAnsTokenMax + 1];
    for (;;) {
        const int t = Scale_NextAnsToken(&cur, 1, multi ? 1 : 0, token);
        if (t == 1) break;
        const int pos = t == 0 ? Scale_FindPosByMapText(vmap, sc, token) : -1;
        if (pos < 1) return -12;
        const int code = Scale_Kind(sc) == SC_RATING && pos < 253 ? pos + sc->rateMin - 1 : pos;
        *out += std::to_string(code) + " ";
    }
    if (out->empty()) return -1;
    if (multi && other) *out += "254 ";
    return 0;
}

// ---- the pages list of a Wexform page file ----

// The question that takes the completed pages of a page file without a
// pages field of its own: the store's pages question (else the last one),
// when its scale takes several short written answers; 0 otherwise.
int PagesQst(const IMPORT_RUN* run) {
    if (!(run->flags & IMP_RUN_WEBFORM) || !(run->flags & IMP_RUN_WEB_PAGES) || run->pagesField)
        return 0;
    QST_STORE* s = Qst_ProjectStore();
    const int q = s && s->webPagesQst > 0 ? s->webPagesQst : Qst_Count(s);
    const SCALE_RCD* sc = q > 0 ? Qst_GetScale(s, q) : nullptr;
    return Scale_Kind(sc) == SC_WRITTEN && (sc->flags & 0x180) == 0x100 ? q : 0;
}

// This file's page with the pages an existing form already lists, and the
// finished mark, as "1;2;Done".
int PagesList(IMPORT_RUN* run, int question, const SCALE_RCD* sc, int32_t record, int32_t form,
              void* value) {
    MORVELL_UTIL* u = U();
    constexpr int kPagesMax = 2000;
    std::vector<bool> pages(kPagesMax + 1, false);
    bool done = false;
    if (run->pageCount >= 1 && run->pageCount <= kPagesMax) pages[size_t(run->pageCount)] = true;
    if (form > 0) {
        ANS_DB* db = Ans_ProjectDb();
        uint8_t v[32] = {};
        const int rc = db ? Ans_ReadColValue(db, question, 0, form, v, 1) : -1;
        if (rc > 0) return rc;
        if (Pending(u)) return Leave(u, kSrcGetAnswer);
        const char* stored = nullptr;
        if (rc == 0) std::memcpy(&stored, v, sizeof stored);
        char token[kScAnsTokenMax + 1];
        for (const char* cur = stored; cur && *cur;) {
            if (Scale_NextAnsToken(&cur, 1, 0, token) < 0) continue;
            if (MORVELL_UTIL::StrCmpi(token, "Done") == 0) {
                done = true;
                continue;
            }
            char* end = nullptr;
            const long n = std::strtol(token, &end, 10);
            if (end != token && !*end && n >= 1 && n <= kPagesMax) pages[size_t(n)] = true;
        }
    }
    if (run->completedField > 0) {
        char mark[21];
        int cut = 0;
        const int rc = Imp_GetFieldText(run, record, run->completedField, 0, 20, &cut, mark);
        if (rc > 0) return rc;
        if (Pending(u)) return Leave(u, kSrcGetAnswer);
        if (rc == 0 &&
            (MORVELL_UTIL::StrCmpi(mark, "on") == 0 || (mark[0] && std::strchr("1Tt", mark[0]))))
            done = true;
    }
    std::string list;
    for (int n = 1; n <= kPagesMax; ++n)
        if (pages[size_t(n)]) list += (list.empty() ? "" : ";") + std::to_string(n);
    if (done) list += list.empty() ? "Done" : ";Done";
    if (list.empty()) return -1;
    const int rc =
        Scale_ParseAnsText(sc, list.c_str(), value, 0, 0, nullptr, nullptr, nullptr, gWork);
    return Pending(u) ? Leave(u, kSrcGetAnswer) : rc;
}

bool CannotAnswer(const SCALE_RCD* s, int box) {
    const uint8_t* set = s->boxes ? s->boxes->noAnswer : nullptr;
    return set && box >= 1 && box <= kScMaxBoxes && (box - 1) / 8 < BlkSize(set) &&
           (set[(box - 1) / 8] >> ((box - 1) & 7) & 1);
}

// The code list of a question whose boxes come one per field. Boxes named
// by entries (a web form's multi-value fields, or a map that names them):
// every part-0 entry of the question marks its box code. Else
// the scale's positions take the fields from the first mapped one on.
// 0 with the list (empty: no box marked), -13 when the fields run out, or a
// file error (3 for a field cut at its limit).
int SpreadCodes(IMPORT_RUN* run, int32_t record, int question, int first, const SCALE_RCD* sc,
                bool byEntries, bool other, std::string* out) {
    MORVELL_UTIL* u = U();
    const IMPORT_MAP* map = &run->working;
    const int entries = map->fields ? std::min<int>(map->fieldCount, BlkSize(map->fields) / 4) : 0;
    out->clear();
    std::string text;
    int cut = 0;
    if (byEntries) {
        if (other) *out = "254 ";
        for (int f = 1; f <= entries; ++f) {
            const IMPORT_FIELD& e = map->fields[f - 1];
            if (!(e.flags & IMP_FLD_ASSIGNED) || e.question != question || ExpFld_Part(e) != 0)
                continue;
            const int rc = Imp_SourceText(run, record, f, 0, &text, &cut);
            if (rc > 0) return rc;
            if (Pending(u)) return TopErr(u);
            if (text.size() > size_t(kScAnsTokenMax)) text.resize(size_t(kScAnsTokenMax));
            // The Other box is marked once, by its text when there is one.
            if (rc == 0 && Imp_BoxMarked(text.c_str()) && !(other && ExpFld_Box(e) == 254))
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

// ---- quick readers of a pending delimited import's fields ----
//
// The answer of a field of a pending delimited import depends on its own
// text alone when it feeds part 0 of a question without a value mapping,
// an Other field, corrections or box spreading, and neither the import
// settings nor the scale test or rewrite the text (a pattern, a filter).
// Such a field gets a reader at its first cell. A cell whose text the
// reader takes plainly (digits, a number, a date of three numbers, a short
// text without quotes or controls) is stored from it straight from the scan
// buffer; every other text, and every text that gives no answer, goes the
// whole way, which alone counts errors. Both give the same answer.

// The longest cell text a reader takes; a longer one goes the whole way.
constexpr int kQuickTextMax = kScAnsTokenMax;

struct QuickReader {
    enum How : uint8_t { kUnknown, kWholeWay, kNumber, kCode, kDate, kText };
    How how = kUnknown;
    bool zeroCode = false; // "0" is a code (ratings: it names no box)
    char dateRole[3] = {}; // by token: 'd' day, 'm' month, 'y' year, 'h' year of the window
    int field = 0;
    const SCALE_RCD* sc = nullptr;
    uint8_t empty[32] = {}; // the scale's empty answer, as the parser starts it
    // Codes 0 to 255: whether the parser stores an answer for the code's
    // text, and that answer; worked out once by the parser itself.
    std::vector<uint8_t> codeStores;
    std::vector<std::array<uint8_t, 32>> codeValue;
};

// The readers of the pending run (one run is pending at a time).
struct QuickReaders {
    const IMPORT_RUN* run = nullptr;
    std::vector<QuickReader> byQuestion;
};
QuickReaders gQuick;
bool gQuickOn = true;

// Whether the import settings and the scale leave a text kind's text as it
// is: the parser applies a pattern or filter, and refuses mode 1 without
// one, unless the mode is 2.
bool TextKept(const SCALE_RCD* sc, IMPORT_QST_SETTINGS settings) {
    const int mode = int(settings & IMP_QS_FILTER_MASK);
    const int filter = int((sc->flags >> 11) & 0xF);
    return mode == 2 || (!sc->pattern && !filter && mode != 1);
}

// The roles of a date format's three numbers, or false for any other
// format (a time, a joined date, a day of the year, fewer parts).
bool DateRoles(const DATETIME_FMT& f, char roles[3]) {
    if (f.time[0] || !f.date[0] || f.date[0] == kScJoinSep) return false;
    int seen = 0;
    for (int i = 0; i < 3; ++i) {
        const char c = f.date[i + 1];
        const char role = c == 'a' || c == 'b'   ? 'd'
                          : c >= 'd' && c <= 'g' ? 'm'
                          : c == 'h'             ? 'h'
                          : c == 'i'             ? 'y'
                                                 : 0;
        if (!role) return false;
        const int bit = role == 'd' ? 1 : role == 'm' ? 2 : 4;
        if (seen & bit) return false;
        seen |= bit;
        roles[i] = role;
    }
    return true;
}

// The reader of question's part 0, made at its first cell.
void MakeReader(IMPORT_RUN* run, int question, QuickReader* r) {
    r->how = QuickReader::kWholeWay;
    if (Imp_RunKind(run) != IMP_KIND_DELIMITED || !run->scan) return;
    int field = 0;
    if (!FindEntry(run, question, 0, &field) || field < 1) return;
    int otherField = 0;
    Imp_MapEntry(run, question, 1, &otherField);
    if (otherField > 0) return;
    if (run->corrections && ImpCorr_SlotOfField(run->corrections, field) >= 0) return;
    if (Pending(U())) return;
    const SCALE_RCD* sc = Qst_GetScale(Qst_ProjectStore(), question);
    if (!sc || !sc->ansSize || sc->ansSize > 32) return;
    const IMPORT_QST_SETTINGS settings =
        run->qstSettings && question <= run->qstSettingsCount ? run->qstSettings[question - 1] : 0;
    if ((settings & IMP_QS_VALMAP_MASK) >> IMP_QS_VALMAP_SHIFT) return;
    r->field = field;
    r->sc = sc;
    Scale_ClearAnsValue(sc, r->empty, 0);
    const int kind = Scale_Kind(sc);
    switch (kind) {
    case SC_NUMBERS:
        if (TextKept(sc, settings)) r->how = QuickReader::kNumber;
        return;
    case SC_WRITTEN:
        if (TextKept(sc, settings)) r->how = QuickReader::kText;
        return;
    case SC_DATETIME:
        if (TextKept(sc, settings) && DateRoles(sc->dtFmt, r->dateRole))
            r->how = QuickReader::kDate;
        return;
    case SC_RATING:
    case SC_RANK:
    case SC_CHECKBOX:
        if (kind == SC_CHECKBOX && Scale_IsMulti(sc)) return;
        break;
    default:
        return;
    }
    // A code's answer depends on the scale alone: its digits name no label,
    // and an n/a or Other word is no code.
    const ANS_CHECK_OPTS opts = CheckOpts(settings);
    r->codeStores.assign(256, 0);
    r->codeValue.assign(256, {});
    for (int c = 0; c < 256; ++c) {
        uint8_t* v = r->codeValue[size_t(c)].data();
        Scale_ClearAnsValue(sc, v, 0);
        const std::string text = std::to_string(c);
        r->codeStores[size_t(c)] =
            Scale_ParseAnsText(sc, text.c_str(), v, 0, 0, nullptr, &opts, nullptr, gWork) == 0;
    }
    if (Pending(U())) return;
    r->zeroCode = kind == SC_RATING;
    r->how = QuickReader::kCode;
}

// Stores an answer as the parser does: the scale's empty value with the
// answer's bytes over it, the scale's answer size of it.
void StoreAnswer(const QuickReader& r, const void* bytes, size_t n, void* value) {
    uint8_t v[32];
    std::memcpy(v, r.empty, sizeof v);
    std::memcpy(v, bytes, n);
    Scale_ClearAnsValue(r.sc, value, 0);
    std::memcpy(value, v, r.sc->ansSize);
}

bool AllDigits(const char* t, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (t[i] < '0' || t[i] > '9') return false;
    return n > 0;
}

// A number of the form [-]digits[.digits], as the parser reads it.
bool QuickNumber(const QuickReader& r, const char* t, size_t n, void* value) {
    const SCALE_RCD* sc = r.sc;
    if (n > 40) return false;
    const size_t sign = n && t[0] == '-' ? 1 : 0;
    const char* dot = static_cast<const char*>(std::memchr(t, '.', n));
    const size_t whole = dot ? size_t(dot - t) : n;
    if (!AllDigits(t + sign, whole - sign)) return false;
    if (dot && !AllDigits(dot + 1, n - whole - 1)) return false;
    double d = 0;
    const auto [end, ec] = std::from_chars(t, t + n, d);
    if (ec != std::errc() || end != t + n || !(std::fabs(d) < 3.4e38)) return false;
    const float f = static_cast<float>(d);
    if (Scale_IsNoValue(f) || (!Scale_IsNoValue(sc->numMin) && f < sc->numMin) ||
        (!Scale_IsNoValue(sc->numMax) && f > sc->numMax))
        return false;
    StoreAnswer(r, &f, 4, value);
    return true;
}

// A code of at most three digits, from the reader's table.
bool QuickCode(const QuickReader& r, const char* t, size_t n, void* value) {
    if (n > 3 || !AllDigits(t, n) || (t[0] == '0' && (n > 1 || !r.zeroCode))) return false;
    int c = 0;
    for (size_t i = 0; i < n; ++i)
        c = c * 10 + (t[i] - '0');
    if (c > 255 || !r.codeStores[size_t(c)]) return false;
    StoreAnswer(r, r.codeValue[size_t(c)].data(), r.sc->ansSize, value);
    return true;
}

// Three numbers of at most six digits, each after the first behind one of
// the separators the date parser takes between a date's parts.
bool QuickDate(const QuickReader& r, const char* t, size_t n, void* value) {
    int part[3] = {};
    size_t i = 0;
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            if (i >= n || !std::strchr("-/.,", t[i])) return false;
            ++i;
        }
        const size_t from = i;
        while (i < n && t[i] >= '0' && t[i] <= '9' && i - from < 6)
            part[k] = part[k] * 10 + (t[i++] - '0');
        if (i == from) return false;
    }
    if (i != n) return false;
    int day = 1, month = 1, year = 1980;
    for (int k = 0; k < 3; ++k) {
        const int x = part[k];
        switch (r.dateRole[k]) {
        case 'd':
            day = x;
            break;
        case 'm':
            if (x < 1 || x > 12) return false;
            month = x;
            break;
        case 'h':
            if (x > 99 && (x < 1980 || x > 2079)) return false;
            year = x;
            break;
        default:
            year = x;
            break;
        }
    }
    DATETIME_ANS d{};
    if (!Scale_SetDate(&d, day, month, year)) return false;
    DATETIME_ANS v{};
    Scale_PutAns(&v, Scale_AnsDay(&d), 0, true);
    const SCALE_RCD* sc = r.sc;
    if ((Scale_AnsIsSet(&sc->dtMin) &&
         Scale_CmpDateTimeAns(&sc->dtFmt, &v, &sc->dtFmt, &sc->dtMin) < 0) ||
        (Scale_AnsIsSet(&sc->dtMax) &&
         Scale_CmpDateTimeAns(&sc->dtFmt, &v, &sc->dtFmt, &sc->dtMax) > 0))
        return false;
    StoreAnswer(r, v.b, 5, value);
    return true;
}

// Question's part 0 of a pending delimited import's record read by its
// reader: 1 with *rc (0 stored, -1 empty, or a file error), 0 when the
// cell goes the whole way.
int QuickConvert(IMPORT_RUN* run, int32_t record, int question, void* value, int* rc) {
    if (!gQuickOn || run != Imp_Pending() || question < 1 || question > 32767) return 0;
    if (gQuick.run != run) gQuick = QuickReaders{run, {}};
    std::vector<QuickReader>& readers = gQuick.byQuestion;
    if (size_t(question) >= readers.size()) readers.resize(size_t(question) + 1);
    QuickReader& r = readers[size_t(question)];
    if (r.how == QuickReader::kUnknown) MakeReader(run, question, &r);
    if (r.how == QuickReader::kWholeWay) return 0;
    char buf[kQuickTextMax + 1];
    const int got = run->scan->GetRcdData(record, r.field, kQuickTextMax, buf);
    if (got != 0 || Pending(U())) return 0;
    // Trimmed as the whole way trims; quotes and controls go that way.
    const char* t = buf;
    size_t n = std::strlen(buf);
    while (n && uint8_t(*t) <= 32) {
        ++t;
        --n;
    }
    while (n && uint8_t(t[n - 1]) <= 32)
        --n;
    for (size_t i = 0; i < n; ++i)
        if (uint8_t(t[i]) < 32 || t[i] == '"') return 0;
    if (n == 0) {
        if (value) Scale_ClearAnsValue(r.sc, value, 0);
        *rc = -1;
        return 1;
    }
    uint8_t scratch[32];
    void* to = value ? value : scratch;
    bool stored = false;
    switch (r.how) {
    case QuickReader::kNumber:
        stored = QuickNumber(r, t, n, to);
        break;
    case QuickReader::kCode:
        stored = QuickCode(r, t, n, to);
        break;
    case QuickReader::kDate:
        stored = QuickDate(r, t, n, to);
        break;
    case QuickReader::kText: {
        // The parser keeps the text in the work area and stores a pointer.
        std::memcpy(gWork, t, n);
        gWork[n] = 0;
        const char* ref = gWork;
        Scale_ClearAnsValue(r.sc, to, 0);
        std::memcpy(to, &ref, sizeof ref);
        stored = true;
        break;
    }
    default:
        break;
    }
    if (!stored) return 0;
    *rc = 0;
    return 1;
}

} // namespace

void Imp_DropQuickReaders(const IMPORT_RUN* run) {
    if (run && gQuick.run == run) gQuick = QuickReaders{};
}

void Imp_UseQuickReaders(int on) {
    gQuickOn = on != 0;
}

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
    case IMP_KIND_TYPEWELL:
    case IMP_KIND_PROJECT:
    case IMP_KIND_DISKVANE:
    case IMP_KIND_POLLMARK:
    case IMP_KIND_OPTIREAD: {
        // Fields 1 to n-5 are the source's questions, then the header
        // parts 0 to 3 and the form number.
        int slot = 0, p = 0;
        const int found = SourceSlot(run, field, &slot, &p);
        if (found < 0) return Leave(u, kSrcFieldText);
        if (found == 0) return -1;
        if (slot == -1) return TrimmedCopy(std::to_string(record).c_str(), maxLen, truncated, text);
        if (slot > 0) p = part > 0 ? 1 : 0;
        if (run->flags & IMP_RUN_TAGGED) {
            if (!run->pml) return Fail(u, kSrcFieldText, 0xD011);
            static constexpr int kHeaderField[4] = {-4, -2, -3, -5};
            int tagged = 0;
            if (slot == 0) {
                tagged = kHeaderField[p & 3];
            } else {
                const ANS_PML_IMPORT t = TaggedTable(run);
                tagged = t.fieldOf && slot < t.count ? t.fieldOf[slot] : 0;
                if (!tagged) return -1;
            }
            int rc = run->pml->GotoRecord(record);
            if (rc > 0) return rc;
            const char* value = nullptr;
            rc = run->pml->GetFieldValueStr(tagged, slot > 0 ? p : 0, &value, 0);
            if (rc > 0) return rc;
            if (rc < 0 || !value) return -1;
            return TrimmedCopy(value, maxLen, truncated, text);
        }
        uint8_t v[32];
        int isText = 0;
        int rc = ReadSourceValue(run, slot, p, record, v, &isText);
        if (rc != 0) return rc;
        const char* formatted = nullptr;
        rc = Ans_FmtAnsText(SourceLayout(run), slot, p, SourceScale(run, slot), v, isText, 0,
                            &formatted);
        if (rc > 0) return rc;
        if (Pending(u)) return Leave(u, kSrcFieldText);
        if (rc < 0 || !formatted) return -1;
        return TrimmedCopy(formatted, maxLen, truncated, text);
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
    if (!matched || KnownBytes(matched, run->matchedBlock, run->matchedBytes) < form * 4) return 0;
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
    const IMPORT_FIELD* entry = FindEntry(run, question, part, &field);
    if (!entry || field < 1) return Fail(u, kSrcConvert, 0xD005);
    if (question > 0 && part == 0) {
        int rc = 0;
        if (QuickConvert(run, record, question, value, &rc)) return rc;
    }
    const bool own = OwnSource(run);
    auto noted = [&](int rc) {
        if (logErrors && rc < -1) Imp_NoteError(run, record, rc);
        return rc;
    };

    SCALE_RCD* sc = nullptr;
    int kind = 0;
    bool boxes = false, multi = false;
    IMPORT_QST_SETTINGS settings = 0;
    bool cleaned = false; // the run has the question's settings
    const SCALE_IMPEXP_MAP* vmap = nullptr;
    SC_ANS_LABELS labels{};
    int slot = 0; // the source's question, for a source with its own questionnaire
    if (question > 0) {
        sc = Qst_GetScale(Qst_ProjectStore(), question);
        if (!sc || !sc->ansSize) return Fail(u, kSrcConvert, 0xD011);
        kind = Scale_Kind(sc);
        boxes = part == 0 && (kind == SC_CHECKBOX || kind == SC_RANK);
        multi = part == 0 && kind == SC_CHECKBOX && Scale_IsMulti(sc);
        cleaned = run->qstSettings && question <= run->qstSettingsCount;
        settings = cleaned ? run->qstSettings[question - 1] : 0;
        const int valueMap = int((settings & IMP_QS_VALMAP_MASK) >> IMP_QS_VALMAP_SHIFT);
        if (part == 0 && valueMap && (boxes || kind == SC_RATING))
            vmap = Scale_GetImpExpMap(sc, valueMap);
        labels = RecordLabels(run, record);
        if (own) {
            int slotPart = 0;
            const int found = SourceSlot(run, field, &slot, &slotPart);
            if (found < 0) return Leave(u, kSrcConvert);
            if (found == 0) return -1;
        }
        // A question's stored answer; a header field mapped to a question
        // and a value mapping go by the text.
        if (slot > 0 && !vmap) {
            const int rc =
                StoredAnswer(run, record, part, slot, sc, cleaned, settings, multi, &labels, value);
            return rc < -1 ? noted(rc) : rc;
        }
    }
    // The Other text first: present when not empty.
    std::string other;
    if (question > 0 && part == 0) {
        int otherField = 0;
        if (own) {
            // The source's own Other text of the same question, uncorrected.
            if (slot > 0 && HasOtherText(sc)) {
                std::string buf(size_t(kImpConvTextMax) + 1, '\0');
                int cut = 0;
                const int rc =
                    Imp_GetFieldText(run, record, field, 1, kImpConvTextMax, &cut, buf.data());
                if (rc > 0) return rc;
                if (rc == 0) other = buf.c_str();
            }
        } else {
            Imp_MapEntry(run, question, 1, &otherField);
        }
        if (otherField > 0) {
            int cut = 0;
            const int rc = Imp_SourceText(run, record, otherField, 1, &other, &cut);
            if (rc > 0) return rc;
        }
        if (Pending(u)) return Leave(u, kSrcConvert);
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
    const bool spread = multi && (run->flags & (IMP_RUN_TABLE | IMP_RUN_SQL | IMP_RUN_MDB)) &&
                        ((map->flags & IMP_MAP_SPLIT_BOXES) || (entry->flags & IMP_FLD_S_MARK));
    const bool webMulti =
        multi && (run->flags & IMP_RUN_WEBFORM) && run->scan && run->scan->IsHtmlMultiVal(field);
    if (part == 0 && (kind == SC_CHECKBOX || kind == SC_RATING || kind == SC_RANK) && text == "999")
        text.clear();

    if (part == 0 && !vmap && (boxes || kind == SC_RATING)) text = ExtraBoxCodes(sc, kind, text);
    std::string composed = text;
    int codes = 0;
    if (boxes && !multi && !other.empty()) {
        composed = "254";
        codes = 1;
    } else if (spread || webMulti) {
        rc = SpreadCodes(run, record, question, field, sc,
                         webMulti || (map->flags & IMP_MAP_BY_NAMES), !other.empty(), &composed);
        if (rc > 0) return rc;
        if (rc < 0) return noted(rc);
        codes = 1;
    } else if (text.empty() && other.empty()) {
        return -1;
    } else if (vmap) {
        rc = MappedCodes(sc, vmap, text, multi, !other.empty(), &composed);
        if (rc < 0) return noted(rc);
        // A list of several boxes is read as codes: the parser's own
        // separator is the semicolon.
        codes = multi ? 1 : 0;
    } else if (multi) {
        codes = Imp_MultiAnswerText(text.c_str(), !other.empty(), &composed);
    }
    if (codes || vmap)
        while (!composed.empty() && composed.back() == ' ')
            composed.pop_back();
    if (composed.empty()) return -1;

    // A number is read whole: the parser would pass over words around its
    // digits and take "about 40k" for 40.
    if (kind == SC_NUMBERS && part == 0 && !sc->pattern && !((sc->flags >> 11) & 0xF) &&
        Scale_IsNoValue(Scale_ParseNumber(composed.c_str())))
        return noted(SC_ANS_UNUSABLE);
    const ANS_CHECK_OPTS opts = CheckOpts(settings);
    // The text's line breaks (CR since its cleaning) are joined by the
    // parser unless the question takes them.
    const bool joins = (kind == SC_WRITTEN || part == 1) && !Scale_KeepsAnsLines(sc, &opts) &&
                       composed.find('\r') != std::string::npos;
    rc = value ? Scale_ParseAnsText(sc, composed.c_str(), value, part, codes, nullptr, &opts,
                                    &labels, gWork)
               : Scale_CheckAnsText(sc, composed.c_str(), part, codes, nullptr, &opts, &labels);
    if (Pending(u)) return Leave(u, kSrcConvert);
    if (rc == 0 && joins) run->convJoined = 1;
    return rc < -1 ? noted(rc) : rc;
}

int Imp_GetAnswer(IMPORT_RUN* run, int question, int part, int32_t record, int32_t form, int merge,
                  void* value, int logErrors) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcGetAnswer)) return TopErr(u);
    if (!run) return Fail(u, kSrcGetAnswer, 0xD003);
    if (!value) return Fail(u, kSrcGetAnswer, 0xD001);
    const bool existing = form >= 1 && form <= run->formsBefore;
    // A quick reader's answer is the converted field's, which a new form
    // takes as it is.
    if (question > 0 && part == 0 && !(merge && existing)) {
        int rc = 0;
        if (QuickConvert(run, record, question, value, &rc)) return rc;
    }
    const IMPORT_MAP* map = &run->working;
    int field = 0;
    const IMPORT_FIELD* entry = FindEntry(run, question, part, &field);
    const bool mapped = entry && field > 0;
    auto convert = [&]() {
        return mapped ? Imp_ConvertField(run, record, question, part, 0, value, logErrors) : -1;
    };

    if (question > 0) {
        SCALE_RCD* sc = Qst_GetScale(Qst_ProjectStore(), question);
        if (!sc || !sc->ansSize) return Fail(u, kSrcGetAnswer, 0xD011);
        Scale_ClearAnsValue(sc, value, part);
        if (part == 0 && question == PagesQst(run))
            return PagesList(run, question, sc, record, existing ? form : 0, value);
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
    int rc = -1;
    if (OwnSource(run)) {
        if (merge && existing) return -2;
        // The header part the mapped trailing field stands for, as stored.
        int slot = 0, slotPart = 0;
        const int found = mapped ? SourceSlot(run, field, &slot, &slotPart) : 0;
        if (found < 0) return Leave(u, kSrcGetAnswer);
        if (found == 0) {
            rc = -1;
        } else if (slot == 0 && slotPart == part) {
            int isText = 0;
            rc = ReadSourceValue(run, 0, part, record, value, &isText);
            if (rc > 0) return rc;
            if (Pending(u)) return Leave(u, kSrcGetAnswer);
            if (rc == 0) return 0;
        } else {
            rc = convert();
        }
    } else {
        rc = convert();
    }
    if (rc != -1) return rc;
    if (merge && existing && part >= 1) return -2;
    std::memset(value, 0, 32);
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
