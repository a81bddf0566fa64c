// Tagged survey files opened as projects and as import sources: scales,
// questions, questionnaires and tiles from the file, the format parsers and
// the process-wide field maps.
#include "interchange/pml_project.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "answers/ans_access.h"
#include "interchange/exp_pml.h"
#include "interchange/opentype.h"
#include "platform/base/files.h"
#include "platform/ui/ui.h"
#include "pmlformat/pml_file.h"
#include "pmlformat/pml_uid.h"
#include "project/curqst.h"
#include "project/doc.h"
#include "project/docsettings.h"
#include "project/doclist.h"
#include "project/projhist.h"
#include "project/project.h"
#include "project/projfile.h"
#include "questionnaire/grid_build.h"
#include "questionnaire/languages.h"
#include "questionnaire/qst_ansarea.h"
#include "questionnaire/qst_file.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/qst_tilefit.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_edit.h"
#include "questionnaire/scale_list.h"
#include "report/rpt_util.h"
#include "tiles/tile_access.h"
#include "tiles/tile_graphic.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_rcd.h"
#include "tiles/tile_ref.h"
#include "util/packedstr.h"

using namespace rptutil;

namespace {

enum : uint16_t {
    kSrcOpen = 0x660E,
    kSrcBuild = 0x660F,
    kSrcScales = 0x6611,
};

// An exclusive limit: a width outside 1 to 28799 leaves the tile at the width it was made with.
constexpr int kTileWidthMax = 28800;
// The build's result when the user cancels the answer types.
constexpr int kCancelled = -1000;

std::vector<int16_t> gFldToQst; // entry k - 1: the question of field k
std::vector<int16_t> gQstToFld; // entry q: the field of question q
// PmlProj_OpenSource sets the name and time, and BuildAll hands them to the answer import, so the
// source must be opened before the build. A name over 12 characters is cut.
char gBaseName[13];
uint64_t gFileTime;

// ---- scales ----

// A packed list of texts in slot 0 of a new label set.
LANG_LABEL_SET* LabelSet(const std::vector<std::string>& texts) {
    LANG_LABEL_SET* set = nullptr;
    const LANG_TABLE* t = Lang_ProjectTable();
    Lang_CreateLabelSet(&set, t && t->slots >= 1 ? t->slots : 1);
    for (size_t i = 0; set && i < texts.size(); ++i)
        Lang_SetLabel(set, 0, texts[i].c_str(), int(i));
    return set;
}

std::string Cut(const char* t, size_t n) {
    std::string s = t ? t : "";
    if (s.size() > n) s.resize(n);
    return s;
}

void SetText(char** holder, const char* text) {
    if (text && *text) U()->ShoStrCpy(holder, text);
}

// Labels, legends and values of the boxes (checkboxes) or ranks.
struct ITEMS {
    std::vector<std::string> labels;
    std::vector<std::string> legends;
    std::vector<float> values;
    bool anyValue = false, anyLegend = false;
};

// Item i of the file lands at index i - 1. The first getter that fails ends the reading and leaves
// *out partly filled.
int ReadItems(CPmlFile* f, int n, int count, bool ranks, ITEMS* out) {
    for (int i = 1; i <= count; ++i) {
        const char* label = nullptr;
        const char* legend = nullptr;
        float v = Scale_NoValue();
        int16_t labelOnly = 0;
        int rc = ranks ? f->GetScRankLabelRqd(n, i, &label)
                       : f->GetScBoxLabelRqd(n, i, &label, &labelOnly);
        if (!rc) rc = ranks ? f->GetScRankLegend(n, i, &legend) : f->GetScBoxLegend(n, i, &legend);
        if (!rc) rc = ranks ? f->GetScRankValue(n, i, &v) : f->GetScBoxValue(n, i, &v);
        if (rc) return rc;
        out->labels.push_back(Cut(label, 200));
        out->legends.push_back(Cut(legend, 2));
        out->anyLegend |= legend && *legend;
        uint32_t bits = 0;
        // The bit pattern is compared, not the float, so the test is exact whatever number the
        // no-value mark reads as.
        std::memcpy(&bits, &v, 4);
        out->anyValue |= bits != kGridNoValueBits;
        out->values.push_back(v);
    }
    return 0;
}

// The legends start at byte 4 of the block with two bytes per item: the third item (index 2) has
// bytes 8 and 9. A legend of one character leaves its second byte 0, and no end mark follows two
// characters.
void FillLegends(SCALE_RCD* s, const ITEMS& items) {
    if (!items.anyLegend) return;
    Scale_InitLegends(s);
    uint8_t* block = Scale_GetLegendBlock(s);
    if (!block) return;
    for (size_t i = 0; i < items.legends.size(); ++i) {
        const std::string& l = items.legends[i];
        block[4 + 2 * i] = uint8_t(l.size() > 0 ? l[0] : 0);
        block[5 + 2 * i] = uint8_t(l.size() > 1 ? l[1] : 0);
    }
}

// Null when no item has a value. Otherwise the array is closed by one extra no-value entry: three
// boxes take four floats, 16 bytes.
float* Values(const ITEMS& items) {
    if (!items.anyValue) return nullptr;
    float* v = nullptr;
    U()->ShoAlloc(&v, int32_t((items.values.size() + 1) * sizeof(float)));
    if (!v) return nullptr;
    for (size_t i = 0; i <= items.values.size(); ++i)
        v[i] = i < items.values.size() ? items.values[i] : Scale_NoValue();
    return v;
}

// Fills the record of tagged scale n; 0 or the failing code.
int FillScale(CPmlFile* f, int n, SCALE_RCD* s, int* builtIn) {
    int16_t type = 0;
    const char* name = nullptr;
    int rc = f->GetScType(n, &type);
    if (!rc) rc = f->GetScName(n, &name);
    if (rc) return rc;
    const char* pattern = nullptr;
    int16_t explicitNA = 0;
    switch (type) {
    case 2: {
        int16_t kind = 0, filter = 0, password = 0;
        if ((rc = f->GetScWrittenAns(n, &kind, &filter, &pattern, &password))) return rc;
        Scale_InitRecord(s, SC_WRITTEN, 0);
        // A filter or pattern makes it a scale of its own. Kind 2 with filter 3 gives 2 << 7 | 3
        // << 11 = 0x1900, the bits the plain-scale test of the answer types reads.
        if (filter || (pattern && *pattern)) {
            if (pattern && std::strlen(pattern) > 200) return -2;
            s->flags |= uint32_t(kind & 0xF) << 7 | uint32_t(filter & 0xF) << 11;
            if (password) s->flags |= 1u << 16;
            SetText(&s->pattern, pattern);
        } else if (kind >= 1 && kind <= 3) {
            *builtIn = kind;
            // The kind itself becomes the scale's number in the list, so the typed written scales
            // must stand at 1 to 3 there.
            return 0;
        } else if (kind == 0) {
            // The sub-kind bits are not set here, so the scale stays untyped and OpenType_Untyped
            // finds its questions at the end of the build.
            name = "Undef Open";
        } else {
            return -2;
        }
        break;
    }
    case 3: {
        int16_t boxes = 0, other = 0, multi = 0, stat = 0, low = 0;
        if ((rc = f->GetScChkBoxRqd(n, &boxes, &other, &multi, &explicitNA))) return rc;
        if ((rc = f->GetScChkBoxStat(n, &stat, &low))) return rc;
        if (boxes < 1 || boxes > kScMaxBoxes) return -2;
        Scale_InitRecord(s, SC_CHECKBOX, 1);
        if (!s->boxes) return -2;
        s->boxCount = boxes;
        s->boxes->renumberCount = uint8_t(boxes);
        s->boxes->flags = (multi ? kBoxMulti : 0) | (other ? kBoxOther : 0) |
                          (uint32_t(stat & 3) << 1) | (low ? kBoxFirstBest : 0);
        ITEMS items;
        if ((rc = ReadItems(f, n, boxes, false, &items))) return rc;
        s->boxes->labels = LabelSet(items.labels);
        for (int b = 1; b <= boxes; ++b) {
            const char* l = nullptr;
            int16_t labelOnly = 0;
            // The labels are read a second time for labelOnly, which ReadItems does not hand on.
            f->GetScBoxLabelRqd(n, b, &l, &labelOnly);
            if (!labelOnly) continue;
            // The bit map is made at the first label-only box; a scale without one needs none. Box
            // 10 is bit 1 of byte 1, as 9 / 8 = 1 and 9 % 8 = 1.
            if (!s->boxes->noAnswer) {
                uint8_t* bits = nullptr;
                U()->ShoAlloc(&bits, (kScMaxBoxes + 7) / 8 + 1);
                if (bits) std::memset(bits, 0, (kScMaxBoxes + 7) / 8 + 1);
                s->boxes->noAnswer = bits;
            }
            if (s->boxes->noAnswer) s->boxes->noAnswer[(b - 1) / 8] |= uint8_t(1u << ((b - 1) % 8));
        }
        FillLegends(s, items);
        s->boxes->values = Values(items);
        break;
    }
    case 4: {
        int16_t low = 0, high = 0, lowBest = 0;
        if ((rc = f->GetScRatingRqd(n, &low, &high, &explicitNA))) return rc;
        f->GetScRatingStat(n, &lowBest);
        Scale_InitRecord(s, SC_RATING, 0);
        s->rateMin = low;
        s->rateMax = high;
        if (lowBest) s->rankFlags |= 1;
        std::vector<std::string> labels;
        bool any = false;
        for (int i = 0; i < 3; ++i) {
            const char* t = nullptr;
            f->GetScRatingLabel(n, i, &t);
            labels.push_back(Cut(t, 200));
            any |= t && *t;
        }
        if (any) s->endLabels = LabelSet(labels);
        break;
    }
    case 5: {
        int16_t dayFirst = 0, date = 0, time = 0;
        const char* fmt = nullptr;
        if ((rc = f->GetScDateTimeRqd(n, &dayFirst, &date, &time))) return rc;
        f->GetScDateTimeFmt(n, &fmt);
        f->GetScDateTimePatt(n, &pattern);
        Scale_InitRecord(s, SC_DATETIME, 0);
        if (fmt && *fmt) {
            if (PmlProj_ParseDateFmt(&s->dtFmt, date, time, fmt)) return -2;
        } else {
            Scale_SetDefaultFmt(&s->dtFmt, dayFirst, 1);
            // A 0 in the first byte marks a part the scale does not have, as in the output of
            // PmlProj_ParseDateFmt.
            if (!date) s->dtFmt.date[0] = 0;
            if (!time) s->dtFmt.time[0] = 0;
        }
        SetText(&s->pattern, pattern);
        break;
    }
    case 6: {
        const char* fmt = nullptr;
        float lo = Scale_NoValue(), hi = Scale_NoValue();
        f->GetScNumberFmt(n, &fmt);
        f->GetScNumberMin(n, &lo);
        f->GetScNumberMax(n, &hi);
        f->GetScNumberPatt(n, &pattern);
        Scale_InitRecord(s, SC_NUMBERS, 0);
        PmlProj_ParseNumberFmt(s, fmt);
        s->numMin = lo;
        s->numMax = hi;
        SetText(&s->pattern, pattern);
        break;
    }
    case 7: {
        int16_t items = 0, ties = 0, skips = 0, all = 0;
        if ((rc = f->GetScRankedRqd(n, &items, &explicitNA))) return rc;
        f->GetScRankedAns(n, &ties, &skips, &all);
        if (items < 1 || items > 0xFF) return -2;
        Scale_InitRecord(s, SC_RANK, 0);
        Scale_SetRankCount(s, items);
        // Only bits 2 to 4 are set anew and the rest of rankFlags is kept: ties and all without
        // skips give 4 + 16 = 0x14.
        s->rankFlags =
            (s->rankFlags & ~0x1Cu) | (ties ? 4u : 0) | (skips ? 8u : 0) | (all ? 16u : 0);
        ITEMS list;
        if ((rc = ReadItems(f, n, items, true, &list))) return rc;
        s->rankLabels = LabelSet(list.labels);
        FillLegends(s, list);
        s->rankValues = Values(list);
        break;
    }
    default:
        return -2;
    }
    Scale_SetName(s, Cut(name, 200).c_str());
    if (explicitNA) {
        s->flags |= kScHasNa;
        const char* na = nullptr;
        f->GetScLabelNA(n, &na);
        SetText(&s->naLabel, na);
    }
    // Catches a failure in the helpers above whose results were not tested, such as an allocation
    // for labels or values.
    return Pending(U()) ? -1 : 0;
}

// ---- the build ----

// The question of a field tile's layout gets a box layout for these styles.
bool BoxStyle(int code) {
    return code == 4 || code == 5 || code == 6 || code == 8 || code == 12 || code == 13;
}

struct BUILD {
    CPmlFile* f;
    QST_STORE* store;
    SCALE_LIST* scales;
    DOC_LIST* docs;
    bool project;
};

// Appends the tile made in ref to the document; false after a failure.
bool AppendTile(BUILD& b, DOCUMENT* d, int docNo, TILE_REF* ref, int q, int t) {
    int16_t beside = 0, width = 0;
    // t is 0 for a tile that has no counterpart in the file, so there is no position to read.
    if (t > 0) b.f->GetTiPosition(q, t, &beside, &width);
    Tile_SetBeside(ref, beside ? 1 : 0);
    if (width > 0 && width < kTileWidthMax) Tile_SetWidth(ref, width);
    if (Pending(U())) {
        Tile_ClearRef(ref, 1);
        return false;
    }
    return Tile_Insert(d->body, ref, d->body->count + 1, 0, d->pageGraphics, docNo, 1, 1) > 0 &&
           !Pending(U());
}

// A question tile for question qn, fitted to its scale: of field tile t of
// questionnaire q with its mapped entry style (0 none), or (t 0) a tile of
// the default questionnaire, whose kind follows the scale.
bool QuestionTile(BUILD& b, DOCUMENT* d, int docNo, int qn, int style, int right, int q, int t) {
    const SCALE_RCD* sc = Qst_GetScale(b.store, qn);
    const int sk = Scale_Kind(sc);
    int kind = TILE_KIND_QST;
    // For a tile of the file the entry style decides on the box layout, whatever the scale; the
    // scale's kind decides only for the default questionnaire.
    if (t > 0 ? BoxStyle(style) : sk == SC_RATING || sk == SC_CHECKBOX || sk == SC_RANK)
        kind = TILE_KIND_QST_BOXES;
    TILE_REF ref;
    Tile_NewRef(&ref, kind, 1, d, b.store);
    Tile_SetQstNum(&ref, qn);
    if (t > 0) Qst_AnsAreaSetRightOfText(&ref, right);
    if (style > 0) Qst_AnsAreaSetLayout(&ref, style);
    // Fitted once the question, side and layout are set, and before AppendTile, so that a width
    // from the file has the last word.
    Qst_TileFitToScale(&ref, sc, d);
    return AppendTile(b, d, docNo, &ref, q, t);
}

// Gives 0, -1 for an error, 3 for a field tile whose field has no question, or the grid's own
// code. Tiles name fields, which gFldToQst turns into questions, so the questions must be in the
// store first.
int BuildQstnr(BUILD& b, int q) {
    CPmlFile* f = b.f;
    const char* name = nullptr;
    const char* other = nullptr;
    f->GetQstName(q, &name);
    f->GetQstOther(q, &other);
    const int docNo = DocList_AddNewDoc(b.docs, 1, Cut(name, 200).c_str(), 0);
    DOCUMENT* d = docNo > 0 ? Proj_GetDoc(b.docs, docNo) : nullptr;
    if (!d || !d->body) return -1;
    if (d->qstnr && other && *other)
        std::snprintf(d->qstnr->other, sizeof d->qstnr->other, "%s", other);
    int16_t width = 0, height = 0, pages = 0, boxStyle = 0, paper = 0;
    f->GetQstPaper(q, &width, &height, &pages, &boxStyle);
    // Without a width the document keeps its own paper and box style. The style takes bits 1 to 3
    // of the flags: 5 is stored as 0xA.
    if (width >= 1) {
        d->paperWidth = width;
        d->paperHeight = height;
        if (d->qstnr) d->qstnr->flags = uint16_t((d->qstnr->flags & ~0xEu) | ((boxStyle & 7) << 1));
    }
    (void)paper;
    int16_t t = 0, kind = 0;
    while (f->EnumTiles(q, &t, &kind) == 0 && t > 0) {
        if (kind == PML_TI_TEXT) {
            const char* text = nullptr;
            f->GetTiInlineText(q, t, &text);
            TILE_REF ref;
            Tile_NewRef(&ref, TILE_KIND_INLINE, 1, d, b.store);
            Tile_SetGraphicKind(&ref, 0);
            Tile_SetGraphicText(&ref, text && *text ? text : "");
            if (!AppendTile(b, d, docNo, &ref, q, t)) return -1;
        } else if (kind == PML_TI_GRID) {
            TILE_REF ref;
            Tile_NewRef(&ref, TILE_KIND_GRID, 1, d, b.store);
            const int rc = Grid_TileFromPml(&ref, f, q, t, b.store, b.scales, gFldToQst.data(),
                                            int(gFldToQst.size()), d);
            // AppendTile is not reached on this path, so the tile is cleared here.
            if (rc || Pending(U())) {
                Tile_ClearRef(&ref, 1);
                return rc ? rc : -1;
            }
            if (!AppendTile(b, d, docNo, &ref, q, t)) return -1;
        } else if (kind == PML_TI_FIELD) {
            int16_t k = 0, labelsAt = 0, style = 0, right = 0;
            f->GetTiField(q, t, 0, 0, &k);
            f->GetTiLayout(q, t, 0, 0, &labelsAt, &style, &right, nullptr);
            // A field number outside the map and a gap in it (entry 0) both give 0, which ends the
            // build below.
            const int qn = k >= 1 && k <= int(gFldToQst.size()) ? gFldToQst[size_t(k) - 1] : 0;
            if (qn < 1) return 3;
            int code = style, needsBox = 0;
            // Turns the file's style into a layout code in place; for a code of 0 or less
            // QuestionTile sets no layout.
            Pml_MapEntryStyle(&code, &needsBox);
            if (!QuestionTile(b, d, docNo, qn, code > 0 ? code : 0, right, q, t)) return -1;
        }
    }
    return 0;
}

// Scales come first, then questions, then questionnaires, as each step looks up numbers made by
// the one before. The open project then gets its default documents, reports and answer import, and
// the types of untyped written questions are asked for near the end. Gives 0, kCancelled or a code
// for FailureResult.
int BuildAll(BUILD& b, void* parent) {
    MORVELL_UTIL* u = U();
    CPmlFile* f = b.f;
    int16_t scaleMap[kPmlScaleMapSize] = {};
    int rc = PmlProj_ConvertScales(f, b.scales, scaleMap);
    if (rc) return rc;
    int16_t count = 0, highest = 0;
    if ((rc = f->GetFldCount(&count, &highest))) return rc;
    // Field numbers may have gaps, so one map is sized by the highest number and the other by the
    // count. Fields 1, 2 and 5, inserted as questions 1 to 3, give {1, 2, 0, 0, 3} and {0, 1, 2,
    // 5}.
    gFldToQst.assign(size_t(highest > 0 ? highest : 0), 0);
    gQstToFld.assign(size_t(count) + 1, 0);
    bool anyText = false;
    int16_t k = 0;
    while (f->EnumFields(&k) == 0 && k > 0) {
        QST_RCD q;
        Qst_Init(&q);
        int16_t scale = 0, minAns = 0, maxAns = 0, multiLine = 0;
        const char* uid = nullptr;
        const char* label = nullptr;
        const char* text = nullptr;
        f->GetFldScale(k, &scale);
        f->GetFldUID(k, &uid);
        f->GetFldReportLabel(k, &label);
        f->GetFldQuestionText(k, &text);
        f->GetFldAns(k, &minAns, &maxAns, &multiLine);
        // A scale number that is out of range or not in the file gives 0, and a question without a
        // scale ends the build.
        q.scale = scale >= 1 && scale < kPmlScaleMapSize ? scaleMap[scale] : 0;
        if (q.scale < 1) {
            Qst_FreeMembers(&q);
            return 3;
        }
        if (uid && TestMorvellUID(uid, 1)) {
            std::snprintf(q.uid, sizeof q.uid, "%s", uid);
            Qst_CheckUniqueId(b.store, &q, nullptr, 0);
        }
        const std::string rpt = Cut(label, kQstRptLabelMax);
        Qst_SetRptLabel(&q, rpt.c_str(), 0);
        if (text && *text) {
            anyText = true;
            Qst_SetText(&q, text, 0);
            // The flag marks a label that differs from the text, case aside. The label was cut
            // above, so a text longer than kQstRptLabelMax counts as different even when the file
            // gives both alike.
            if (MORVELL_UTIL::StrCmpi(rpt.c_str(), text) != 0) q.flags |= QST_F_LABEL_FLAG;
        }
        q.minAns = uint8_t(minAns);
        q.maxAns = uint8_t(maxAns);
        if (multiLine) q.options |= QST_OPT_MULTILINE;
        const int n = Pending(u) ? 0 : Qst_Insert(b.store, &q, 0, 1);
        if (n <= 0) {
            Qst_FreeMembers(&q);
            return -1;
        }
        // gQstToFld has count + 1 entries, so a higher question number must not reach the write
        // below.
        if (n > count) return 3;
        gFldToQst[size_t(k) - 1] = int16_t(n);
        gQstToFld[size_t(n)] = k;
    }
    if (b.project && f->IsQstnrsLocked())
        if (PROJ_ACCESS* a = Proj_Access(Proj_Get())) Proj_SetLock(a, 1, 1);
    int16_t q = 0, paper = 0;
    while (f->EnumQstnrs(&q, &paper) == 0 && q > 0)
        if ((rc = BuildQstnr(b, q))) return rc;
    if (b.project) {
        PROJECT* p = Proj_Get();
        // A file without questionnaires gets the default document with one tile per question. When
        // no field had a text, the report label becomes the question text, and the label flag goes
        // because the two are now the same.
        if (b.docs->count == 0) {
            if ((rc = Proj_AddDefaultDocs(p, 1))) return rc;
            DOCUMENT* d = Proj_GetDoc(b.docs, 1);
            if (!d || !d->body) return -1;
            for (int n = 1; n <= Qst_Count(b.store); ++n) {
                QST_RCD* r = Qst_Get(b.store, n);
                if (!anyText) {
                    Qst_SetText(r, Qst_GetRptLabel(r, 0, 1), 0);
                    r->flags &= ~QST_F_LABEL_FLAG;
                }
                if (!QuestionTile(b, d, 1, n, 0, 0, 0, 0)) return -1;
            }
        }
        if ((rc = Proj_EnsureDefaultReports(p))) return rc;
        *Proj_GetPmlFile() = f;
        // fieldOf points into gQstToFld, so the map must stay as it is while this import is set.
        ANS_PML_IMPORT imp{};
        imp.fieldOf = gQstToFld.data();
        imp.count = int(gQstToFld.size());
        std::snprintf(imp.baseName, sizeof imp.baseName, "%s", gBaseName);
        imp.fileTime = gFileTime;
        Ans_SetDefDateTimeFmt(&imp.format);
        Ans_SetPmlImport(&imp);
        Ans_SetSourceMode(6);
    }
    if (Pending(u)) return -1;
    // The written questions the file left untyped get their answer types.
    if (!OpenType_Untyped(b.store).empty()) {
        const auto ask = ProjFile_Hooks().askWrittenTypes;
        // With no hook to ask for the types, untyped questions fail the build instead of staying
        // untyped in the project.
        if (!ask) return Fail(u, kSrcBuild, 0xD011), -1;
        if (!ask(parent, b.store, f->Was16Bit() ? 0x30 : 0x40)) return kCancelled;
    }
    if (Pending(u)) return -1;
    if (b.project) {
        // A sole questionnaire becomes the current one; with several the choice is left alone.
        if (Proj_CountQstnrs(b.docs) == 1) {
            int n = 0;
            Proj_NextDoc(b.docs, &n, 1);
            if (n > 0) Proj_SetCurQstnr(b.docs, n);
        }
        Qst_MarkAnswered(b.store);
    }
    return Pending(u) ? -1 : 0;
}

// The file-error number of a failed step: a tagged result through
// Pml_FileResult, an error pending on the stack as 13 (0x5901, the store's
// reading error) or reported again under the build's source.
int FailureResult(int rc) {
    MORVELL_UTIL* u = U();
    // A pending error outranks rc. Without one, a positive rc such as the build's 3 already is a
    // file-error number, and the others are translated.
    if (Pending(u)) {
        const uint16_t e = TopErr(u);
        if (e == 0x5901) {
            u->ErrStat_Clear(3);
            return 13;
        }
        u->_ErrStat_report(kSrcBuild, e);
        return 3;
    }
    return rc > 0 ? rc : Pml_FileResult(rc);
}

} // namespace

int PmlProj_ParseNumberFmt(SCALE_RCD* scale, const char* text) {
    if (!scale) return 0;
    const std::string t = text ? text : "";
    int style = 0;
    // The first sign found in this order decides. "$#,##0.00" has a comma too but gets style 2;
    // with two decimals the low bits become 2 | 2 << 3 = 18.
    if (t.find('E') != std::string::npos)
        style = 1;
    else if (t.find('$') != std::string::npos)
        style = 2;
    else if (t.find('%') != std::string::npos)
        style = 3;
    else if (t.find(',') != std::string::npos)
        style = 4;
    // The picture writes one zero per decimal.
    int decimals = 0;
    const size_t point = t.find('.');
    if (point != std::string::npos)
        for (size_t i = point + 1; i < t.size() && t[i] == '0'; ++i)
            ++decimals;
    // Decimals take the three bits above the style, and the top two bits of numFmt are kept.
    if (decimals > 6) decimals = 6;
    scale->numFmt = uint16_t((scale->numFmt & 0xC000) | style | (decimals << 3));
    return 0;
}

// Each part holds its separator and then up to three codes in the order of the text:
// "mm/dd/yyyy|hh:mm" gives '/', 'e', 'b', 'i' for the date and ':', 'd', 'g', 0 for the time. A
// refusal gives 3 and leaves *out zeroed.
int PmlProj_ParseDateFmt(DATETIME_FMT* out, int datePart, int timePart, const char* text) {
    if (!out) return 3;
    std::memset(out, 0, sizeof *out);
    if ((!datePart && !timePart) || !text) return 3;
    std::string t = text;
    const size_t bar = t.find('|');
    // The bar has to be there exactly when both parts are asked for.
    if ((datePart && timePart) != (bar != std::string::npos)) return 3;
    std::string date = datePart ? t.substr(0, bar == std::string::npos ? t.size() : bar) : "";
    std::string time = timePart ? (bar == std::string::npos ? t : t.substr(bar + 1)) : "";
    auto lower = [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); };
    if (datePart) {
        char codes[3] = {};
        int n = 0;
        char sep = 0;
        bool used[26] = {};
        for (size_t i = 0; i < date.size() && n < 3;) {
            const char c = lower(date[i]);
            if (c == 'd' || c == 'm' || c == 'y' || c == 'j') {
                size_t run = 1;
                while (i + run < date.size() && lower(date[i + run]) == c)
                    ++run;
                // A letter may name one code only, so "dd/dd" is refused. Reading stops after the
                // third code, and text behind it is not looked at.
                if (used[c - 'a']) return std::memset(out, 0, sizeof *out), 3;
                used[c - 'a'] = true;
                // The run length picks the code: d and dd give 'a' and 'b', m to mmmm 'd' to 'g',
                // yy and yyyy 'h' and 'i', jj and jjj 'c'. Other lengths leave 0, which refuses
                // the format.
                char code = 0;
                if (c == 'd' && run <= 2) code = run == 1 ? 'a' : 'b';
                if (c == 'm' && run <= 4) code = char('d' + run - 1);
                if (c == 'y' && (run == 2 || run == 4)) code = run == 2 ? 'h' : 'i';
                if (c == 'j' && (run == 2 || run == 3)) code = 'c';
                if (!code) return std::memset(out, 0, sizeof *out), 3;
                codes[n++] = code;
                i += run;
            } else {
                // The last punctuation mark wins, and a blank counts only while there is no
                // separator yet: "d mmm, yyyy" ends up with ','.
                if (c == ',' || c == '-' || c == '.' || c == '/')
                    sep = c;
                else if (c == ' ' && !sep)
                    sep = ' ';
                ++i;
            }
        }
        if (!n) return std::memset(out, 0, sizeof *out), 3;
        out->date[0] = sep && sep != ' ' ? sep : '@'; // 0x40: a blank, or none
        for (int i = 0; i < 3; ++i)
            out->date[1 + i] = codes[i];
    }
    if (timePart) {
        const size_t ampm = time.find("AM/PM");
        const bool twelve = ampm != std::string::npos;
        // Cut off before the scan, where its M would be read as an m code.
        if (twelve) time.resize(ampm);
        char codes[3] = {};
        int n = 0;
        char sep = 0;
        for (size_t i = 0; i < time.size() && n < 3;) {
            char c = lower(time[i]);
            bool bracket = false;
            if (c == '[') {
                // A bracket must hold one letter, h or m: "[h]:mm" gives 'e', then 'g'. i is moved
                // past all three characters here, so the rest of the loop body is skipped.
                const size_t close = time.find(']', i);
                if (close == std::string::npos || close != i + 2)
                    return std::memset(out, 0, sizeof *out), 3;
                c = lower(time[i + 1]);
                if (c != 'h' && c != 'm') return std::memset(out, 0, sizeof *out), 3;
                codes[n++] = c == 'h' ? 'e' : 'h';
                i += 3;
                bracket = true;
            } else if (c == ']') {
                return std::memset(out, 0, sizeof *out), 3;
            }
            if (bracket) continue;
            if (c == 'h' || c == 'm' || c == 's') {
                size_t run = 1;
                while (i + run < time.size() && lower(time[i + run]) == c)
                    ++run;
                if (run > 2) return std::memset(out, 0, sizeof *out), 3;
                char code = 0;
                if (c == 'h') code = twelve ? (run == 1 ? 'a' : 'b') : (run == 1 ? 'c' : 'd');
                if (c == 'm') code = run == 1 ? 'f' : 'g';
                if (c == 's') {
                    // i + run is at most time.size(), where compare sees an empty rest and does
                    // not throw. "ss.0" gives 'l', and run takes in the ".0" so that its point
                    // does not replace ':' as the separator.
                    const bool tenths = time.compare(i + run, 2, ".0") == 0;
                    code = tenths ? (run == 1 ? 'k' : 'l') : (run == 1 ? 'i' : 'j');
                    if (tenths) run += 2;
                }
                codes[n++] = code;
                i += run;
            } else {
                if (c == ',' || c == '.' || c == '/' || c == ':')
                    sep = c;
                else if (c == ' ' && !sep)
                    sep = ' ';
                ++i;
            }
        }
        if (!n) return std::memset(out, 0, sizeof *out), 3;
        out->time[0] = sep && sep != ' ' ? sep : '@';
        for (int i = 0; i < 3; ++i)
            out->time[1 + i] = codes[i];
    }
    return 0;
}

// map[n] gets the list number of the file's scale n. Numbers the file does not use are not
// written, so the caller passes a zeroed map of kPmlScaleMapSize entries. Gives 0, -1 for an
// error, -2 for a number beyond the map, or the code of FillScale.
int PmlProj_ConvertScales(CPmlFile* file, SCALE_LIST* list, int16_t* map) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcScales)) return -1;
    if (!file || !list || !map) return Fail(u, kSrcScales, 0xD001), -1;
    int16_t n = 0;
    while (file->EnumScales(&n) == 0 && n > 0) {
        if (n >= kPmlScaleMapSize) return -2;
        SCALE_RCD rcd;
        // Set up before FillScale, which can fail before it sets a kind, as Scale_FreeParts runs
        // on the record then too.
        Scale_InitRecord(&rcd, -1, 0);
        int builtIn = 0;
        int rc = FillScale(file, n, &rcd, &builtIn);
        if (rc || builtIn) {
            Scale_FreeParts(&rcd, Scale_Kind(&rcd));
            if (rc) return rc;
            map[n] = int16_t(builtIn);
            continue;
        }
        // An equal scale already in the list is used instead of a second copy, so two equal scales
        // of the file end up with one number.
        int same = 0;
        for (int i = 1; i <= list->count && !same; ++i)
            if (Scale_IsSameScale(&list->recs[i - 1], &rcd)) same = i;
        if (same) {
            Scale_FreeParts(&rcd, Scale_Kind(&rcd));
        } else {
            same = Scale_InsertRecord(list, &rcd, 0, 1);
            if (!same) {
                Scale_FreeParts(&rcd, Scale_Kind(&rcd));
                return -1;
            }
        }
        map[n] = int16_t(same);
    }
    return Pending(u) ? -1 : 0;
}

// After 0 the file stays open for the build. A failed open or an error already pending closes it,
// but the object stays the caller's to free.
int PmlProj_OpenSource(const char* name, CPmlFile* file) {
    MORVELL_UTIL* u = U();
    if (Pending(u)) {
        if (file) file->Close(1);
        u->_ErrStat_report(kSrcOpen, TopErr(u));
        return TopErr(u);
    }
    if (!file || !name) return Fail(u, kSrcOpen, 0xD001);
    int rc = 0;
    {
        pui::WaitCursor wait;
        rc = file->Open(name, 1, 0);
    }
    if (rc == -3) rc = 0; // a warning: the file opens
    rc = Pml_FileResult(rc);
    if (rc == 0) {
        const std::string base = pbase::PathName(name);
        std::snprintf(gBaseName, sizeof gBaseName, "%s", base.c_str());
        uint64_t t = 0;
        file->GetFileTime(&t);
        gFileTime = t;
    } else {
        file->Close(1);
    }
    return rc;
}

// Mode 1 builds an import source in a store and document list of its own and hands both to the
// caller; other modes replace the open project, and both holders must be null. A cancel by the
// user gives -1.
int PmlProj_Build(void* parent, CPmlFile* file, int mode, QST_STORE** store, DOC_LIST** docs) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcBuild)) return TopErr(u);
    if (!file) return Fail(u, kSrcBuild, 0xD001);
    if (mode == 1 ? (!store || !docs) : (store || docs)) return Fail(u, kSrcBuild, 0xD005);
    PROJECT* p = Proj_Get();
    BUILD b{file, nullptr, nullptr, nullptr, mode != 1};
    if (mode == 1) {
        *store = nullptr;
        *docs = nullptr;
        Proj_NewDocList(&b.docs);
        Scale_CreateList(&b.scales);
        if (b.scales) Scale_AddBuiltIns(b.scales, 0x10, 0);
        if (!Pending(u)) Qst_NewStore(&b.store);
        if (b.store) b.store->scales = b.scales;
    } else {
        // The former project is closed before the file's content is read, so a failed build does
        // not bring it back.
        Proj_Close(p, 0);
        Proj_Reset(p, 0x10);
        // The close emptied the object tree: it is built again for the new
        // project, every kind marked, so the open's refresh lists what the
        // file brings.
        Proj_ResetTreeState(p->slot[PS_DOC_LIST]);
        b.store = static_cast<QST_STORE*>(p->slot[PS_QST_STORE]);
        b.scales = static_cast<SCALE_LIST*>(p->slot[PS_SCALES]);
        b.docs = static_cast<DOC_LIST*>(p->slot[PS_DOC_LIST]);
    }
    int rc = (!b.store || !b.scales || !b.docs || Pending(u)) ? -1 : BuildAll(b, parent);
    if (rc == 0) {
        if (mode == 1) {
            *store = b.store;
            *docs = b.docs;
        }
        return 0;
    }
    // A cancel counts only with no error pending and passes by FailureResult, which would take
    // kCancelled for a tagged result.
    const bool cancelled = rc == kCancelled && !Pending(u);
    rc = cancelled ? -1 : FailureResult(rc);
    {
        ErrAside aside;
        if (mode == 1) {
            // Unlinked first, so that the list is left to Scale_FreeList alone.
            if (b.store) b.store->scales = nullptr;
            Qst_FreeStore(&b.store);
            Scale_FreeList(&b.scales);
            Proj_FreeDocList(&b.docs);
        } else {
            // The import points into gQstToFld, so it is withdrawn before the maps are cleared
            // below.
            Ans_SetPmlImport(nullptr);
            if (*Proj_GetPmlFile() == file) *Proj_GetPmlFile() = nullptr;
            Proj_Close(p, 0);
        }
        file->Close(1);
        PmlProj_FreeMaps();
    }
    return rc;
}

// An entry of 0 is a field number without a question. The pointer holds until the next build or
// PmlProj_FreeMaps; without a map it is null and *count is 0.
const int16_t* PmlProj_FieldToQstMap(int* count) {
    if (count) *count = int(gFldToQst.size());
    return gFldToQst.empty() ? nullptr : gFldToQst.data();
}

// Entry 0 is unused, so *count is one more than the number of fields.
const int16_t* PmlProj_QstToFieldMap(int* count) {
    if (count) *count = int(gQstToFld.size());
    return gQstToFld.empty() ? nullptr : gQstToFld.data();
}

// Must not run while an answer import set by the build is still in use, and pointers from the two
// map functions end here.
void PmlProj_FreeMaps() {
    gFldToQst.clear();
    gQstToFld.clear();
}

void PmlProj_FreeProjectFile(CPmlFile** holder) {
    Ans_SetPmlImport(nullptr);
    if (holder && *holder) FreePmlFileObject(holder);
}

// Gives 0, a file-error number, or -1 after a cancel. After success the file object is not freed
// here: Proj_GetPmlFile holds it for the project.
int PmlProj_OpenAsProject(const char* path, void* window) {
    MORVELL_UTIL* u = U();
    CPmlFile* file = nullptr;
    if (CreatePmlFileObject(&file) != 0 || !file) return Fail(u, kSrcOpen, 0xD012), 3;
    int rc = PmlProj_OpenSource(path, file);
    if (rc == 0) rc = PmlProj_Build(window, file, 0, nullptr, nullptr);
    if (rc != 0) {
        // Cleared before the object is freed, or the project would keep a pointer to a deleted
        // file.
        if (*Proj_GetPmlFile() == file) *Proj_GetPmlFile() = nullptr;
        FreePmlFileObject(&file);
    }
    return rc;
}
