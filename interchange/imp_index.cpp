// Source indexing and field matching: counting a source's records and fields,
// the sample texts of the import sheet's field grid, the field names, and the
// automatic map (by header names, web-form field names, and the questions of
// a source with its own questionnaire).
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "answers/ans_access.h"
#include "answers/ans_db.h"
#include "answers/sdf.h"
#include "interchange/ado_db.h"
#include "interchange/imp_run.h"
#include "interchange/log_text.h"
#include "pmlformat/pml_file.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/project.h"
#include "questionnaire/qst_fields.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_edit.h"
#include "report/rpt_util.h"
#include "tiles/tile_ref.h"
#include "util/packedstr.h"
#include "util/progress.h"
#include "util/scanfile.h"
#include "util/scanhtml.h"

using namespace rptutil;
using logtext::Cut;
using logtext::Fmt;

// Counts an import source's records and fields, collects sample texts for each field and works out
// which project question each field belongs to. Imp_IndexSource drops the run's earlier samples,
// then picks one of three indexers by source kind: tables, web forms, or a source with its own
// questionnaire. An indexer stores the counts in the run, writes labels (and, for tables and web
// forms, values) into a Samples area, and enters targets in the map through Assign. On success
// Imp_IndexSource packs the samples into the run, where Imp_FieldSample reads them. A result of 0
// means indexed, -1 no records and -2 no fields or questions; after a failure Imp_OpenFaultCause
// words the cause from the counts left in the run.
int Imp_IndexSource(IMPORT_RUN* run, void* window, int noSamples, int toWorking);
int Imp_AddSample(char* slot, const char* value, int length, int* values);
void ImpMap_MatchNames(IMPORT_MAP* m, const PACKEDSTR* names, int count, int otherTexts);
void ImpMap_SetFormFields(IMPORT_MAP* m, const PACKEDSTR* names);
void Imp_CleanFieldText(char* text, int crFlag);

namespace {

// These go to Refuse, Fail, Report and Leave to tell which routine a result came from, so each
// entry point keeps its own.
enum : uint16_t {
    kSrcIndex = 0x6903,
    kSrcMatchNames = 0x6920,
    kSrcFormFields = 0x6921,
};

// One byte more than the longest sample, for the terminating zero.
constexpr int kSlot = kImpSampleMax + 1;

// Null equals nothing here, not even another null, so two missing names do not count as a match.
// The casts to uint8_t matter: tolower is undefined for negative char values, which accented
// letters can give.
bool SameNoCase(const char* a, const char* b) {
    if (!a || !b) return false;
    for (; *a && *b; ++a, ++b)
        if (std::tolower(uint8_t(*a)) != std::tolower(uint8_t(*b))) return false;
    return *a == *b;
}

// Writes one map entry, replacing whatever target and flags it had. Targets 0 and -1 are valid, so
// a reader must test IMP_FLD_ASSIGNED to tell a form field from a field without a target. Part and
// position share the flags word: the part in the low bits, the position shifted above it, each
// masked so that it cannot spill into the other. A field number outside the map is ignored without
// an error.
void Assign(IMPORT_MAP* m, int field, int target, int part, int position) {
    if (!m->fields || field < 1 || field > m->fieldCount) return;
    IMPORT_FIELD& f = m->fields[field - 1];
    f.question = int16_t(target);
    f.flags = uint16_t((part & EXP_FLD_PART_MASK) |
                       ((position & EXP_FLD_BOX_MASK) << EXP_FLD_BOX_SHIFT) | IMP_FLD_ASSIGNED);
}

// The sample area of one indexing: 2000 slots of 101 bytes and a value count
// per slot.
struct Samples {
    std::vector<char> text;
    std::vector<int> values;
    bool on = false;
    // Until this is called, Slot returns null, so Label does nothing and Add returns 0. That is
    // how an indexing without samples runs through the same code.
    void Start() {
        text.assign(size_t(kImpSampleSlots) * kSlot, 0);
        values.assign(kImpSampleSlots, 0);
        on = true;
    }
    char* Slot(int field) {
        return on && field >= 1 && field <= kImpSampleSlots ? &text[size_t(field - 1) * kSlot]
                                                            : nullptr;
    }
    void Label(int field, const std::string& label) {
        // A label too long for the slot is cut by snprintf. The label is not counted as a value,
        // so the first value follows it without a comma.
        if (char* s = Slot(field)) std::snprintf(s, kSlot, "%s", label.c_str());
    }
    // 1 while the slot takes more values.
    int Add(int field, const char* value) {
        char* s = Slot(field);
        if (!s) return 0;
        return Imp_AddSample(s, value, int(std::strlen(value)), &values[size_t(field - 1)]);
    }
    // Gives the list one entry per field, in field order, so entry n - 1 belongs to field n. A
    // slot that was never written becomes an empty text rather than a gap, and fields past the
    // slots get no entry.
    PACKEDSTR* Pack(int count) {
        if (!on || count <= 0) return nullptr;
        if (count > kImpSampleSlots) count = kImpSampleSlots;
        std::vector<const char*> p(static_cast<size_t>(count), nullptr);
        for (int i = 0; i < count; ++i)
            p[size_t(i)] = &text[size_t(i) * kSlot];
        PACKEDSTR* list = nullptr;
        Create(&list, count, int(sizeof(const char*)), p.data());
        return list;
    }
};

// Entry n - 1 is the name of field n, which the name matching relies on, so callers must add empty
// names too. No names at all gives null, not an empty list.
PACKEDSTR* PackNames(const std::vector<std::string>& names) {
    if (names.empty()) return nullptr;
    std::vector<const char*> p;
    for (const std::string& n : names)
        p.push_back(n.c_str());
    PACKEDSTR* list = nullptr;
    Create(&list, int(p.size()), int(sizeof(const char*)), p.data());
    return list;
}

// Delimited text and database sources. A text file's samples are kept twice:
// from record 1, and in later from record 2 on, for a first record that
// holds names or is skipped.
int IndexTable(IMPORT_RUN* run, void* window, Samples& smp, Samples& later, IMPORT_MAP* target) {
    MORVELL_UTIL* u = U();
    const bool text = Imp_RunKind(run) == IMP_KIND_DELIMITED;
    if (text) {
        if (!run->scan) return Fail(u, kSrcIndex, 0xD011);
        const char delim = (run->flags & IMP_RUN_TAB) ? '\t' : ',';
        long records = 0, failing = 0;
        short fields = 0;
        // Result 10 is tried a second time with the third argument at 1. IMP_RUN_REINDEXED records
        // in the run that this second pass was needed.
        int rc =
            run->scan->ToDASCII(delim, kImpFieldValueMax, 0, &records, &fields, window, &failing);
        if (rc == 10) {
            // A first record of another field count is taken as a header.
            run->flags |= IMP_RUN_REINDEXED;
            rc = run->scan->ToDASCII(delim, kImpFieldValueMax, 1, &records, &fields, window,
                                     &failing);
        }
        // The counts are stored before the result is tested, because Imp_OpenFaultCause reads
        // stopRecord and fieldCount after a failure.
        run->recordCount = int32_t(records);
        run->fieldCount = fields;
        run->stopRecord = int32_t(failing);
        if (rc || Pending(u)) return rc ? rc : Leave(u, kSrcIndex);
    } else if (run->db) {
        run->fieldCount = run->db->fieldCount;
        run->recordCount = int32_t(run->db->recordCount);
    }
    if (run->recordCount <= 0 || run->fieldCount <= 0) return 0;
    // The field count stays in the run, so that Imp_OpenFaultCause can turn result 3 into a
    // message naming the actual number of fields.
    if (run->fieldCount > kImpSampleSlots) {
        smp.on = later.on = false;
        return 3;
    }
    // Indexed by a database field's class, 0 to 5. A higher class is labelled like class 0.
    static const char kTypeNames[6][16] = {"not importable", "text",      "integer",
                                           "decimal",        "date/time", "boolean"};
    std::vector<char> buf(kImpFieldValueMax + 1);
    const bool names = (run->flags & IMP_RUN_NAMES_FIRST) != 0;
    std::vector<std::string> nameList;
    for (int f = 1; f <= run->fieldCount; ++f) {
        if (!text) {
            const char* name = PACKEDSTR::GetStr(run->db->fieldNames, f - 1);
            const int cls = run->db->fieldClasses ? run->db->fieldClasses[f - 1] : 0;
            smp.Label(f, Fmt("%d [%s=%s]: ", f, name ? name : "", kTypeNames[cls <= 5 ? cls : 0]));
        } else {
            smp.Label(f, Fmt("Field %d: ", f));
            later.Label(f, Fmt("Field %d: ", f));
        }
        // Each flag drops to false when its slot is full, so the record loop can end long before
        // the last record of a big source.
        bool more = smp.on, moreLater = text && later.on;
        // Record 1 is read even when no samples are wanted if it holds the names, since the name
        // list is filled in this same loop. With samples off and names first, that makes exactly
        // one read per field.
        for (int r = 1; r <= run->recordCount && (more || moreLater || (names && r == 1)); ++r) {
            int rc = 0;
            buf[0] = 0;
            if (text) {
                rc = run->scan->GetRcdData(r, f, kImpFieldValueMax, buf.data());
            } else {
                const int cls = run->db->fieldClasses ? run->db->fieldClasses[f - 1] : 0;
                // A class 0 field is not read at all. It takes the same path as a value that gives
                // -1: the text is emptied, Imp_AddSample ignores it, and the sample shows the
                // label alone.
                rc = cls ? Ado_ReadFieldText(run->db, r, f, kImpFieldValueMax + 1, buf.data()) : -1;
                if (rc == -1) buf[0] = 0;
            }
            if (rc > 0) return rc;
            if (Pending(u)) return Leave(u, kSrcIndex);
            // Cleaning comes before the names are taken, so a quoted header such as "Age" is
            // matched without its quotes.
            Imp_CleanFieldText(buf.data(), 0);
            if (names && r == 1 && text)
                nameList.push_back(std::string(buf.data()).substr(0, kImpNameMax));
            if (more) more = smp.Add(f, buf.data()) != 0;
            // Record 1 is left out here, so a header does not show up among the sample values when
            // the map skips it.
            if (moreLater && r > 1) moreLater = later.Add(f, buf.data()) != 0;
        }
    }
    // The loop above ran at least once for each field, so the new list has exactly fieldCount
    // entries. The old list is freed first, as the run holds one list at a time.
    if (text && names) {
        run->fieldNames = FreeBlk(u, run->fieldNames);
        run->fieldNames = PackNames(nameList);
    }
    // This fills the working map even when the indexing itself is for the automatic one, because
    // the chosen name style belongs to the working map.
    if (run->working.nameStyle > 0 && run->fieldNames)
        ImpMap_MatchNames(&run->working, run->fieldNames, run->fieldCount, 0);
    if (!ImpMap_SizeFields(target, run->fieldCount + 1)) return Leave(u, kSrcIndex);
    return 0;
}

// Gives the end of a sample label for a decoded field name. Question numbers 0 and below stand for
// fields of the form itself. The result points to a fixed text or into *tmp, so the caller has to
// keep tmp alive and unchanged while using it.
const char* WebSuffix(int q, int sub, int part, const char* letters, int value, std::string* tmp) {
    if (q == -1) return " Form Document]: ";
    if (q == -2) {
        // Value 1 is the completed mark and pages follow it, so the page number is one less: value
        // 4 reads "File Page 3".
        if (value == 1) return " Form Completed]: ";
        *tmp = Fmt(" File Page %d]: ", value - 1);
        return tmp->c_str();
    }
    if (q == -3) return " Form Pages]: ";
    if (q == 0) {
        // The order is the form part number, 0 to 3, the same numbers that Assign stores for
        // target 0.
        static const char* const k[4] = {
            " Form Number]: ", " Form Source]: ", " Form DateTime]: ", " Form Unique ID]: "};
        return k[part & 3];
    }
    if (sub == 0) return " Forwarded]: ";
    switch (letters[0]) {
    case 'C':
        return part == 1 ? " Other Blank Text]: " : " Single-answer Boxes]: ";
    case 'D':
        return letters[1] == 'T' ? " Date/Times]: " : " Dates]: ";
    case 'K':
        return " Ranked]: ";
    case 'M':
        // The part is tested before the value, since the text of an Other box is a field of its
        // own and not one of the boxes.
        if (part == 1) return " Other Blank Text]: ";
        if (value == 253) return " Multi-checkbox Explicit NA]: ";
        if (value == 254) return " Multi-checkbox Other box]: ";
        if (value == 999) return " Multi-checkbox No Answer]: ";
        *tmp = Fmt(" Multi-checkbox %d]: ", value);
        return tmp->c_str();
    case 'N':
        return " Numbers]: ";
    case 'R':
        return " Ratings]: ";
    case 'T':
        return " Times]: ";
    case 'W':
        return " Written]: ";
    default:
        return "]: ";
    }
}

// Whether the project's question q takes the decoded web-form field; the
// answer position it goes to.
bool WebFieldAgrees(QST_STORE* s, int q, int sub, int part, const char* letters, int value,
                    int* position) {
    *position = 0;
    const QST_RCD* r = Qst_Get(s, q);
    const SCALE_RCD* sc = r ? Qst_GetScale(s, q) : nullptr;
    // The field carries the scale number it was made with. If the project's question now uses
    // another scale, the field is refused before any kinds are compared.
    if (!sc || r->scale != sub) return false;
    const int kind = Scale_Kind(sc);
    switch (letters[0]) {
    case 'W':
        return kind == SC_WRITTEN;
    case 'N':
        return kind == SC_NUMBERS;
    case 'R':
        return kind == SC_RATING;
    case 'K':
        return kind == SC_RANK;
    case 'D':
    case 'T': {
        if (kind != SC_DATETIME) return false;
        // A nonzero second byte of the format is taken to mean that the scale has that half. A
        // plain D field needs the date half; DT and T are decided by the time half.
        const bool date = sc->dtFmt.date[1] != 0;
        const bool time = sc->dtFmt.time[1] != 0;
        if (letters[0] == 'D' && letters[1] != 'T') return date;
        return time;
    }
    case 'C':
        // The box field itself (part 0) fits any single-answer checkbox scale, but the text field
        // needs a scale that has an Other box.
        return kind == SC_CHECKBOX && !Scale_IsMulti(sc) && (part == 0 || Scale_HasOther(sc));
    case 'M': {
        if (kind != SC_CHECKBOX || !Scale_IsMulti(sc)) return false;
        if (part == 1) return Scale_HasOther(sc);
        // An ordinary box keeps its own number as the position: with five boxes, value 3 gives
        // position 3. Other and NA boxes get the fixed positions 254 and 253, however many boxes
        // the scale has.
        if (value >= 1 && value <= Scale_GetBoxCount(sc)) {
            *position = value;
            return true;
        }
        if (Scale_IsOtherPos(sc, value)) {
            *position = 254;
            return true;
        }
        if (Scale_IsNaPos(sc, value)) {
            *position = 253;
            return true;
        }
        // Value 0 names no particular box and is accepted with position 0. Any other value that
        // got this far matches no box of the scale.
        return value == 0;
    }
    default:
        return false;
    }
}

int IndexWebForm(IMPORT_RUN* run, void* window, Samples& smp, IMPORT_MAP* target) {
    MORVELL_UTIL* u = U();
    if (!run->scan) return Fail(u, kSrcIndex, 0xD011);
    // These results of an earlier indexing are reset because the loop below only sets them when it
    // meets a matching field; old values would otherwise remain.
    run->flags &= ~IMP_RUN_WEB_PAGES;
    run->sameLayout = 1;
    run->pageCount = run->completedField = run->pagesField = 0;
    long records = 0, failing = 0;
    short fields = 0;
    int topQst = 0;
    // The last three arguments are the limits that ParseHtmlName gets below as well. Keep both
    // calls alike, or the scan and the name decoding would accept different fields.
    int rc = run->scan->ToHTML(&records, &fields, &topQst, window, &failing, kQstMax, 999, 250);
    run->recordCount = int32_t(records);
    run->fieldCount = fields;
    run->stopRecord = int32_t(failing);
    if (rc || Pending(u)) return rc ? rc : Leave(u, kSrcIndex);
    if (records <= 0 || fields <= 0) return 0;
    QST_STORE* s = Qst_ProjectStore();
    // A first, cheap answer: a question number above the project's count already rules out equal
    // questions. The loop can only lower this to 0, never raise it again.
    run->sameQsts = topQst == 0 || topQst <= Qst_Count(s) ? 1 : 0;
    if (!ImpMap_SizeFields(target, 0) || !ImpMap_SizeFields(target, fields + 1))
        return Leave(u, kSrcIndex);
    const SCANHTML* tbl = run->scan->m_pNames;
    std::vector<std::string> names;
    bool uid = false;
    std::vector<char> buf(kImpFieldValueMax + 1);
    for (int i = 1; tbl && i <= fields && i <= tbl->nNames; ++i) {
        const char* name = tbl->Name(i);
        // The name is added before it is decoded, so a bad or empty name still takes its place and
        // the list stays in step with the field numbers.
        names.push_back(name);
        int q = 0, sub = 0, part = 0, value = 0;
        char letters[3] = {};
        const int ok = u->ParseHtmlName(name, &q, &sub, &part, letters, &value, kQstMax, 999, 250);
        if (Pending(u)) return Leave(u, kSrcIndex);
        std::string tmp;
        const char* suffix = "?]: ";
        // An undecodable name marks the run but does not stop the indexing. The field stays
        // without a target, and its sample label ends in a question mark.
        if (!ok) {
            run->flags |= IMP_RUN_WEB_BAD_NAME;
        } else {
            suffix = WebSuffix(q, sub, part, letters, value, &tmp);
            if (q == 0 || q == -1) {
                const int p = q == -1 ? 0 : part & 3;
                Assign(target, i, 0, p, 0);
                if (p == 3) uid = true;
            } else if (q == -3) {
                // Once a field with the pages is seen, later single-page fields no longer change
                // pageCount or completedField.
                run->pagesField = int16_t(i);
                if (s && s->webPagesQst > 0) Assign(target, i, s->webPagesQst, 0, 0);
            } else if (q == -2) {
                if (run->pagesField == 0) {
                    // Each page field overwrites the count, so the last one met decides it: value
                    // 4 gives 3 pages.
                    if (value > 1) run->pageCount = int16_t(value - 1);
                    if (value == 1) run->completedField = int16_t(i);
                }
            } else if (q > 0 && sub > 0) {
                int pos = 0;
                // One disagreeing field makes the questions count as different, yet the remaining
                // fields are still mapped one by one. Forwarded fields (sub 0) never come here and
                // so have no influence on sameQsts.
                if (WebFieldAgrees(s, q, sub, part, letters, value, &pos))
                    Assign(target, i, q, part, pos);
                else
                    run->sameQsts = 0;
            }
        }
        // Fields past the 2000 sample slots get no sample; a name the post
        // file left empty (a zero byte) names no value to read.
        if (!smp.Slot(i) || !*name) continue;
        smp.Label(i, std::string("Field ") + std::to_string(i) + " [" + name + suffix);
        // Only these kinds send one code as the whole answer, so only for them are 999, 253 and
        // 254 reworded. In a numeric or written field the same digits are a real answer and are
        // shown as they are.
        const bool coded =
            ok && q > 0 && sub > 0 &&
            ((letters[0] == 'C' && part == 0) || letters[0] == 'K' || letters[0] == 'R');
        for (int r = 1; r <= run->recordCount; ++r) {
            buf[0] = 0;
            // A positive result ends the indexing, while a negative one just counts as an empty
            // value, which Imp_AddSample passes over without using up the slot.
            const int vr = run->scan->GetRcdData(r, i, kImpFieldValueMax, buf.data());
            if (vr > 0) return vr;
            if (Pending(u)) return Leave(u, kSrcIndex);
            if (vr < 0) buf[0] = 0;
            std::string v = buf.data();
            if (coded && v == "999")
                v.clear();
            else if (coded && v == "253")
                v = "ExplicitNA";
            else if (coded && v == "254")
                v = "OtherBox";
            else
                for (char& c : v)
                    if (uint8_t(c) < 32) c = ' ';
            if (!smp.Add(i, v.c_str())) break;
        }
    }
    // Pages can be told to belong together only with a unique ID, so both are required. The test
    // waits until after the loop because the fields may come in any order.
    if (uid && (run->pageCount > 0 || run->pagesField > 0)) run->flags |= IMP_RUN_WEB_PAGES;
    run->fieldNames = FreeBlk(u, run->fieldNames);
    run->fieldNames = PackNames(names);
    // Must follow the packing of the names, as it finds the form fields by looking them up in that
    // list.
    ImpMap_SetFormFields(target, run->fieldNames);
    return Pending(u) ? Leave(u, kSrcIndex) : 0;
}

// Counts the documents of kind 1. A null list gives 0, which IndexOwnQstnr turns into result -2.
int QstnrCount(DOC_LIST* docs) {
    int n = 0;
    for (int d = 1; docs && d <= docs->count; ++d)
        if (Doc_Kind(Proj_GetDoc(docs, d)) == 1) ++n;
    return n;
}

// The entry document of form n of the source (0 when none).
int EntryDoc(IMPORT_RUN* run, int n) {
    // The result starts as 1, so a run with neither reader open takes the same way out as a failed
    // read and gives 0.
    uint8_t v[32] = {};
    int rc = 1, isText = 0;
    if (run->sdf)
        rc = Ans_SdfReadField(run->sdf, 0, 0, n, v);
    else if (run->ansDb)
        rc = Ans_ReadCell(run->ansDb, 0, 0, n, v, 0, &isText);
    if (rc != 0) return 0;
    // The four bytes are put together lowest first, whatever the machine's own byte order: 01 02
    // 00 00 gives 0x0201. The document number is then cut out of that word.
    const uint32_t flags =
        uint32_t(v[0]) | uint32_t(v[1]) << 8 | uint32_t(v[2]) << 16 | uint32_t(v[3]) << 24;
    return int((flags >> FORM_QSTNR_SHIFT) & FORM_QSTNR_MASK);
}

// One bit per document number: document 10 is bit 2 of byte 1. The range test keeps a number
// outside 1 to 999 from reading past the array.
bool HasDoc(const IMPORT_RUN* run, int d) {
    return d >= 1 && d <= 999 && (run->docsWithForms[d / 8] & (1u << (d % 8)));
}

// Whether the source's document d has the project's document d's layout.
bool SameLayout(IMPORT_RUN* run, int d, const IMPORT_MAP* target) {
    // Needs the question entries of the target map to be filled already, because questions are
    // compared through the map and not by number. The two documents may therefore number the same
    // question differently.
    DOC_LIST* mine = static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
    DOCUMENT* a = Proj_GetDoc(run->docs, d);
    DOCUMENT* b = Proj_GetDoc(mine, d);
    if (!a || !b || !SameNoCase(a->name, b->name)) return false;
    TILE_LIST* la = a->body;
    TILE_LIST* lb = b->body;
    const int na = la ? la->count : 0, nb = lb ? lb->count : 0;
    if (na != nb) return false;
    QST_STORE* mineStore = Qst_ProjectStore();
    for (int t = 1; t <= na; ++t) {
        const int kind = Tile_GetKindAt(la, t);
        if (kind != Tile_GetKindAt(lb, t)) return false;
        // Inline tiles have to agree in place and kind only; their content is not compared.
        if (kind == TILE_KIND_INLINE) continue;
        TILE_REF ra{}, rb{};
        if (!Tile_GetRef(la, &ra, t, run->qst) || !Tile_GetRef(lb, &rb, t, mineStore)) return false;
        if (kind == TILE_KIND_GRID) {
            if (!ra.grid || !rb.grid || ra.grid->rowCount != rb.grid->rowCount ||
                ra.grid->colCount != rb.grid->colCount)
                return false;
            const GRID_RCD* ga = ra.gridRcd;
            const GRID_RCD* gb = rb.gridRcd;
            if (!ga || !gb || ga->rows != gb->rows || ga->cols != gb->cols) return false;
            // A cell holding source question 7 matches if fields[6] is assigned to the very
            // question in the project's cell. Cells of 0 or less are not compared, and if either
            // matrix is null the cells are skipped and the equal sizes suffice.
            for (int k = 0; ga->matrix && gb->matrix && k < ga->rows * ga->cols; ++k) {
                const int src = ga->matrix[k];
                const IMPORT_FIELD* f =
                    src >= 1 && src <= target->fieldCount ? &target->fields[src - 1] : nullptr;
                if (src > 0 &&
                    (!f || !(f->flags & IMP_FLD_ASSIGNED) || f->question != gb->matrix[k]))
                    return false;
            }
        } else if (kind == TILE_KIND_QST || kind == TILE_KIND_QST_BOXES) {
            const int src = Tile_GetQstNum(&ra);
            const IMPORT_FIELD* f =
                src >= 1 && src <= target->fieldCount ? &target->fields[src - 1] : nullptr;
            // An unmapped source question fails the whole document, since there is no project
            // question to compare it with.
            if (!f || !(f->flags & IMP_FLD_ASSIGNED) || f->question != Tile_GetQstNum(&rb))
                return false;
        }
    }
    return true;
}

int IndexOwnQstnr(IMPORT_RUN* run, void* window, Samples& smp, IMPORT_MAP* target) {
    MORVELL_UTIL* u = U();
    (void)window;
    if (!run->docs || !run->qst) return Fail(u, kSrcIndex, 0xD011);
    const int kind = Imp_RunKind(run);
    if (run->flags & IMP_RUN_SDF) {
        run->recordCount = run->sdf ? run->sdf->formCount : 0;
    } else if (run->flags & IMP_RUN_TAGGED) {
        int32_t n = 0;
        // A failed count is treated as no records, so it ends in result -1 below.
        if (run->pml && run->pml->GetRecordCount(&n) != 0) n = 0;
        run->recordCount = n;
    } else {
        run->recordCount = run->ansDb ? run->ansDb->formCount : 0;
    }
    const int srcQsts = Qst_Count(run->qst);
    const int qstnrs = QstnrCount(run->docs);
    // Missing questions or questionnaires are reported before missing records, so a source lacking
    // both gives -2.
    if (srcQsts <= 0 || qstnrs <= 0) return -2;
    if (run->recordCount <= 0) return -1;
    // The five extra fields follow the questions and are given their targets by
    // ImpMap_SetFormFields: with 20 questions the count is 25, and fields 21 to 25 belong to the
    // form.
    run->fieldCount = int16_t(srcQsts + 5);
    if (!ImpMap_SizeFields(target, 0) || !ImpMap_SizeFields(target, run->fieldCount))
        return Leave(u, kSrcIndex);
    std::memset(run->docsWithForms, 0, sizeof run->docsWithForms);
    if (run->flags & IMP_RUN_TAGGED) {
        // The tagged reader answers through its own source: every
        // questionnaire of the file counts as holding forms.
        for (int d = 1; d <= run->docs->count && d <= 999; ++d)
            if (Doc_Kind(Proj_GetDoc(run->docs, d)) == 1) Imp_SetSlotBit(run->docsWithForms, d, 1);
    } else {
        int seen = 0;
        // Stops as soon as as many different documents are found as there are questionnaires,
        // which usually spares reading every form. HasDoc keeps a document from being counted
        // twice.
        for (int n = 1; n <= run->recordCount && seen < qstnrs; ++n) {
            const int d = EntryDoc(run, n);
            if (d >= 1 && d <= 999 && !HasDoc(run, d)) {
                Imp_SetSlotBit(run->docsWithForms, d, 1);
                ++seen;
            }
        }
    }
    if (Pending(u)) return Leave(u, kSrcIndex);
    QST_STORE* mine = Qst_ProjectStore();
    run->sameQsts = 1;
    for (int l = 1; l <= srcQsts; ++l) {
        const QST_RCD* src = Qst_Get(run->qst, l);
        int found = 0;
        // The screens questions of both sides are paired directly, without comparing identifiers,
        // labels or scales. If the project has none, found stays 0 and the questions count as
        // different.
        if (kind == IMP_KIND_DISKVANE && run->qst->screensQst == l && mine) {
            found = mine->screensQst;
        } else if (src) {
            for (int q = 1; !found && q <= Qst_Count(mine); ++q) {
                // The unique ID is tried first and its first match is taken; labels are looked at
                // only when no ID matched.
                const QST_RCD* r = Qst_Get(mine, q);
                if (r && src->uid[0] && SameNoCase(r->uid, src->uid)) found = q;
            }
            if (!found) {
                const char* label = Qst_GetRptLabel(src, 0, 1);
                int hits = 0, at = 0;
                for (int q = 1; label && *label && q <= Qst_Count(mine); ++q) {
                    const char* l2 = Qst_GetRptLabel(Qst_Get(mine, q), 0, 1);
                    if (l2 && SameNoCase(l2, label)) {
                        ++hits;
                        at = q;
                    }
                }
                // A label counts only if it is unique in the project. If two project questions are
                // labelled "Age", neither is taken, as choosing one would be a guess.
                if (hits == 1) found = at;
            }
            // Runs after both searches, so a question matched by ID but with an unsuitable scale
            // ends up unmapped; its label is not tried as a second chance.
            if (found &&
                !Scale_IsAnsCompatible(Qst_GetScale(run->qst, l), Qst_GetScale(mine, found), 1))
                found = 0;
        }
        if (Pending(u)) return Leave(u, kSrcIndex);
        if (!found)
            run->sameQsts = 0;
        else
            Assign(target, l, found, 0, 0);
        if (smp.Slot(l) && src) {
            const SCALE_RCD* sc = Qst_GetScale(run->qst, l);
            char label[kQstRptLabelMax + 1] = {};
            Qst_GetRptLabelAnsi(src, label, kQstRptLabelMax);
            // The scale name is cut to 30 characters first, which leaves room for the question's
            // label. No answers are read here, so this text is the whole sample.
            smp.Label(l, Cut(Fmt("Q%d [%s]: ", l, Cut(sc && sc->name ? sc->name : "", 30).c_str()) +
                                 label,
                             kImpSampleMax));
        }
    }
    ImpMap_SetFormFields(target, nullptr);
    run->sameLayout = 1;
    int compared = 0;
    for (int d = 1; d <= 1000 && compared < qstnrs && HasDoc(run, d); ++d, ++compared)
        if (!SameLayout(run, d, target)) {
            run->sameLayout = 0;
            break;
        }
    return Pending(u) ? Leave(u, kSrcIndex) : 0;
}

} // namespace

// Call it with the result of the failed step while the run still holds its counts. An empty string
// means there is nothing to add to the general error. A stopRecord of 8 in a file that was cut
// short means 7 whole forms.
std::string Imp_OpenFaultCause(IMPORT_RUN* run, int rc) {
    if (run && (run->flags & IMP_RUN_SDF) && run->damagedForms > 0) {
        if (rc == 5 && run->stopRecord > 0)
            return Fmt("The file ends inside the record of form %ld: it was cut short after %ld "
                       "whole forms.",
                       long(run->stopRecord), long(run->stopRecord - 1));
        return Fmt("%ld form records of the file are damaged.", long(run->damagedForms));
    }
    if (!run || Imp_RunKind(run) != IMP_KIND_DELIMITED) return "";
    if (rc == 3 && run->fieldCount > kImpSampleSlots)
        return Fmt("The file has %d fields in a record; an import takes at most %d fields.",
                   int(run->fieldCount), kImpSampleSlots);
    if (rc != 10 || !run->scan || run->stopRecord < 1) return "";
    // The indexer gives one result for a record of another field count and
    // for a field over the length limit: the failing record tells which.
    std::vector<char> buf(kImpFieldValueMax + 1);
    // Walks the failing record field by field. A result of -1 names the field that is too long;
    // any other nonzero result ends the walk, and the field count is then given as the cause.
    for (int f = 1; f <= kImpSampleSlots + 1; ++f) {
        const int got = run->scan->GetRcdData(run->stopRecord, f, kImpFieldValueMax, buf.data());
        if (got == -1)
            return Fmt("Field %d of record %ld is longer than the %d characters a field may hold.",
                       f, long(run->stopRecord), kImpFieldValueMax);
        if (got != 0) break;
    }
    U()->ErrStat_Clear(3);
    return Fmt("Record %ld has another number of fields than the records before it.",
               long(run->stopRecord));
}

// Appends one value and returns 1 while the slot can take more, 0 once it is full. An empty value
// returns 1 and is not counted, so blanks cost neither room nor a comma.
int Imp_AddSample(char* slot, const char* value, int length, int* values) {
    if (!slot || !value || length <= 0) return 1;
    const int cur = int(std::strlen(slot));
    const int present = values ? *values : 0;
    const int sep = present > 0 ? 2 : 0;
    if (cur + length + 2 * present + 4 >= kSlot) {
        // Room is kept for the dots and separators. With 80 characters and 3 values in the slot, a
        // value of 20 does not fit (80 + 20 + 6 + 4 = 110), so keep is 97 - 6 - 80 = 11 and the
        // slot ends at 80 + 2 + 11 + 3 = 96 characters.
        int keep = 97 - 2 * present - cur;
        if (keep < 0) keep = 0;
        // When not even the dots fit, the slot stays as it is, but it is still reported as full.
        if (cur + sep + keep + 3 <= kImpSampleMax) {
            if (sep) std::strcat(slot, ", ");
            std::strncat(slot, value, size_t(keep));
            std::strcat(slot, "...");
        }
        if (values) ++*values;
        return 0;
    }
    if (sep) std::strcat(slot, ", ");
    std::strncat(slot, value, size_t(length));
    if (values) ++*values;
    return 1;
}

// Cleans the text in its own buffer. Spaces and control characters go at the front, but only
// spaces at the end. A nonzero crFlag keeps line breaks as a carriage return; 0 turns each into a
// backslash so that the text stays on one line.
void Imp_CleanFieldText(char* text, int crFlag) {
    if (!text) return;
    const size_t n = std::strlen(text);
    size_t b = 0;
    while (b < n && (text[b] == ' ' || uint8_t(text[b]) < 32))
        ++b;
    size_t e = n;
    while (e > b && text[e - 1] == ' ')
        --e;
    std::string s(text + b, e - b);
    // A lone quote character is not a quoted text, hence the length test. Inner quotes are
    // undoubled only in a quoted text: "a ""b""" becomes a "b".
    bool quoted = s.size() >= 2 && s.front() == '"' && s.back() == '"';
    std::string out;
    for (size_t i = quoted ? 1 : 0; i < (quoted ? s.size() - 1 : s.size()); ++i) {
        char c = s[i];
        if (c == '\r' || c == '\n') {
            // A carriage return with its line feed counts as one break, so the second character is
            // skipped.
            if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
            out += crFlag ? '\r' : '\\';
        } else if (quoted && c == '"' && i + 1 < s.size() - 1 && s[i + 1] == '"') {
            out += '"';
            ++i;
        } else {
            out += c;
        }
    }
    // Each step writes at most one character for each one read, so the result always fits the
    // buffer it came from.
    std::memcpy(text, out.c_str(), out.size() + 1);
}

void ImpMap_MatchNames(IMPORT_MAP* m, const PACKEDSTR* names, int count, int otherTexts) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcMatchNames)) return;
    if (!m) return Report(u, kSrcMatchNames, 0xD003);
    QST_STORE* s = Qst_ProjectStore();
    // The map and the field set must agree on whether every checkbox gets a field of its own;
    // otherwise the names would stand for other fields than the ones walked below.
    const bool split = (m->flags & IMP_MAP_BY_NAMES) != 0;
    if (!s || count < 0 ||
        (m->nameStyle > 0 && (m->nameStyle > kQstFldSets || !FldSet_Get(s, m->nameStyle, 1) ||
                              (FldSet_IsSplitBoxes(s, m->nameStyle) != 0) != split)))
        return Report(u, kSrcMatchNames, 0xD011);
    if (!ImpMap_SizeFields(m, count)) return (void)Leave(u, kSrcMatchNames);
    // Old targets are cleared before matching, so a field whose name no longer matches ends up
    // without one. With name style 0 the map is left in this cleared state.
    if (m->fields) std::memset(m->fields, 0, size_t(count) * 4);
    m->flags &= ~IMP_MAP_HAS_R;
    if (m->nameStyle == 0) return;
    int q = -2, part = 0, box = 0;
    // q, part and box are the walk's position, advanced by each call, so the loop body must not
    // change them.
    while (Qst_NextAnsFld(s, 1, split, otherTexts, 1, &q, &part, &box) == 1) {
        const char* name = Qst_GetFldName(s, m->nameStyle, q, part, box);
        if (!name || !*name) continue;
        const int w = PACKEDSTR::FindUnsorted(names, name, 0);
        // The list counts from 0 and the map from 1. The upper bound matters when the list holds
        // more names than the map has fields.
        if (w >= 0 && w < count) Assign(m, w + 1, q, part, box);
    }
    Leave(u, kSrcMatchNames);
}

void ImpMap_SetFormFields(IMPORT_MAP* m, const PACKEDSTR* names) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFormFields)) return;
    if (!m) return Report(u, kSrcFormFields, 0xD003);
    // Web forms carry these fields under fixed names anywhere in the record, so they are looked
    // up. Other kinds that call this keep them in the last five places. A missing name leaves its
    // field unassigned and is no error.
    if (ImpMap_Kind(m) == IMP_KIND_WEBFORM) {
        static const char* const kNames[3] = {"FSRC", "FDT", "FID"};
        for (int p = 1; p <= 3; ++p) {
            const int w = names ? PACKEDSTR::FindUnsorted(names, kNames[p - 1], 0) : -1;
            if (w >= 0) Assign(m, w + 1, 0, p, 0);
        }
        return;
    }
    if (!m->fields || m->fieldCount < 5) return Report(u, kSrcFormFields, 0xD011);
    const int n = m->fieldCount;
    // With 25 fields this gives fields 21 to 24 the form parts 0 to 3, and field 25 the target -1.
    // The map must already have its full size, because the places are counted from its end.
    for (int p = 0; p < 4; ++p)
        Assign(m, n - 4 + p, 0, p, 0);
    Assign(m, n, -1, 0, 0);
}

const char* Imp_FieldSample(const IMPORT_RUN* run, int field) {
    if (!run || field < 1 || field > run->fieldCount) return nullptr;
    // The second sample list exists only for delimited text. For other kinds, or when the working
    // map does not treat the first record specially, the ordinary list is used.
    const bool pastFirst = run->laterSamples && (run->working.flags & IMP_MAP_FIRST_MASK) != 0;
    const PACKEDSTR* list = pastFirst ? run->laterSamples : run->samples;
    return list ? PACKEDSTR::GetStr(list, field - 1) : nullptr;
}

int Imp_IndexSource(IMPORT_RUN* run, void* window, int noSamples, int toWorking) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcIndex)) return TopErr(u);
    if (!run) return Fail(u, kSrcIndex, 0xD003);
    ANS_DB* db = Ans_ProjectDb();
    run->formsBefore = db ? db->formCount : 0;
    run->formsAdded = 0;
    run->flags &= ~IMP_RUN_WEB_BAD_NAME;
    run->sameLayout = run->sameQsts = 0;
    // Freed before the indexing starts, so a run that fails shows no samples of an earlier source.
    run->samples = FreeBlk(u, run->samples);
    run->laterSamples = FreeBlk(u, run->laterSamples);
    Samples smp, later;
    if (!noSamples) smp.Start();
    IMPORT_MAP* target = toWorking ? &run->working : &run->automatic;
    FILE_PROGRESS* fp = Proj_GetFileProgress();
    bool started = false;
    int rc = 0;
    const int kind = Imp_RunKind(run);
    if (kind == IMP_KIND_DELIMITED || kind == IMP_KIND_SQL || kind == IMP_KIND_MDB) {
        // Progress is shown only for databases of more than 20 fields, and only if no caller has
        // it running already. The started flag makes sure that only a display begun here is ended
        // here.
        if (fp && window && !fp->IsStarted() && kind != IMP_KIND_DELIMITED && run->db &&
            run->db->fieldCount > 20) {
            fp->StartFP(static_cast<MV_HWND>(window), run->db->fieldCount, "Indexing", "", "");
            started = true;
        }
        if (!noSamples && kind == IMP_KIND_DELIMITED) later.Start();
        rc = IndexTable(run, window, smp, later, target);
    } else if (kind == IMP_KIND_WEBFORM) {
        rc = IndexWebForm(run, window, smp, target);
    } else {
        rc = IndexOwnQstnr(run, window, smp, target);
    }
    if (rc == 0 && !Pending(u)) {
        // Key defaults are set for the automatic map alone, so indexing into the working map
        // leaves its keys untouched.
        if (!toWorking) ImpMap_SetKeyDefaults(target, run);
        if (smp.on && run->fieldCount > 0 && run->recordCount > 0)
            run->samples = smp.Pack(run->fieldCount);
        if (later.on && run->fieldCount > 0 && run->recordCount > 0)
            run->laterSamples = later.Pack(run->fieldCount);
        if (run->recordCount <= 0)
            rc = -1;
        else if (run->fieldCount <= 0)
            rc = -2;
    }
    // Ended before the error check, so that the progress display also closes when the indexing
    // failed.
    if (started) fp->EndFP();
    if (Pending(u)) return Leave(u, kSrcIndex);
    return rc;
}
