// The tagged survey format writer of the export job: scales with their
// pictures, fields, questionnaires and tiles, records.
#include "interchange/exp_pml.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "answers/ans_access.h"
#include "answers/formsel.h"
#include "interchange/pub_text.h"
#include "pmlformat/pml_file.h"
#include "project/doc.h"
#include "project/docsettings.h"
#include "project/doclist.h"
#include "project/projhist.h"
#include "project/project.h"
#include "questionnaire/grid_tile.h"
#include "questionnaire/qst_ansarea.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "report/rpt_util.h"
#include "tiles/tile_access.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_rcd.h"
#include "tiles/tile_ref.h"
#include "util/progress.h"

using namespace rptutil;

namespace {

// Source codes handed to the error-status calls: the first by Pml_FileResult, the second by the
// two functions that write a tagged file.
enum : uint16_t {
    kSrcFileResult = 0x6613,
    kSrcWriteTagged = 0x6A52,
};

constexpr const char* kCreator = "Morvell.Zentriq50";
// Limits handed to Pub_PlainText: the first for names, labels, and report prefixes and suffixes,
// the second for question texts, text tiles and the visible row and column labels of grids.
constexpr int kLabelMax = 200;
constexpr int kTextMax = 2000;

// The pollmark type of a scale kind; 0 for the kinds the format has none of.
int PmlType(int kind) {
    switch (kind) {
    case SC_WRITTEN:
        return 2;
    case SC_CHECKBOX:
        return 3;
    case SC_RATING:
        return 4;
    case SC_DATETIME:
        return 5;
    case SC_NUMBERS:
        return 6;
    case SC_RANK:
        return 7;
    default:
        return 0;
    }
}

int Kind(const EXP_JOB* job) {
    return int(job->flags & EXP_JOB_KIND_MASK);
}

void Log(EXP_JOB* job, const std::string& text) {
    job->log.AddStrs(text.c_str());
}

// The line is cut at 159 characters; both arguments must match a %ld in the format, or be left
// unused by it.
std::string Fmt(const char* fmt, long a, long b = 0) {
    char line[160];
    std::snprintf(line, sizeof line, fmt, a, b);
    return line;
}

// One run's state: the tagged file object (the job's, through a holder of
// its own: the job's members sit at 4-byte alignment), the result of the
// last call and the progress.
struct RUN {
    EXP_JOB* job;
    // May be null in a test run, so code that goes through it has to stay behind a check of the
    // test flag.
    CPmlFile* pml;
    MORVELL_UTIL* u;
    FILE_PROGRESS* fp;
    int rc = 0;

    // A tagged call's result: false ends the run.
    bool Ok(int result) {
        // The first failing result sticks: after Ok(-5) a later Ok(0) still gives false and rc
        // stays -5. An error left pending by a call that returned 0 counts as a failure too and is
        // kept as -1.
        if (result != 0 && !rc) rc = result;
        if (!rc && Pending(u)) rc = -1;
        return rc == 0;
    }
    void Bump(int n = 1) {
        if (fp && fp->IsStarted() && n > 0) fp->DoBump(n);
    }
    void Note(int scale, const std::string& what) {
        char line[300];
        std::snprintf(line, sizeof line, "\r\n    Scale %d: %s.", scale, what.c_str());
        job->log.AddStrs(line);
    }
};

std::string Plain(const char* ptc, int limit) {
    return Pub_PlainText(ptc, limit);
}

// The labels of a document's answer-label record.
SC_ANS_LABELS LabelsOf(const DOCUMENT* doc) {
    // A missing document, or one without questionnaire settings, gives two null labels.
    const QSTNR_SETTINGS* q = doc ? doc->qstnr : nullptr;
    return {q ? q->other : nullptr, q ? q->noAnswer : nullptr};
}

// ---- scales ----

void WriteScale(RUN& r, const SCALE_RCD* sc, int n, const SC_ANS_LABELS* labels) {
    CPmlFile* f = r.pml;
    const int kind = Scale_Kind(sc);
    std::string name = Plain(sc->name, kLabelMax);
    if (name.empty()) {
        name = "Untitled Sc" + std::to_string(n);
        r.Note(n, "it has no name; written as " + name);
    }
    // The scale goes in under its number in the store, not a running one. The setters below
    // address it by that number and WriteFields names it through rcd->scale, so skipped scales
    // leave gaps rather than shifting the rest.
    if (!r.Ok(f->InsertScale(name.c_str(), PmlType(kind), n))) return;
    const char* pattern = sc->pattern && *sc->pattern ? sc->pattern : nullptr;
    const bool na = Scale_HasNa(sc);
    switch (kind) {
    case SC_WRITTEN:
        // Two 4-bit numbers sit in bits 7-10 and 11-14 of the flags, and a yes/no in bit 16. Flags
        // of 0x1180 give 3 and 2.
        r.Ok(f->SetScWrittenAns(n, int((sc->flags >> 7) & 0xF), int((sc->flags >> 11) & 0xF),
                                pattern, (sc->flags >> 16) & 1));
        break;
    case SC_CHECKBOX: {
        const int boxes = Scale_GetBoxCount(sc);
        const uint32_t bf = sc->boxes ? sc->boxes->flags : 0;
        const bool other = bf & kBoxOther, multi = bf & kBoxMulti;
        if (!r.Ok(f->SetScChkBoxRqd(n, boxes, other, multi, na))) return;
        // The statistics kind is dropped for scales with an Other box or several answers. This has
        // to come before low is worked out and before the label-only test in the loop, as both
        // depend on the kind that is really written.
        int stat = int((bf & kBoxOrderMask) >> 1);
        if (stat && (other || multi)) {
            r.Note(n, "statistics kind left out (the scale has an Other box or several answers)");
            stat = 0;
        }
        const int low = (stat == 1 || stat == 2) && (bf & kBoxFirstBest) ? 1 : 0;
        if (!r.Ok(f->SetScChkBoxStat(n, stat, low))) return;
        bool dropped = false;
        for (int b = 1; b <= boxes; ++b) {
            // One bit per box, lowest bit first: box 10 is bit 1 of byte 1. A scale without the
            // bitmap has no label-only boxes.
            int labelOnly = sc->boxes && sc->boxes->noAnswer
                                ? (sc->boxes->noAnswer[(b - 1) / 8] >> ((b - 1) % 8)) & 1
                                : 0;
            // Statistics kinds 1 and 2 are written without label-only boxes. The loss is
            // remembered here and logged once after the loop, not once per box.
            if (labelOnly && (stat == 1 || stat == 2)) labelOnly = 0, dropped = true;
            const std::string text = Plain(Scale_GetBoxLabel(sc, b, 0, labels), kLabelMax);
            if (!r.Ok(f->SetScBoxLabelRqd(n, b, text.c_str(), labelOnly))) return;
            char legend[4];
            Scale_GetPosLegend(sc, b, legend);
            if (!r.Ok(f->SetScBoxLegend(n, b, legend))) return;
            if (!r.Ok(f->SetScBoxValue(n, b, Scale_GetBoxValue(sc, b)))) return;
        }
        if (dropped) r.Note(n, "label-only boxes left out (the scale has statistics)");
        break;
    }
    case SC_RATING: {
        // The limits are narrowed before they are written: a scale of -250 to 40 goes out as -100
        // to 40, with a note in the log.
        int lo = sc->rateMin, hi = sc->rateMax;
        if (lo < -100 || hi > 100) {
            r.Note(n, "ratings beyond -100 to 100 left out");
            lo = lo < -100 ? -100 : lo;
            hi = hi > 100 ? 100 : hi;
        }
        if (!r.Ok(f->SetScRatingRqd(n, lo, hi, na))) return;
        if (!r.Ok(f->SetScRatingStat(n, sc->rankFlags & 1))) return;
        for (int i = 0; i < 3; ++i) {
            const std::string t = Plain(Lang_GetLabel(sc->endLabels, 0, i, 1), kLabelMax);
            // An empty end label is passed over, so the call is made just for labels that have
            // text.
            if (!t.empty() && !r.Ok(f->SetScRatingLabel(n, i, t.c_str()))) return;
        }
        break;
    }
    case SC_RANK: {
        // The format keeps ranked scales of two ranks and more: one of a
        // single item gets a second, empty rank.
        const int items = Scale_RankCount(sc);
        const int ranks = items < 2 ? 2 : items;
        if (items < 2) r.Note(n, "ranked scale of one item written with a second, empty rank");
        if (!r.Ok(f->SetScRankedRqd(n, ranks, na))) return;
        if (!r.Ok(f->SetScRankedAns(n, (sc->rankFlags >> 2) & 1, (sc->rankFlags >> 3) & 1,
                                    (sc->rankFlags >> 4) & 1)))
            return;
        // The loop runs over the ranks written, not the items. For a scale of one item, rank 2
        // gets an empty label, while its legend and value are still asked of the scale.
        for (int i = 1; i <= ranks; ++i) {
            const std::string text =
                i <= items ? Plain(Scale_GetBoxLabel(sc, i, 0, labels), kLabelMax) : "";
            if (!r.Ok(f->SetScRankLabelRqd(n, i, text.c_str()))) return;
            char legend[4];
            Scale_GetPosLegend(sc, i, legend);
            if (!r.Ok(f->SetScRankLegend(n, i, legend))) return;
            if (!r.Ok(f->SetScRankValue(n, i, Scale_GetBoxValue(sc, i)))) return;
        }
        break;
    }
    case SC_NUMBERS: {
        std::string pic;
        ExpJob_NumberPicture(r.job, sc, &pic);
        if (!r.Ok(f->SetScNumberFmt(n, pic.c_str()))) return;
        // The limits are compared by their bits, copied out with memcpy, because the mark for "no
        // limit" is given as a bit pattern and not as a number. A limit that carries the mark is
        // not written.
        uint32_t bits = 0;
        std::memcpy(&bits, &sc->numMin, 4);
        if (bits != kGridNoValueBits && !r.Ok(f->SetScNumberMin(n, sc->numMin))) return;
        std::memcpy(&bits, &sc->numMax, 4);
        if (bits != kGridNoValueBits && !r.Ok(f->SetScNumberMax(n, sc->numMax))) return;
        if (pattern) r.Ok(f->SetScNumberPatt(n, pattern));
        break;
    }
    case SC_DATETIME: {
        // A zero first character means that the date or the time half is absent; both facts are
        // told to the file before the picture is set.
        DATETIME_FMT fmt = sc->dtFmt;
        if (!r.Ok(f->SetScDateTimeRqd(n, Scale_IsDayFirstFmt(&fmt), fmt.date[0] != 0,
                                      fmt.time[0] != 0)))
            return;
        std::string pic;
        ExpJob_DateTimePicture(r.job, fmt.date, fmt.time, &pic);
        if (!r.Ok(f->SetScDateTimeFmt(n, pic.c_str()))) return;
        if (pattern) r.Ok(f->SetScDateTimePatt(n, pattern));
        break;
    }
    }
    // Some cases above end with an Ok whose result is not looked at, such as the pattern calls; a
    // failure there is caught here, before the n/a label is written.
    if (r.rc) return;
    if (na && (kind == SC_CHECKBOX || kind == SC_RATING || kind == SC_RANK)) {
        const std::string t = Plain(Scale_GetNaLabel(sc, labels), kLabelMax);
        if (!t.empty()) r.Ok(f->SetScLabelNA(n, t.c_str()));
    }
}

void WriteScales(RUN& r, int test, const DOCUMENT* labelsDoc) {
    QST_STORE* s = Qst_ProjectStore();
    const SCALE_LIST* list = s ? s->scales : nullptr;
    // With this flag the scales are written whether or not a question uses them, and the pass over
    // the questions below is skipped.
    const bool all = r.job->working.flags & EXP_MAP_ALL_SCALES;
    const SC_ANS_LABELS labels = LabelsOf(labelsDoc);
    int written = 0;
    // The scales in use, found in one pass over the questions: a grid holds
    // a scale only through its questions, which are the store's own.
    std::vector<bool> inUse(size_t(list ? list->count : 0) + 1, false);
    for (int i = 0; !all && s && s->qsts && i < s->count; ++i)
        if (const QST_RCD* q = s->qsts[i].rcd)
            if (q->scale >= 1 && size_t(q->scale) < inUse.size()) inUse[size_t(q->scale)] = true;
    // Scales are numbered from 1, so inUse has one place more than the list has scales and is
    // indexed by the number itself. A question whose scale number lies outside the list was
    // ignored when it was filled.
    for (int n = 1; list && n <= list->count && !r.rc; ++n) {
        r.Bump();
        if (!all && !inUse[size_t(n)]) continue;
        // Counted ahead of the test check, so a test run logs a number of scales although it
        // writes none.
        ++written;
        const SCALE_RCD* sc = &list->recs[n - 1];
        if (test || !PmlType(Scale_Kind(sc))) continue;
        WriteScale(r, sc, n, &labels);
    }
    Log(r.job, Fmt("\r\nOutput has %ld Scales.\r\n", written));
}

// ---- fields ----

void WriteFields(RUN& r, int test) {
    QST_STORE* s = Qst_ProjectStore();
    const int count = Qst_Count(s);
    int written = 0;
    for (int q = 1; !test && q <= count && !r.rc; ++q) {
        r.Bump();
        const QST_RCD* rcd = Qst_Get(s, q);
        // A question without a scale holds no answers; the file keeps no
        // field without a scale.
        if (!rcd || !Qst_GetScale(s, q)) continue;
        std::string label = Plain(Qst_GetRptLabel(rcd, 0, 1), kLabelMax);
        // The file keeps a label trimmed and refuses an empty one: a label
        // of blanks is none.
        if (label.find_first_not_of(' ') == std::string::npos)
            label = "Untitled Q" + std::to_string(q);
        const char* uid = rcd->uid[0] ? rcd->uid : nullptr;
        // The field keeps the question's own number, which the text and answer calls below, the
        // tiles and the records use to refer to it. It names its scale by number, so WriteScales
        // has to run first.
        if (!r.Ok(r.pml->InsertField(rcd->scale, label.c_str(), q, uid))) break;
        std::string text = Plain(Qst_GetText(rcd, 0, 1), kTextMax);
        // A grid question may have no text of its own; its report label then stands in for it.
        if (text.empty() && rcd->grid) text = label;
        if (!r.Ok(r.pml->SetFldQuestionText(q, text.c_str()))) break;
        if (!r.Ok(r.pml->SetFldAns(q, rcd->minAns, rcd->maxAns, Qst_IsMultiLineText(s, q)))) break;
        ++written;
    }
    Log(r.job, Fmt("\r\nOutput has %ld Question fields.\r\n", test ? count : written));
}

// ---- questionnaires and tiles ----

bool IsPlainPaper(const DOCUMENT* d) {
    // A document without questionnaire settings counts as paper. Otherwise it must be neither web
    // nor kiosk, and bits 1-3 of its flags must not hold 3: flags of 6 give (6 >> 1) & 7 = 3 and
    // are refused. WriteTiles writes answer layouts for paper documents alone.
    const QSTNR_SETTINGS* q = d->qstnr;
    if (!q) return true;
    return !q->web && !q->kiosk && ((q->flags >> 1) & 7) != 3;
}

// The labels position code of an answer area's labels setting.
int LabelsAt(const TILE_REF* ref) {
    // Indexed by bits 12-15 of the answer area's flags: 0x7000 gives 7 and so code 1. Values of 8
    // to 15, and a tile without an answer area, give 0.
    static const int kCodes[8] = {0, 3, 2, 4, 6, 5, 7, 1};
    const int v = ref->ans ? (ref->ans->flags >> 12) & 0xF : 0;
    return v < 8 ? kCodes[v] : 0;
}

// The entry code of an answer box position; 0 for none.
int EntryCode(int pos) {
    // Positive positions pass unchanged and four negative ones are renumbered, -7 becoming -4 for
    // example. Zero and other negative positions give 0, which makes ExpJob_WriteTileLayout skip
    // the box.
    if (pos > 0) return pos;
    switch (pos) {
    case -1:
        return -1;
    case -8:
        return -2;
    case -2:
        return -3;
    case -7:
        return -4;
    default:
        return 0;
    }
}

// Walks the body of one questionnaire and inserts its text, grid and question tiles, giving each
// its contents before its position. A tile keeps its number t from the body, so tiles that are
// passed over leave gaps. The grid calls work on the current cell of ref, which makes the order of
// the moves and reads below matter.
void WriteTiles(RUN& r, DOCUMENT* doc, int d) {
    QST_STORE* s = Qst_ProjectStore();
    TILE_LIST* body = doc->body;
    const bool paper = IsPlainPaper(doc);
    int looked = 0;
    for (int t = 1; body && t <= body->count && !r.rc; ++t) {
        r.Bump();
        ++looked;
        TILE_REF ref;
        Tile_GetRef(body, &ref, t, s);
        const int kind = Tile_GetKind(&ref);
        const int page = Tile_GetPageNum(&ref);
        if (kind == TILE_KIND_INLINE) {
            const TILE_GRAPHIC* g = ref.graphic;
            // Leaving the loop body here also skips the position call at its end, which is right
            // because no tile was inserted for that number.
            if (!g || (g->flags & 7) != 0) continue; // pictures, lines, boxes, summaries
            const std::string text = Plain(g->text, kTextMax);
            if (!r.Ok(r.pml->InsertTileText(d, text.c_str(), page, t))) break;
        } else if (kind == TILE_KIND_GRID) {
            const GRID_RCD* g = Grid_TileGetGrid(&ref);
            std::vector<int> cols, rows;
            // labelCol and labelRow hold the first blank column and row as positions counted from
            // 1, with 0 for none; that is why 1 is taken off before they go to Grid_TileGoToCell.
            // With a blank first column, labelCol is 1 and the labels are read from column 0.
            int labelCol = 0, labelRow = 0, index = 0, position = 0;
            for (bool ok = Grid_TileRestartCols(&ref); ok; ok = Grid_TileNextCol(&ref, &index)) {
                ++position;
                if (Grid_TileColHasItem(&ref))
                    cols.push_back(index);
                else if (!labelCol && Grid_TileColIsBlank(&ref))
                    labelCol = position;
            }
            position = 0;
            for (bool ok = Grid_TileRestartRows(&ref); ok; ok = Grid_TileNextRow(&ref, &index)) {
                ++position;
                if (cols.size()) Grid_TileGoToCell(&ref, index, cols[0]);
                if (Grid_TileRowHasItem(&ref))
                    rows.push_back(index);
                else if (!labelRow && Grid_TileRowIsBlank(&ref))
                    labelRow = position;
            }
            const std::string name = Plain(g ? g->name : nullptr, kLabelMax);
            const char* uid = g && g->uid[0] ? g->uid : nullptr;
            // The file's grid has just the rows and columns that hold items. From here on it is
            // addressed by places in the two lists, counted from 1: if cols holds 1 and 3, these
            // are the file's columns 1 and 2.
            if (!r.Ok(r.pml->InsertTileGrid(d, int(rows.size()), int(cols.size()), 1, name.c_str(),
                                            uid, page, t)))
                break;
            for (size_t c = 0; c < cols.size() && !r.rc; ++c) {
                // The first item row stands for the column as a whole: the call with row 0 writes
                // the column's layout, and the calls with rows from 1 in the loop below add the
                // entry boxes of its cells.
                Grid_TileGoToCell(&ref, rows.empty() ? 0 : rows[0], cols[c]);
                if (paper && !r.Ok(ExpJob_WriteTileLayout(d, t, 0, int(c) + 1, &ref, r.pml))) break;
                for (size_t w = 0; w < rows.size() && !r.rc; ++w) {
                    Grid_TileGoToCell(&ref, rows[w], cols[c]);
                    if (!r.Ok(r.pml->SetTiField(d, t, int(w) + 1, int(c) + 1,
                                                Grid_TileCellQstNum(&ref))))
                        break;
                    if (paper)
                        r.Ok(ExpJob_WriteTileLayout(d, t, int(w) + 1, int(c) + 1, &ref, r.pml));
                }
            }
            // Two texts per row come from two places: the visible label from the blank column, the
            // report prefix from the first item column. The current cell has to be moved to each
            // before it is read. Without a blank column the label is empty.
            for (size_t w = 0; w < rows.size() && !r.rc; ++w) {
                std::string label;
                if (labelCol) {
                    Grid_TileGoToCell(&ref, rows[w], labelCol - 1);
                    label = Plain(Grid_TileRowLabel(&ref, 0, 1), kTextMax);
                }
                Grid_TileGoToCell(&ref, rows[w], cols.empty() ? 0 : cols[0]);
                const std::string prefix = Plain(Grid_TileRowRptLabel(&ref, 0, 1), kLabelMax);
                r.Ok(r.pml->SetGridFldLabelPrefix(d, t, int(w) + 1, labelCol, label.c_str(),
                                                  prefix.c_str()));
            }
            // The same for columns: the visible label comes from the blank row, the report suffix
            // from the first item row.
            for (size_t c = 0; c < cols.size() && !r.rc; ++c) {
                std::string label;
                if (labelRow) {
                    Grid_TileGoToCell(&ref, labelRow - 1, cols[c]);
                    label = Plain(Grid_TileColLabel(&ref, 0, 1), kTextMax);
                }
                Grid_TileGoToCell(&ref, rows.empty() ? 0 : rows[0], cols[c]);
                const std::string suffix = Plain(Grid_TileColRptLabel(&ref, 0, 1), kLabelMax);
                r.Ok(r.pml->SetGridScLabelSuffix(d, t, labelRow, int(c) + 1, label.c_str(),
                                                 suffix.c_str()));
            }
            // The grid is finished after its fields, prefixes and suffixes are in. A failure in
            // the loops above ends the tile walk here.
            if (r.rc || !r.Ok(r.pml->FinishGrid(d, t))) break;
        } else if (kind == TILE_KIND_QST || kind == TILE_KIND_QST_BOXES) {
            if (!r.Ok(r.pml->InsertTileField(d, Tile_GetQstNum(&ref), page, t))) break;
            // Outside a grid one call with row 0 writes both the layout and the entry boxes.
            if (paper && !r.Ok(ExpJob_WriteTileLayout(d, t, 0, 0, &ref, r.pml))) break;
        } else {
            continue;
        }
        const int width = Tile_GetWidth(&ref);
        r.Ok(r.pml->SetTiPosition(d, t, Tile_GetBeside(&ref), width > 0 ? width : 0));
    }
    Log(r.job, Fmt("\r\nWrote %ld Tiles for Document %ld.\r\n", looked, d));
}

void WriteQstnrs(RUN& r, int first, int last) {
    DOC_LIST* list = static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
    // Nothing is written when last is below first, as in a definitions run, where the range is 1
    // to 0.
    for (int d = first; d <= last && !r.rc; ++d) {
        DOCUMENT* doc = Proj_GetDoc(list, d);
        if (!doc || Doc_Kind(doc) != 1) continue;
        std::string name = Plain(doc->name, kLabelMax);
        if (name.empty()) name = "Untitled Doc" + std::to_string(d);
        // The number of tiles in the body, including those that WriteTiles passes over.
        const int tiles = doc->body ? doc->body->count : 0;
        if (!r.Ok(r.pml->InsertQstnr(name.c_str(), tiles, d))) break;
        const QSTNR_SETTINGS* q = doc->qstnr;
        std::string other = q ? Plain(q->other, kLabelMax) : "";
        // A missing or empty label of the Other box falls back to this word, so the call below
        // gets some text.
        if (other.empty()) other = "Other";
        if (!r.Ok(r.pml->SetQstOther(d, other.c_str()))) break;
        if (!r.Ok(r.pml->SetQstPaper(d, doc->paperWidth, doc->paperHeight, doc->pageCount,
                                     q ? (q->flags >> 1) & 7 : 0)))
            break;
        WriteTiles(r, doc, d);
    }
}

// ---- records ----

int WriteRecords(RUN& r, FORM_SEL* sel) {
    // Appends the wanted forms one by one, with StartAppendRcd, a value call per answer and then
    // SaveAppendRcd. A failure leaves the function before the record is saved. Failures of the
    // answer store are put straight into r.rc, so the caller needs no look at the returned value.
    const int count = Ans_GetFormCount();
    int looked = 0;
    for (int n = 1; n <= count && !r.rc; ++n) {
        ++looked;
        if (sel) {
            // A selection's test gives 0 for a form that belongs to it, a negative number for one
            // that does not and a positive one for an error, which ends the run. Without a
            // selection, forms with any status bit of the mask set are left out.
            const int t = FormSel_TestForm(sel, n);
            if (t > 0) return r.rc = t;
            if (t < 0) continue;
        } else if ((Ans_GetFormStatus(n) & FORM_STATUS_MASK) != 0) {
            continue;
        }
        r.Bump(looked);
        looked = 0;
        std::string head[3];
        // The parts of question 0 are fetched in the order in which StartAppendRcd takes them. A
        // part without a text goes out empty; a positive result ends the run.
        const int parts[3] = {2, 3, 1};
        for (int i = 0; i < 3; ++i) {
            const char* t = nullptr;
            const int rc = Ans_GetAnsText(0, parts[i], n, 0, &t);
            if (rc > 0) return r.rc = rc;
            if (rc == 0 && t) head[i] = t;
        }
        uint32_t flags = 0;
        Ans_GetFormFlags(n, &flags);
        const int docNo = int((flags >> FORM_QSTNR_SHIFT) & FORM_QSTNR_MASK);
        if (!r.Ok(r.pml->StartAppendRcd(head[0].c_str(), head[1].c_str(), head[2].c_str(), docNo)))
            break;
        EXP_FIELD_WALK w;
        while (!r.rc && ExpJob_NextField(r.job, &w, 0)) {
            // The form number and the header fields are passed over here, as the header went into
            // StartAppendRcd. Parts other than 0 are too, because the Other text is fetched
            // further down together with its question.
            if (w.q <= 0 || w.part != 0) continue;
            const int q = w.q;
            const SCALE_RCD* sc = w.scale;
            const int kind = Scale_Kind(sc);
            int rc = 0;
            // A question with several answers gets one value call per set bit, lowest bit first. A
            // first byte of 0x05 means answer positions 1 and 3, which ExpJob_PosToBox turns into
            // box numbers.
            if (kind == SC_CHECKBOX && Scale_IsMulti(sc)) {
                const uint8_t* bits = nullptr;
                rc = Ans_GetMultiAnsBits(q, 0, n, &bits);
                for (int j = 1; rc == 0 && bits && j <= Scale_GetAnsPosCount(sc) && !r.rc; ++j)
                    if ((bits[(j - 1) / 8] >> ((j - 1) % 8)) & 1)
                        r.Ok(r.pml->SetFieldValueInt(q, ExpJob_PosToBox(sc, j), 1));
            } else if (kind == SC_CHECKBOX || kind == SC_RATING || kind == SC_RANK) {
                int v = 0;
                rc = Ans_GetCodedAns(q, 0, n, &v);
                if (rc == 0) r.Ok(r.pml->SetFieldValueInt(q, 0, v));
            } else {
                const char* t = nullptr;
                rc = Ans_GetAnsText(q, 0, n, 0, &t);
                if (rc == 0 && t) r.Ok(r.pml->SetFieldValueStr(q, 0, 0, t));
            }
            // A negative result is no failure: nothing is written for the question and the walk
            // goes on. Only a positive one ends the run.
            if (rc > 0) return r.rc = rc;
            // The text of the Other box is written as part 1, after the ticked boxes, and only
            // when it is not empty.
            if (!r.rc && kind == SC_CHECKBOX && Scale_HasOther(sc)) {
                const char* t = nullptr;
                rc = Ans_GetAnsText(q, 1, n, 0, &t);
                if (rc > 0) return r.rc = rc;
                if (rc == 0 && t && *t) r.Ok(r.pml->SetFieldValueStr(q, 1, 0, t));
            }
        }
        if (!r.rc) r.Ok(r.pml->SaveAppendRcd());
    }
    return r.rc;
}

} // namespace

// Turns a result of the tagged file calls into a file result. While an error is pending the result
// comes back unmapped, so callers that also report an error must map first. Codes without a case
// become 3, positive ones too: 22 gives 3. The code -4 keeps its value and puts an error on the
// stack.
int Pml_FileResult(int result) {
    MORVELL_UTIL* u = U();
    if (Pending(u)) {
        u->_ErrStat_report(kSrcFileResult, TopErr(u));
        return result;
    }
    switch (result) {
    case 0:
        return 0;
    case -3:
    case -11:
        return 12;
    case -6:
        return 1;
    case -5:
        return 5;
    case -10:
        return 13;
    case -4:
        Report(u, kSrcFileResult, 0xD011);
        return -4;
    default:
        return 3;
    }
}

void ExpJob_NumberPicture(EXP_JOB* job, const SCALE_RCD* scale, std::string* out) {
    if (!out) return;
    out->clear();
    if (!scale) return;
    // Bits 0-2 are the style and bits 3-6 the number of decimals. A numFmt of 18 is style 2 with 2
    // decimals and gives ($#,##0.00); 11 is style 3 with 1 decimal and gives 0.0%; 17 is style 1
    // with 2 decimals and gives 0.00E+00.
    const int s = scale->numFmt & 7, d = (scale->numFmt >> 3) & 0xF;
    if (s == 1 || d == 7) {
        // Seven in the decimals field is no count: whatever the style, the picture stays empty.
        if (d == 7) return;
        *out = d == 0 ? "0E+00" : "0." + std::string(size_t(d), '0') + "E+00";
        return;
    }
    *out = s == 4 ? "(#,##0" : s == 2 ? "($#,##0" : s == 3 ? "0" : "(0";
    if (d > 0) *out += "." + std::string(size_t(d), '0');
    *out += s == 3 ? "%" : ")";
}

void ExpJob_DateTimePicture(EXP_JOB* job, const char* date, const char* time, std::string* out) {
    // Both tables are indexed by a format letter counted from 'a'. In the time table a and c share
    // a text, as do b and d, but only a and b make the clock a twelve-hour one.
    static const char* const kDate[] = {"d", "dd", "jjj", "m", "mm", "mmm", "mmmm", "yy", "yyyy"};
    static const char* const kTime[] = {"h",  "hh",  "h", "hh", "[h]", "m",
                                        "mm", "[m]", "s", "ss", "s.0", "ss.0"};
    if (!out) return;
    out->clear();
    bool twelve = false;
    // The first character of a half is its separator, with @ standing for a blank, and up to three
    // letters follow. The date "/dbh" gives m/dd/yy and the time ":agj" gives h:mm:ss; together
    // they become m/dd/yy|h:mm:ss AM/PM. A letter beyond the table adds no text, though its
    // separator stays.
    auto half = [&](const char* h, const char* const* names, int count, bool isTime) {
        const char sep = h[0] == 0x40 ? ' ' : h[0];
        for (int i = 1; i < 4 && h[i]; ++i) {
            if (i > 1) *out += sep;
            const int c = h[i] - 'a';
            if (c >= 0 && c < count) *out += names[c];
            if (isTime && (h[i] == 'a' || h[i] == 'b')) twelve = true;
        }
    };
    // The counts passed here must match the lengths of the two tables, since they are the bounds
    // of the lookup.
    if (date && date[0]) half(date, kDate, 9, false);
    if (time && time[0]) {
        if (!out->empty()) *out += "|";
        half(time, kTime, 12, true);
    }
    // Added after both halves are joined, so the mark stands at the very end whichever letter
    // asked for it.
    if (twelve) *out += " AM/PM";
}

// Writes the layout of an answer area, its entry boxes, or both. In a grid, row 0 gives the
// column's layout alone and rows from 1 give the boxes of one cell; other tiles get both at once.
// The caller must have put ref on the cell meant. The first result other than 0 is returned as it
// is, for RUN::Ok to judge.
int ExpJob_WriteTileLayout(int qstnr, int tile, int row, int col, TILE_REF* ref, CPmlFile* file) {
    if (!ref || !file) return -4;
    const bool grid = Tile_GetKind(ref) == TILE_KIND_GRID;
    if (!grid || row < 1) {
        const int layout = Qst_AnsAreaLayout(ref);
        if (int rc = file->SetTiLayout(qstnr, tile, col, LabelsAt(ref), layout > 0 ? layout : 0,
                                       Qst_AnsAreaIsRightOfText(ref)))
            return rc;
    }
    if (grid && row == 0) return 0;
    // The boxes are measured from the answer area, so its corner is added to them. Outside a grid
    // the tile's own position comes on top: a box at 10 in an area at 200 of a tile at 50 is
    // written at 260.
    int dx = 0, dy = 0;
    if (grid) {
        const RECT a = Grid_TileCellAnsRect(ref);
        dx = a.left, dy = a.top;
    } else {
        const RECT a = Qst_AnsAreaRect(ref);
        TILE_POS pos;
        Tile_GetPos(ref, &pos);
        dx = a.left + pos.left, dy = a.top + pos.top;
    }
    int code = 0;
    RECT box;
    while (Qst_NextAnsBox(ref, &code, &box)) {
        // The translated code has a variable of its own because code is handed back to
        // Qst_NextAnsBox on the next turn and must not be changed.
        const int entry = EntryCode(code);
        if (!entry) continue;
        if (int rc = file->SetTiEntry(qstnr, tile, row, col, entry, box.left + dx, box.top + dy,
                                      box.right + dx, box.bottom + dy))
            return rc;
    }
    return 0;
}

// Runs the whole export: checks, then scales, fields and questionnaires, saving the definitions,
// appending the records, closing. A definitions run makes its own file object; any other run needs
// the one already in the job, unless it is a test, which counts and logs without writing. Once the
// checks are passed, a run that is no test frees the object and clears job->pml, whether it worked
// or not.
int ExpJob_WriteTagged(EXP_JOB* job, const char* path, int test, PROJ_HIST_ENTRY* hist) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcWriteTagged)) return TopErr(u);
    if (!job) return Fail(u, kSrcWriteTagged, 0xD003);
    if (Kind(job) != EXP_KIND_PML || !(job->flags & EXP_JOB_PML))
        return Fail(u, kSrcWriteTagged, 0xD011);
    const EXP_MAP& m = job->working;
    const bool defs = job->flags & EXP_JOB_DEFS_ONLY;
    const bool oldGen = m.flags & EXP_MAP_PML20;
    const int formCount = Ans_GetFormCount();
    FORM_SEL* sel = nullptr;
    long records = 0;
    if (defs) {
        if (test) return Fail(u, kSrcWriteTagged, 0xD011);
        CPmlFile* made = job->pml;
        if (made) FreePmlFileObject(&made);
        // Cleared before the new object is made, so that the job is not left pointing at the freed
        // one when that fails.
        job->pml = nullptr;
        if (CreatePmlFileObject(&made) != 0 || !made) return Fail(u, kSrcWriteTagged, 0xD011);
        job->pml = made;
        made->SetBatch(job->batch);
        const int rc = made->New(kCreator, 0);
        if (rc == -6) return Pml_FileResult(rc);
        if (rc) {
            // Mapped before the error is reported: with an error pending, Pml_FileResult would
            // hand back the raw result.
            const int mapped = Pml_FileResult(rc);
            Report(u, kSrcWriteTagged, 0xD011);
            return mapped;
        }
    } else if (!(m.flags & EXP_MAP_NO_DATA)) {
        if (m.formSel) {
            // The selection must have been evaluated beforehand; it is not done here.
            sel = FormSel_Get(FormSel_ProjectList(), m.formSel);
            if (!sel || !(sel->flags & FORMSEL_EVALUATED)) return Fail(u, kSrcWriteTagged, 0xD011);
        }
        // Stays 0 for definitions and for maps without data, which is what later keeps
        // WriteRecords from running.
        records = job->formsToExport;
    }
    if (!test && !job->pml) return Fail(u, kSrcWriteTagged, 0xD011);
    DOC_LIST* docs = static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
    // For definitions the range is 1 to 0, so no questionnaire is written even if the map names a
    // document; that document then serves for the labels of the scales alone.
    int first = 1, last = defs ? 0 : Proj_CountQstnrs(docs);
    if (!defs && m.document > 0) first = last = m.document;
    // The document whose Other and n/a labels the scales use: the map's,
    // the job's own (a web survey's), else the current questionnaire.
    const DOCUMENT* labelsDoc = nullptr;
    if (m.document > 0)
        labelsDoc = Proj_GetDoc(docs, m.document);
    else if (job->document)
        labelsDoc = static_cast<const DOCUMENT*>(job->document);
    else if (docs && Doc_Kind(Proj_GetDoc(docs, docs->curQstnr)) == 1)
        labelsDoc = Proj_GetDoc(docs, docs->curQstnr);

    // Built only now because RUN keeps a copy of the file object's pointer, which a definitions
    // run has just replaced.
    RUN r{job, job->pml, u, Proj_GetFileProgress()};
    if (r.fp && r.fp->IsStarted()) {
        // The goal adds up questions, records, scales and the tiles of the chosen documents: 20,
        // 100, 8 and 12 make 140.
        long total = Qst_Count(Qst_ProjectStore()) + records;
        QST_STORE* s = Qst_ProjectStore();
        total += s && s->scales ? s->scales->count : 0;
        for (int d = first; d <= last; ++d)
            if (const DOCUMENT* doc = Proj_GetDoc(docs, d))
                total += doc->body ? doc->body->count : 0;
        r.fp->ResetBogey(total);
    }
    Log(job, std::string("Writing the ") + (oldGen ? "16-bit PML 2.0" : "PM3") + " file.\r\n");
    WriteScales(r, test, labelsDoc);
    if (!r.rc) WriteFields(r, test);
    if (!r.rc && !test) WriteQstnrs(r, first, last);
    // The definitions are saved first and are told whether there are records; the records are
    // appended to the saved file after that. A null path goes on as an empty one.
    if (!r.rc && !test)
        r.Ok(r.pml->SaveAs(path ? path : "", kCreator, defs ? 0 : 1, oldGen, records > 0));
    if (!r.rc && !test && records > 0) WriteRecords(r, sel);
    (void)formCount;
    if (!r.rc && !test) {
        // The file's time is read before Close, while the object still has the file open.
        if (hist) {
            uint64_t t = 0;
            r.pml->GetFileTime(&t);
            hist->opTime = t;
        }
        // Close goes through Ok as well, so a failure at this last step still takes the error
        // branch below.
        r.Ok(r.pml->Close(0));
    }
    int rc = 0;
    if (r.rc) {
        // Positive results, which come from the answer store or the selection, pass unchanged
        // except 22; that one and the negative results are mapped, so 22 becomes 3 and -5 becomes
        // 5.
        rc = r.rc > 0 && r.rc != 22 ? r.rc : Pml_FileResult(r.rc);
        if (r.rc == -1 && Pending(u)) rc = Leave(u, kSrcWriteTagged);
        // A failed run must not return 0, which callers read as success.
        if (rc == 0) rc = 3;
        // A test run may have no object. The result of this Close is not used, so the first
        // failure stays the one returned.
        if (job->pml) {
            ErrAside aside;
            job->pml->Close(1);
        }
        Log(job, "\r\n\r\nIncomplete due to error during file write.\r\n");
    } else if (m.flds) {
        Log(job, Fmt("\r\nOutput has %ld records with data from %ld selected questions.\r\n",
                     records, m.fldCount));
    } else {
        Log(job, Fmt("\r\nOutput has %ld records.\r\n", records));
    }
    // Freed after success and failure alike. A test run leaves the job's object in place for the
    // run that writes.
    if (!test && job->pml) {
        CPmlFile* done = job->pml;
        FreePmlFileObject(&done);
        job->pml = nullptr;
    }
    return rc;
}

// Writes the definitions through a temporary export job that lives just for this call. The
// document's place in the project list is found by comparing pointers; if it is not there, the
// map's document number stays as ExpJob_New set it, and the labels may still come from the job's
// own document.
int ExpPml_WriteDefinitions(DOCUMENT* doc, const char* path, pbase::SyncBatch* batch) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcWriteTagged)) return TopErr(u);
    EXP_JOB* job = nullptr;
    ExpJob_New(&job, EXP_KIND_PML, doc);
    if (!job) return Leave(u, kSrcWriteTagged);
    job->flags |= EXP_JOB_DEFS_ONLY;
    job->working.flags |= EXP_MAP_IN_USE;
    job->batch = batch;
    DOC_LIST* docs = static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
    for (int d = 1; doc && docs && d <= docs->count; ++d)
        if (Proj_GetDoc(docs, d) == doc) job->working.document = int16_t(d);
    const int rc = ExpJob_WriteTagged(job, path, 0, nullptr);
    // First what the job holds is released, then the job's memory; the other way round,
    // ExpJob_Free would work on freed memory.
    ExpJob_Free(job);
    u->ShoFree(&job);
    return rc;
}

void ExpPml_FillWriters(EXP_WRITERS* writers) {
    // Sets this one entry and leaves the others as they are; a null table is ignored.
    if (writers) writers->writeTagged = ExpJob_WriteTagged;
}
