// The computation of one tally entry: one pass over the forms that pass the
// key's selections, counting the row walk's positions per cell (column by
// layer), with the bases and numeric statistics of every cell, then the
// chi-square confidence, the medians, the order of rows by frequency and
// the position maps.
//
// Cells: the cell of (column c, layer l), both 1-based up to count + 1, is
// (c - 1) + (columns + 1)(l - 1), or c - 1 without layers, or 0 without
// columns; the count of row r is at (r - 1) x cells + the cell.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <type_traits>
#include <vector>

#include "answers/ans_access.h"
#include "answers/ans_db.h"
#include "answers/formsel.h"
#include "answers/formwgt.h"
#include "project/fmtprog.h"
#include "project/projutil.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "report/anslist.h"
#include "report/qgroup.h"
#include "report/rescale.h"
#include "report/rpt_util.h"
#include "report/tally.h"
#include "report/tally_groups.h"
#include "report/valwalk.h"
#include "report/rpton.h"

using namespace projutil;

namespace {

constexpr uint16_t kSrcCompute = 0x6801;
constexpr uint16_t kSrcNextForm = 0x6802;
constexpr uint16_t kSrcCheckSelects = 0x6803;
constexpr uint16_t kSrcStats = 0x6804;
constexpr uint16_t kSrcCell = 0x6805;

constexpr uint16_t kWgtComputed = 0x2;
constexpr uint16_t kWgtCheck = 0x4;

MORVELL_UTIL* U() {
    return MORVELL_UTIL::Registered();
}

// The select a kind-1 selection word names for the form loop (0 every
// form); kind 0 and kind 3 words name none.
int SlotSelect(TALLY_SEL w) {
    return Tally_SelKind(w) == 1 ? Tally_SelNumber(w) : 0;
}

// A selection word that narrows the forms: a select, or a report-on step.
bool Narrows(TALLY_SEL w) {
    return SlotSelect(w) != 0 || Tally_SelKind(w) == 2;
}

// The four selection slots of a key: slots 1 and 2 from selection A (the
// "Report-On Selections Only" side, scope 1), 3 and 4 from selection C
// ("Whole Report", scope 0). A kind-0 or kind-1 word fills both of its
// slots with its select; a report-on step word gives the report's form test
// and the filter and repeat selects of its step.
struct SelSlots {
    struct Slot {
        int select = 0;
        bool rptOn = false;
    } slot[4];
    REPORT_ON* rptOn[2] = {}; // the report tested for selections A and C
    int scope[2] = {1, 0};
};

void FillSlots(const TALLY_KEY* key, SelSlots* out) {
    const TALLY_SEL words[2] = {key->selA, key->selC};
    for (int i = 0; i < 2; ++i) {
        const TALLY_SEL w = words[i];
        if (Tally_SelKind(w) != 2) {
            out->slot[2 * i].select = SlotSelect(w);
            continue;
        }
        REPORT_ON* r = RptOn_OfDoc(Tally_SelNumber(w));
        if (!r) continue;
        out->rptOn[i] = r;
        for (int k = 0; k < 2; ++k) {
            out->slot[2 * i + k].select = RptOn_GetFormSel(r, w, out->scope[i], k);
            out->slot[2 * i + k].rptOn = true;
        }
    }
}

// The medians' value lists, one per cell, filled as values come (each with
// the number of forms that gave it) and sorted once; or the counts'
// positions mode.
struct MedianValue {
    float v;
    uint32_t forms;
};
struct MedianLists {
    enum Mode { NONE, VALUES, POSITIONS } mode = NONE;
    std::vector<std::vector<MedianValue>> cells;
    const SCALE_RCD* scale = nullptr;
    const RESCALE* rescale = nullptr;
};

MedianLists NewMedianLists(const TALLY_ENTRY* e, const SCALE_RCD* sc, const RESCALE* r) {
    MedianLists m;
    m.scale = sc;
    m.rescale = r;
    const int kind = Scale_Kind(sc);
    if (r) {
        const int k = Rescale_ValueKind(r);
        bool rising = k >= 4 && r->outputs > 1 && r->values &&
                      Tally_IsEmptyValue(Rescale_GetOutputValue(r, 0));
        for (int o = 2; rising && o <= r->outputs; ++o)
            rising = Rescale_GetOutputValue(r, o) == Rescale_GetOutputValue(r, o - 1) + 1;
        if (k == 2 || k == 3 || rising) m.mode = MedianLists::POSITIONS;
    } else if (!sc || kind == SC_NUMBERS) {
        m.mode = MedianLists::VALUES;
        m.cells.resize(e->cells);
    } else if (kind == SC_RATING ||
               (kind == SC_CHECKBOX && sc->boxes && (sc->boxes->flags & kBoxOrderMask))) {
        m.mode = MedianLists::POSITIONS;
    }
    return m;
}

double CountAt(const TALLY_ENTRY* e, int r, int cell) {
    const size_t i = size_t(r - 1) * e->cells + size_t(cell);
    if (e->exactCounts) return Tally_ExactCount(e, i);
    return (e->flags & TALLY_FLOATS) ? double(static_cast<const float*>(e->counts)[i])
                                     : double(static_cast<const uint16_t*>(e->counts)[i]);
}

// A cell's median into its float field and its exact record.
void SetMedian(TALLY_ENTRY* e, int cell, double median) {
    e->stats[cell].median = float(median);
    if (!e->exact) return;
    TALLY_EXACT x = Tally_ExactCell(e, cell);
    x.median = median;
    Tally_SetExactCell(e, cell, x);
}

void ComputeMedians(MedianLists& m, TALLY_ENTRY* e) {
    if (m.mode == MedianLists::NONE) return;
    for (int cell = 0; cell < e->cells; ++cell) {
        TALLY_STAT& st = e->stats[cell];
        if (m.mode == MedianLists::VALUES) {
            std::vector<MedianValue>& v = m.cells[size_t(cell)];
            if (v.empty()) continue;
            std::sort(v.begin(), v.end(),
                      [](const MedianValue& a, const MedianValue& b) { return a.v < b.v; });
            uint64_t n = 0;
            for (const MedianValue& x : v)
                n += x.forms;
            // The value at place k (from 0) of the sorted forms.
            auto at = [&](uint64_t k) {
                for (const MedianValue& x : v) {
                    if (k < x.forms) return double(x.v);
                    k -= x.forms;
                }
                return double(v.back().v);
            };
            SetMedian(e, cell, n % 2 ? at(n / 2) : (at(n / 2 - 1) + at(n / 2)) / 2);
            continue;
        }
        if (!e->counts) continue;
        int rows = e->rows;
        int n = int(e->exact ? Tally_ExactCell(e, cell).answeredBase : double(st.answeredBase));
        if (e->flags & TALLY_ROW_NA) {
            n -= int(CountAt(e, rows, cell));
            --rows;
        }
        if (n <= 0) continue;
        double pos = 0;
        if (n == 1) {
            for (int j = 1; j <= rows && !pos; ++j)
                if (CountAt(e, j, cell) != 0) pos = j;
        } else {
            const int half = n / 2;
            double cum = 0;
            for (int j = 1; j <= rows; ++j) {
                const double c = CountAt(e, j, cell);
                if (cum + c > half) {
                    const double d = n * 0.5 - cum;
                    if (d >= 0.005) {
                        pos = (j - 1) + 0.5 + d / c;
                    } else {
                        int below = j - 1;
                        while (below >= 1 && CountAt(e, below, cell) < 0.5)
                            --below;
                        pos = below >= 1 ? (j + below) / 2.0 : j;
                    }
                    break;
                }
                cum += c;
            }
        }
        if (pos == 0) continue;
        if (m.rescale && Rescale_ValueKind(m.rescale) >= 4)
            SetMedian(e, cell, double(Rescale_GetOutputValue(m.rescale, 1)) + pos - 1);
        else if (m.scale && Scale_Kind(m.scale) == SC_RATING)
            SetMedian(e, cell, m.scale->rateMin + pos - 1);
        else
            SetMedian(e, cell, pos);
    }
    e->flags |= TALLY_MEDIANS;
}

// The walk's answer position and written answer shown at each output; for a
// rescale whose outputs the walk numbered anew (in the order of their
// counts), the rescale output each row shows.
void TakeMaps(MORVELL_UTIL* u, TALLY_ENTRY* e, int d, VAL_WALK* w, int positions) {
    if (w->binLabels) {
        e->labels[d] = w->binLabels;
        w->binLabels = nullptr;
    }
    if (w->rescale) {
        const int outputs = w->outMap ? u->ShoSize(w->outMap) / int(sizeof *w->outMap) : 0;
        if (outputs <= 0 || positions <= 0) return;
        e->posMap[d] = AllocBlk<uint32_t>(u, long(sizeof(uint32_t)) * positions);
        if (!e->posMap[d]) return;
        std::memset(e->posMap[d], 0, sizeof(uint32_t) * size_t(positions));
        for (int o = outputs; o >= 1; --o) {
            const int row = w->outMap[o - 1];
            if (row >= 1 && row <= positions) e->posMap[d][row - 1] = uint32_t(o);
        }
        return;
    }
    if ((!w->posMap && !w->writCount) || positions <= 0) return;
    e->posMap[d] = AllocBlk<uint32_t>(u, long(sizeof(uint32_t)) * positions);
    e->writMap[d] = AllocBlk<uint32_t>(u, long(sizeof(uint32_t)) * positions);
    if (!e->posMap[d] || !e->writMap[d]) return;
    std::memset(e->posMap[d], 0, sizeof(uint32_t) * size_t(positions));
    std::memset(e->writMap[d], 0, sizeof(uint32_t) * size_t(positions));
    for (int i = w->inputs; i >= 1; --i) {
        const int o = ValWalk_PosOutput(w, i);
        if (o >= 1 && o <= positions) e->posMap[d][o - 1] = uint32_t(i);
    }
    for (int j = w->writCount; j >= 1; --j) {
        const int o = ValWalk_WritOutput(w, j);
        if (o >= 1 && o <= positions && !e->posMap[d][o - 1]) e->writMap[d][o - 1] = uint32_t(j);
    }
}

// Order flags of a group row: its stored letter stops the tally.
int ResolveGroupRow(TALLY_ENTRY* e, int gn, bool* numeric) {
    QGROUP* g = QGroup_Get(QGroup_ProjectList(), gn);
    if (!g) return QG_LETTER_POSITIONS;
    const TALLY_KEY& k = e->key;
    if (k.rowRescale) {
        const RESCALE* r = Rescale_Get(Rescale_ProjectList(), k.rowRescale);
        if (!r || (r->flags & RESCALE_INVALID)) return TP_RESCALE_CHECK;
        if (int letter = QGroup_GetValueKind(g)) return letter;
        const int shared = QGroup_GetScale(g);
        if (!shared || Rescale_FitsScale(r, shared) != 1) return TP_GROUP_RESCALE;
        const int kind = Rescale_ValueKind(r);
        if (kind == 0) e->flags |= TALLY_UNORDERED;
        *numeric = kind >= 2;
        if ((r->flags & RESCALE_LOW_BEST) && kind >= 1 && kind <= 3) e->flags |= TALLY_BEST_FIRST;
        return 0;
    }
    if (int letter = QGroup_GetValueKind(g)) return letter;
    if (QGroup_HasUnorderedItems(g)) e->flags |= TALLY_UNORDERED;
    *numeric = QGroup_IsNumeric(g) != 0;
    if (QGroup_HasScaleDirFlag(g)) e->flags |= TALLY_BEST_FIRST;
    if (QGroup_HasRankScale(g)) e->flags |= TALLY_RANK_BEST_FIRST;
    return 0;
}

// Order flags of a question row (Part of the computation's first step).
int ResolveRow(TALLY_ENTRY* e, const SCALE_RCD** scale, const RESCALE** rescale, bool* numeric) {
    const TALLY_KEY& k = e->key;
    *numeric = false;
    if (const int gn = ItemRef_GroupNum(k.row)) return ResolveGroupRow(e, gn, numeric);
    QST_STORE* s = Qst_ProjectStore();
    const int q = ItemRef_QstNum(k.row);
    const SCALE_RCD* sc = q >= 1 && q <= Qst_Count(s) ? Qst_GetScale(s, q) : nullptr;
    *scale = sc;
    if (k.rowRescale) {
        const RESCALE* r = Rescale_Get(Rescale_ProjectList(), k.rowRescale);
        if (!r || (r->flags & RESCALE_INVALID)) return TP_RESCALE_CHECK;
        if (int rc = Rescale_CheckQuestion(r, q)) return rc;
        *rescale = r;
        const int kind = Rescale_ValueKind(r);
        if (kind == 0) e->flags |= TALLY_UNORDERED;
        *numeric = kind >= 2;
        if ((r->flags & RESCALE_LOW_BEST) && kind >= 1 && kind <= 3) e->flags |= TALLY_BEST_FIRST;
        return 0;
    }
    if (!sc) return TP_SCALE_MISFIT;
    const int kind = Scale_Kind(sc);
    const uint32_t box = sc->boxes ? sc->boxes->flags : 0;
    const bool orderedBoxes = kind == SC_CHECKBOX && (box & kBoxOrderMask);
    if (!(kind == SC_RATING || kind == SC_RANK || orderedBoxes)) e->flags |= TALLY_UNORDERED;
    *numeric = kind == SC_NUMBERS || kind == SC_RATING || kind == SC_RANK || orderedBoxes;
    const int order = int((box & kBoxOrderMask) >> 1);
    if ((kind == SC_RATING && (sc->rankFlags & 1)) ||
        (kind == SC_CHECKBOX && (order == 1 || order == 2) && (box & kBoxFirstBest)))
        e->flags |= TALLY_BEST_FIRST;
    if (kind == SC_RANK) e->flags |= TALLY_RANK_BEST_FIRST;
    return 0;
}

// The chi-square critical values by degree bound, for 50, 75, 90, 95, 99.
constexpr struct {
    int bound;
    float v[5];
} kChiTable[] = {
    {1, {0.455f, 1.32f, 2.71f, 3.84f, 6.63f}}, {2, {1.39f, 2.77f, 4.61f, 5.99f, 9.21f}},
    {4, {3.36f, 5.39f, 7.78f, 9.49f, 13.3f}},  {6, {5.35f, 7.84f, 10.6f, 12.6f, 16.8f}},
    {8, {7.34f, 10.2f, 13.4f, 15.5f, 20.1f}},  {10, {9.34f, 12.5f, 16.0f, 18.3f, 23.2f}},
    {15, {14.3f, 18.2f, 22.3f, 25.0f, 30.6f}}, {20, {19.3f, 23.8f, 28.4f, 31.4f, 37.6f}},
    {30, {29.3f, 34.8f, 40.3f, 43.8f, 50.9f}},
};
constexpr float kChiLevels[] = {50, 75, 90, 95, 99};

} // namespace

// ---- statistics ----

int Tally_NewStats(TALLY_STAT** holder, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcStats)) return TopErr(u);
    if (!holder) return Fail(u, kSrcStats, 0xD002);
    if (n < 1 || n > kTallyMaxCells) return Fail(u, kSrcStats, 0xD005);
    auto* s = AllocBlk<TALLY_STAT>(u, long(sizeof(TALLY_STAT)) * n);
    if (!s) return Leave(u, kSrcStats);
    for (int i = 0; i < n; ++i)
        s[i] = TALLY_STAT{0, 0, 1e38f, -1e38f, Tally_EmptyValue(), 0, 0, 0};
    *holder = s;
    return 0;
}

void Tally_AddToStat(TALLY_SUMS* st, float v, double h, int apply, int count, int noAnswer) {
    if (!st) return;
    if (!Tally_IsEmptyValue(v)) {
        if (apply) {
            if (st->min > v) st->min = v;
            if (v > st->max) st->max = v;
            st->sum += double(v) * h;
            st->sumSq += h * double(v) * v;
        }
        st->numWeight += h;
    }
    if (count) {
        st->totalBase += h;
        if (!noAnswer) st->answeredBase += h;
    }
}

void Tally_StoreSums(const TALLY_SUMS* sums, TALLY_STAT* st) {
    if (!sums || !st) return;
    st->sum = float(sums->sum);
    st->sumSq = float(sums->sumSq);
    st->min = sums->min;
    st->max = sums->max;
    st->totalBase = float(sums->totalBase);
    st->answeredBase = float(sums->answeredBase);
    st->numWeight = float(sums->numWeight);
}

int Tally_ChiSquareValue(const TALLY_ENTRY* e, double* chiOut, int* lowCells, int* allCells) {
    if (chiOut) *chiOut = 0;
    if (!e || !e->counts || !e->stats || e->rows <= 1 || e->cols <= 1) return 0;
    const int layers = std::max<int>(e->layers, 1);
    std::vector<double> R(size_t(e->rows) + 1, 0.0);
    double G = 0;
    for (int l = 1; l <= layers; ++l)
        for (int c = 1; c <= e->cols; ++c) {
            const int cell = Tally_CellIndex(e, c, e->layers ? l : 0);
            for (int i = 1; i <= e->rows; ++i) {
                const double o = CountAt(e, i, cell);
                R[size_t(i)] += o;
                G += o;
            }
        }
    if (!(G > 0)) return 0;
    double chi = 0;
    int all = 0, low = 0, usedCells = 0;
    for (int l = 1; l <= layers; ++l)
        for (int c = 1; c <= e->cols; ++c) {
            const int cell = Tally_CellIndex(e, c, e->layers ? l : 0);
            const double m = e->exact ? Tally_ExactCell(e, cell).answeredBase
                                      : double(e->stats[cell].answeredBase);
            if (!(m > 0)) continue;
            ++usedCells;
            for (int i = 1; i <= e->rows; ++i) {
                const double E = (m / G) * R[size_t(i)];
                if (E > 0) {
                    const double d = CountAt(e, i, cell) - E;
                    chi += d * d / E;
                }
                ++all;
                if (E < 5) ++low;
            }
        }
    if (chiOut) *chiOut = chi;
    if (lowCells) *lowCells = low;
    if (allCells) *allCells = all;
    // Degrees of freedom: (rows - 1)(cells - 1) over the rows that hold
    // answers and the cells that hold a base.
    int usedRows = 0;
    for (int i = 1; i <= e->rows; ++i)
        if (R[size_t(i)] > 0) ++usedRows;
    return usedRows > 1 && usedCells > 1 ? (usedRows - 1) * (usedCells - 1) : 0;
}

void Tally_ChiSquare(TALLY_ENTRY* e) {
    if (!e) return;
    e->flags &= ~TALLY_LOW_EXPECTED;
    e->chiConf = Tally_EmptyValue();
    double chi = 0;
    int low = 0, all = 0;
    const int df = Tally_ChiSquareValue(e, &chi, &low, &all);
    if (df <= 0) return;
    if (all > 0 && double(low) / all > 0.2) e->flags |= TALLY_LOW_EXPECTED;
    const auto* row = &kChiTable[std::size(kChiTable) - 1];
    for (const auto& t : kChiTable)
        if (t.bound >= df) {
            row = &t;
            break;
        }
    if (chi < row->v[0]) {
        e->chiConf = -50;
        return;
    }
    for (int i = 4; i >= 0; --i)
        if (row->v[i] <= chi) {
            e->chiConf = kChiLevels[i];
            return;
        }
}

// ---- cells ----

int Tally_CellIndex(const TALLY_ENTRY* e, int col, int layer) {
    if (!e || e->cols == 0) return 0;
    if (e->layers == 0) return col - 1;
    return (col - 1) + (e->cols + 1) * (layer - 1);
}

void Tally_NormPositions(const TALLY_ENTRY* e, int* row, int* col, int* layer) {
    if (!e) return;
    auto norm = [](int* p, int n, bool other, bool na, bool total) {
        if (!p) return;
        if (*p == 0xFFFE && other)
            *p = n - (na ? 1 : 0);
        else if (*p == 0xFFFD && na)
            *p = n;
        else if (total && (*p == 0 || *p == 0xFFFF))
            *p = n + 1;
    };
    norm(row, e->rows, e->flags & TALLY_ROW_OTHER, e->flags & TALLY_ROW_NA, false);
    norm(col, e->cols, e->flags & TALLY_COL_OTHER, e->flags & TALLY_COL_NA, true);
    if (e->layers)
        norm(layer, e->layers, e->flags & TALLY_LAYER_OTHER, e->flags & TALLY_LAYER_NA, true);
    else if (layer)
        *layer = 0;
}

namespace {

// The index of a count, or -1 after reporting.
long CountIndex(TALLY_ENTRY* e, int row, int col, int layer) {
    MORVELL_UTIL* u = U();
    if (!e) return Fail(u, kSrcCell, 0xD003), -1;
    if (!e->counts) return Fail(u, kSrcCell, 0xD011), -1;
    Tally_NormPositions(e, &row, &col, &layer);
    if (row < 1 || row > e->rows || col < 1 || col > e->cols + 1 ||
        (e->layers && (layer < 1 || layer > e->layers + 1)))
        return Fail(u, kSrcCell, 0xD005), -1;
    return long(row - 1) * e->cells + Tally_CellIndex(e, col, layer);
}

} // namespace

uint16_t* Tally_CountCellU16(TALLY_ENTRY* e, int row, int col, int layer) {
    if (Pending(U())) return nullptr;
    const long i = CountIndex(e, row, col, layer);
    if (i < 0 || (e->flags & TALLY_FLOATS)) return nullptr;
    return static_cast<uint16_t*>(e->counts) + i;
}

float* Tally_CountCellFloat(TALLY_ENTRY* e, int row, int col, int layer) {
    if (Pending(U())) return nullptr;
    const long i = CountIndex(e, row, col, layer);
    if (i < 0 || !(e->flags & TALLY_FLOATS)) return nullptr;
    return static_cast<float*>(e->counts) + i;
}

double Tally_GetCount(const TALLY_ENTRY* ce, int row, int col, int layer) {
    if (Pending(U())) return 0;
    auto* e = const_cast<TALLY_ENTRY*>(ce);
    const long i = CountIndex(e, row, col, layer);
    if (i < 0) return 0;
    if (e->exactCounts) return Tally_ExactCount(e, size_t(i));
    return (e->flags & TALLY_FLOATS) ? double(static_cast<float*>(e->counts)[i])
                                     : double(static_cast<uint16_t*>(e->counts)[i]);
}

TALLY_STAT* Tally_StatCell(TALLY_ENTRY* e, int col, int layer) {
    MORVELL_UTIL* u = U();
    if (Pending(u)) return nullptr;
    if (!e) return Fail(u, kSrcCell, 0xD003), nullptr;
    if (!e->stats) return Fail(u, kSrcCell, 0xD011), nullptr;
    int row = 1;
    Tally_NormPositions(e, &row, &col, &layer);
    if (col < 1 || col > e->cols + 1 || (e->layers && (layer < 1 || layer > e->layers + 1)))
        return Fail(u, kSrcCell, 0xD005), nullptr;
    return e->stats + Tally_CellIndex(e, col, layer);
}

// ---- forms ----

int Tally_CheckSelects(const TALLY_KEY* key, int* weighted, int) {
    MORVELL_UTIL* u = U();
    if (weighted) *weighted = 0;
    if (Refuse(u, kSrcCheckSelects)) return 0;
    if (!key) return Fail(u, kSrcCheckSelects, 0xD001), 0;
    FORM_SEL_LIST* list = FormSel_ProjectList();
    std::vector<int> weightQsts;
    SelSlots slots;
    FillSlots(key, &slots);
    if (Pending(u)) return Leave(u, kSrcCheckSelects), 0;
    for (const SelSlots::Slot& slot : slots.slot) {
        const int n = slot.select;
        FORM_SEL* s = n > 0 && list && n <= list->count ? FormSel_Get(list, n) : nullptr;
        if (!s) continue;
        if (s->flags & FORMSEL_RECHECK)
            return slot.rptOn ? TP_RPTON_FORMSEL_CHECK : TP_FORMSEL_CHECK;
        if (int rc = FormSel_Update(s)) return rc;
        if (Pending(u)) return Leave(u, kSrcCheckSelects), 0;
        if (!s->weights || FormWgt_EntryCount(s->weights) == 0) continue;
        if (FormWgt_Flags(s->weights) & kWgtCheck) return TP_WEIGHT_CHECK;
        for (int i = 0; i < FormWgt_EntryCount(s->weights); ++i) {
            const int q = FormWgt_Question(s->weights, i);
            if (std::find(weightQsts.begin(), weightQsts.end(), q) != weightQsts.end())
                return TP_SAME_WEIGHT_QST;
            weightQsts.push_back(q);
            if (weighted) *weighted = 1;
        }
    }
    return 0;
}

int Tally_BeginForms(TALLY_FORMS* pass, const TALLY_KEY* key, int) {
    MORVELL_UTIL* u = U();
    if (!pass) return Fail(u, kSrcNextForm, 0xD001), 0;
    *pass = TALLY_FORMS{};
    if (Refuse(u, kSrcNextForm)) return 0;
    if (!key) return Fail(u, kSrcNextForm, 0xD001), 0;
    FORM_SEL_LIST* list = FormSel_ProjectList();
    SelSlots slots;
    FillSlots(key, &slots);
    if (Pending(u)) return Leave(u, kSrcNextForm), 0;
    for (const SelSlots::Slot& slot : slots.slot) {
        const int n = slot.select;
        if (n <= 0) continue;
        FORM_SEL* s = list && n <= list->count ? FormSel_Get(list, n) : nullptr;
        if (!s || !(s->flags & FORMSEL_EVALUATED) ||
            (s->weights && FormWgt_EntryCount(s->weights) &&
             !(FormWgt_Flags(s->weights) & kWgtComputed)))
            return Fail(u, kSrcNextForm, 0xD011), 0;
        pass->sel[pass->selects++] = s;
    }
    for (int i = 0; i < 2; ++i) {
        pass->rptOn[i] = slots.rptOn[i];
        pass->scope[i] = slots.scope[i];
    }
    pass->forms = Ans_GetFormCount();
    // The status straight from the database's view where it holds it.
    ANS_DB* db = Ans_GetSourceMode() == 1 ? Ans_ProjectDb() : nullptr;
    pass->live = db ? Ans_LiveFormBits(db, &pass->allLive) : nullptr;
    if (pass->live || pass->allLive) pass->inView = db->formCount;
    return 0;
}

int Tally_NextFormOf(const TALLY_FORMS* pass, int* form, float* weight) {
    MORVELL_UTIL* u = U();
    if (weight) *weight = 0;
    if (Refuse(u, kSrcNextForm)) return 0;
    if (!pass || !form) return Fail(u, kSrcNextForm, 0xD001), 0;
    const int forms = pass->forms;
    const bool plain = !pass->rptOn[0] && !pass->rptOn[1] && pass->selects == 0;
    for (int f = std::max(*form + 1, 1); f <= forms; ++f) {
        if (f <= pass->inView) {
            if (!pass->allLive && !((pass->live[(f - 1) >> 6] >> ((f - 1) & 63)) & 1)) continue;
        } else if (Ans_GetFormStatus(f) != 0) {
            continue; // voided or deleted
        }
        float wt = 1;
        bool skip = false;
        if (!plain) {
            for (int i = 0; i < 2 && !skip; ++i) {
                if (!pass->rptOn[i]) continue;
                const int r = RptOn_TestForm(pass->rptOn[i], f, pass->scope[i]);
                if (r > 0) return r;
                if (r < 0) skip = true;
            }
            for (int i = 0; i < pass->selects && !skip; ++i) {
                FORM_SEL* s = pass->sel[i];
                const int r = FormSel_TestForm(s, f);
                if (r < 0) {
                    skip = true;
                    break;
                }
                if (r > 0) return r;
                if (s->weights && FormWgt_EntryCount(s->weights)) {
                    float fw = 1;
                    const int wr = FormWgt_GetFormWeight(s->weights, f, &fw);
                    if (wr > 0) return wr;
                    wt *= fw;
                }
            }
            if (Pending(u)) return Leave(u, kSrcNextForm), 0;
            if (skip) continue;
        }
        *form = f;
        if (weight) *weight = wt;
        return 0;
    }
    *form = forms + 1;
    return -1;
}

namespace {
bool gGroupForms = true;
} // namespace

void Tally_SetFormGrouping(int on) {
    gGroupForms = on != 0;
}

int Tally_FormGrouping() {
    return gGroupForms ? 1 : 0;
}

void Tally_ShowFormNumber(int form) {
    CFmtProgressLines::ShowFormNumber(FmtProg_Running(), form);
}

int Tally_NextForm(const TALLY_KEY* key, int* form, float* weight, int doc) {
    MORVELL_UTIL* u = U();
    if (weight) *weight = 0;
    if (Refuse(u, kSrcNextForm)) return 0;
    if (!key || !form) return Fail(u, kSrcNextForm, 0xD001), 0;
    TALLY_FORMS pass;
    Tally_BeginForms(&pass, key, doc);
    if (Pending(u)) return 0;
    return Tally_NextFormOf(&pass, form, weight);
}

namespace {

// A walk whose answers come as one coded cell a form, straight from the
// view, mapped to its outputs through a table made by the walk itself (a
// rescale of the codes included).
struct CodedTable {
    const uint8_t* cells = nullptr;
    int width = 0;
    int low = 0;                 // the coded value of entry 0
    size_t none = 0;             // the entry of an empty cell
    std::vector<int32_t> output; // 0 a coded value the walk refuses (problem 47)
    std::vector<float> value;
};

bool MakeTable(VAL_WALK* w, CodedTable* t) {
    const bool rating = w->scaleKind == SC_RATING;
    const bool coded = rating || w->scaleKind == SC_RANK || w->scaleKind == SC_CHECKBOX;
    if (!w->cells || !coded || (w->flags & VW_MULTI) || w->writCount || w->group) return false;
    // A rescale that reads the coded answer: ratings by their place on the
    // scale, boxes by their number.
    if (w->rescale && (rating ? w->rescale->source != RESCALE_SRC_RATING : w->rescale->source <= 0))
        return false;
    t->cells = w->cells;
    t->width = w->cellWidth;
    if (t->width != (rating ? 2 : 1)) return false;
    t->low = rating ? -3277 : 0;
    const int high = rating ? 3277 : 255;
    // Box code 0 is the empty cell; a rating of 0 is an answer, so ratings
    // keep the empty cell in an entry after their codes.
    t->none = rating ? size_t(high - t->low + 1) : 0;
    t->output.assign(size_t(high - t->low + 1) + (rating ? 1 : 0), 0);
    t->value.assign(t->output.size(), Tally_EmptyValue());
    const bool noneMapped = w->rescale && Rescale_MapInput(w->rescale, 0xFFFF);
    for (size_t i = 0; i < t->output.size(); ++i) {
        const bool none = i == t->none;
        w->coded = none ? 0 : t->low + int(i);
        w->state = 0;
        w->lastOutput = 0;
        w->writOutput = 0;
        w->flags &= uint16_t(~VW_NO_ANSWER_MAPPED);
        if (none) {
            if (!noneMapped) {
                t->output[i] = -1; // no answer
                continue;
            }
            w->flags |= VW_NO_ANSWER_MAPPED;
        }
        int o = 0;
        if (ValWalk_Next(w, &o, nullptr) != 0) continue;
        t->output[i] = o;
        t->value[i] = w->value;
    }
    w->flags &= uint16_t(~VW_NO_ANSWER_MAPPED);
    w->state = w->lastOutput = 0;
    return !Pending(MORVELL_UTIL::Registered());
}

// What the counting loop reads of a table's cells.
struct CellsView {
    const uint8_t* cells;
    int low;
    size_t none;
    explicit CellsView(const CodedTable& t) : cells(t.cells), low(t.low), none(t.none) {}
};

// The table entry of form n's cell (every cell value has one).
template <int W> inline size_t Index(const CellsView& t, long n) {
    if constexpr (W == 1) {
        return t.cells[n];
    } else {
        int16_t r;
        std::memcpy(&r, t.cells + 2 * n, 2);
        return r == kScRatingEmpty ? t.none : size_t(r / 10 - t.low);
    }
}

// Per table entry, the offset its output adds to the cell: outputs step by
// stride, no answer goes to position noAnswer, a refused code to refused.
std::vector<int32_t> CellOffsets(const CodedTable& t, int stride, int noAnswer, int32_t refused) {
    std::vector<int32_t> off(std::max<size_t>(t.output.size(), 1), t.cells ? refused : 0);
    for (size_t i = 0; i < t.output.size(); ++i)
        if (t.output[i] != 0) off[i] = ((t.output[i] > 0 ? t.output[i] : noAnswer) - 1) * stride;
    return off;
}

// Where each form's count goes: a row of raw counts per accepted row code
// (every code with byCode), one more for refused row codes; a refused column
// or layer code (or both) lands past the row's cells and inside its stride.
struct CountLayout {
    size_t stride = 1;
    std::vector<size_t> codeOf;  // the table entry of each counted row
    std::vector<size_t> rowBase; // per table entry, its row's first count
    size_t refusedRow = 0;
    std::vector<int32_t> colOff, layerOff;
    size_t Size() const { return refusedRow + stride; }
};

CountLayout MakeLayout(const TALLY_ENTRY* e, int cols, int layers, const CodedTable& rt,
                       const CodedTable& ct, const CodedTable& lt, bool byCode) {
    CountLayout k;
    const int cells = e->cells;
    k.stride = 2 * size_t(cells) + 1;
    k.rowBase.assign(rt.output.size(), 0);
    for (size_t i = 0; i < rt.output.size(); ++i)
        if (byCode || rt.output[i] != 0) {
            k.rowBase[i] = k.codeOf.size() * k.stride;
            k.codeOf.push_back(i);
        }
    k.refusedRow = k.codeOf.size() * k.stride;
    for (size_t i = 0; i < rt.output.size(); ++i)
        if (!byCode && rt.output[i] == 0) k.rowBase[i] = k.refusedRow;
    k.colOff = CellOffsets(ct, 1, cols + 1, cells);
    k.layerOff = CellOffsets(lt, cols + 1, layers + 1, cells);
    return k;
}

// One pass over the cells: each form costs a few loads and one add, with no
// branch but the voided test. RW, CW and LW are the row's, the column's and
// the layer's cell widths (0: none); live null counts every form.
template <int RW, int CW, int LW>
void CountRaw(const uint64_t* live, long forms, const CountLayout& k, const CodedTable& rt,
              const CodedTable& ct, const CodedTable& lt, uint32_t* counts,
              CFmtProgressLines* progress) {
    const size_t* base = k.rowBase.data();
    const int32_t* co = k.colOff.data();
    const int32_t* lo = k.layerOff.data();
    const CellsView r(rt), c(ct), l(lt);
    auto count = [&](long n) {
        size_t i = base[Index<RW>(r, n)];
        if constexpr (CW != 0) i += size_t(co[Index<CW>(c, n)]);
        if constexpr (LW != 0) i += size_t(lo[Index<LW>(l, n)]);
        ++counts[i];
    };
    for (long from = 0; from < forms; from += 0x10000) {
        CFmtProgressLines::ShowFormNumber(progress, int32_t(from + 1));
        const long to = std::min(forms, from + 0x10000);
        if (!live) {
            for (long n = from; n < to; ++n)
                count(n);
            continue;
        }
        // Voided and deleted forms are passed over.
        for (long n = from; n < to; ++n)
            if ((live[n >> 6] >> (n & 63)) & 1) count(n);
    }
}

// The width-dispatched pass.
void CountRaw(const uint64_t* live, long forms, const CountLayout& k, const CodedTable& rt,
              const CodedTable& ct, const CodedTable& lt, uint32_t* counts,
              CFmtProgressLines* progress) {
    const int cw = ct.cells ? ct.width : 0, lw = lt.cells ? lt.width : 0;
    auto run = [&](auto rw, auto cwc, auto lwc) {
        CountRaw<decltype(rw)::value, decltype(cwc)::value, decltype(lwc)::value>(
            live, forms, k, rt, ct, lt, counts, progress);
    };
    using W0 = std::integral_constant<int, 0>;
    using W1 = std::integral_constant<int, 1>;
    using W2 = std::integral_constant<int, 2>;
    auto byLayer = [&](auto rw, auto cwc) {
        if constexpr (decltype(cwc)::value == 0)
            run(rw, cwc, W0{});
        else if (lw == 0)
            run(rw, cwc, W0{});
        else if (lw == 1)
            run(rw, cwc, W1{});
        else
            run(rw, cwc, W2{});
    };
    auto byCol = [&](auto rw) {
        if (cw == 0)
            byLayer(rw, W0{});
        else if (cw == 1)
            byLayer(rw, W1{});
        else
            byLayer(rw, W2{});
    };
    if (rt.width == 1)
        byCol(W1{});
    else
        byCol(W2{});
}

// A computation's running figures, in double precision until the forms are
// counted: each cell's sums and bases, the counts when they are floats
// (rows x cells) and, for rows by frequency, each row's total.
struct Running {
    std::vector<TALLY_SUMS> cell;
    std::vector<double> counts;
    std::vector<double> rowTotals;

    void Start(const TALLY_ENTRY* e, bool byFreq) {
        cell.assign(e->cells, TALLY_SUMS{});
        if (e->counts && (e->flags & TALLY_FLOATS)) counts.assign(size_t(e->rows) * e->cells, 0.0);
        if (byFreq) rowTotals.assign(size_t(e->rows) + 1, 0.0);
    }
    // Count (p, cell) grows by h (16-bit counts are of whole forms: h is
    // the number of forms counted).
    void Count(TALLY_ENTRY* e, int p, int c, double h) {
        const size_t i = size_t(p - 1) * e->cells + size_t(c);
        if (!counts.empty())
            counts[i] += h;
        else
            static_cast<uint16_t*>(e->counts)[i] += uint16_t(h);
    }
    // The figures into the entry's float fields, and as they are into its
    // exact blocks.
    void Store(TALLY_ENTRY* e) const {
        MORVELL_UTIL* u = U();
        e->exact = AllocBlk<TALLY_EXACT>(u, long(sizeof(TALLY_EXACT)) * long(cell.size()));
        for (size_t i = 0; i < cell.size(); ++i) {
            Tally_StoreSums(&cell[i], &e->stats[i]);
            if (e->exact)
                Tally_SetExactCell(e, int(i),
                                   TALLY_EXACT{cell[i].sum, cell[i].sumSq,
                                               double(Tally_EmptyValue()), cell[i].totalBase,
                                               cell[i].answeredBase, cell[i].numWeight});
        }
        auto* cf = static_cast<float*>(e->counts);
        for (size_t i = 0; i < counts.size(); ++i)
            cf[i] = float(counts[i]);
        if (!counts.empty()) {
            e->exactCounts = AllocBlk<double>(u, long(sizeof(double)) * long(counts.size()));
            if (e->exactCounts)
                std::memcpy(static_cast<void*>(e->exactCounts), counts.data(),
                            sizeof(double) * counts.size());
        }
    }
};

// Turns the raw counts (rows as in codeOf, then the refused row) into the
// running counts, bases and sums.
int FinishCells(TALLY_ENTRY* e, const CodedTable& rt, const std::vector<size_t>& codeOf,
                size_t stride, const uint32_t* counts, bool numeric, Running* run) {
    const int cells = e->cells;
    for (size_t k = 0; k <= codeOf.size(); ++k)
        for (size_t cell = size_t(k < codeOf.size() ? cells : 0); cell < stride; ++cell)
            if (counts[k * stride + cell]) return TP_OUT_OF_RANGE;
    auto* c16 = static_cast<uint16_t*>(e->counts);
    for (size_t k = 0; k < codeOf.size(); ++k) {
        const int p = rt.output[codeOf[k]];
        const float v = rt.value[codeOf[k]];
        const bool valued = !Tally_IsEmptyValue(v);
        for (int cell = 0; cell < cells; ++cell) {
            const uint32_t c = counts[k * stride + size_t(cell)];
            if (!c) continue;
            TALLY_SUMS& st = run->cell[size_t(cell)];
            st.totalBase += c;
            if (p <= 0) continue;
            st.answeredBase += c;
            if (valued) {
                st.numWeight += c;
                if (numeric) {
                    st.sum += double(c) * v;
                    st.sumSq += double(c) * v * v;
                    st.min = std::min(st.min, v);
                    st.max = std::max(st.max, v);
                }
            }
            if (!run->rowTotals.empty()) run->rowTotals[size_t(p)] += c;
            const size_t i = size_t(p - 1) * size_t(cells) + size_t(cell);
            if (!run->counts.empty())
                run->counts[i] += c;
            else
                c16[i] = uint16_t(c16[i] + c);
        }
    }
    return 0;
}

// Counts the forms per (row code, cell), then fills the entry.
int CountCells(TALLY_ENTRY* e, const uint64_t* live, long forms, const CodedTable& rt,
               const CodedTable& ct, const CodedTable& lt, bool numeric, Running* run,
               CFmtProgressLines* progress) {
    const CountLayout k = MakeLayout(e, e->cols, e->layers, rt, ct, lt, false);
    std::vector<uint32_t> raw(k.Size(), 0);
    CountRaw(live, forms, k, rt, ct, lt, raw.data(), progress);
    return FinishCells(e, rt, k.codeOf, k.stride, raw.data(), numeric, run);
}

// ---- one pass for a crosstab and its row item's frequencies ----
//
// A row item whose answers are cut or ranked by frequency asks for its own
// one-way entry while its crosstab is being set up, so the same forms would
// be counted twice over. While a crosstab sets up its row walk, its key is
// kept here; the one-way entry of the same question, when both can be
// counted straight from the cells, counts the crosstab's cells by row code
// in its own pass and takes its counts as their row sums. The crosstab then
// fills its entry from those counts when its tables are the same.
struct JointCount {
    TALLY_KEY key{}; // the crosstab's
    int doc = 0;
    bool busy = false; // a pass being set up (nested requests stay out)
    bool counted = false;
    const uint8_t* rowCells = nullptr;
    int cells = 0, cols = 0, layers = 0;
    CodedTable ct, lt;
    CountLayout layout; // by row code
    std::vector<uint32_t> raw;
};
JointCount* gJoint = nullptr;

bool SameTable(const CodedTable& a, const CodedTable& b) {
    return a.cells == b.cells && a.width == b.width && a.low == b.low && a.none == b.none &&
           a.output == b.output;
}

// Inside the one-way entry e's fast count (rt its row table): counts the
// waiting crosstab's cells by row code, and gives e's counts as their row
// sums. False when the crosstab cannot be counted so (e then counts alone).
bool CountWithCrosstab(TALLY_ENTRY* e, const uint64_t* live, long forms, const CodedTable& rt,
                       bool numeric, Running* run, CFmtProgressLines* progress, int* rc) {
    JointCount* j = gJoint;
    MORVELL_UTIL* u = U();
    if (!j || j->busy || j->counted || rt.width != 1 || e->cols || e->layers ||
        j->key.row != e->key.row || !j->key.col || Narrows(j->key.selA) || Narrows(j->key.selC))
        return false;
    j->busy = true;
    PAIR_WALK* pair = nullptr;
    bool ok = PairWalk_New(&pair, &j->key, j->doc) == 0 && !Pending(u) && (pair->flags & 1) &&
              !(pair->col.flags & VW_GROUP_SHARES) && MakeTable(&pair->col, &j->ct) &&
              (!(pair->flags & 2) ||
               (!(pair->layer.flags & VW_GROUP_SHARES) && MakeTable(&pair->layer, &j->lt)));
    if (ok) {
        j->cols = pair->col.outputs;
        j->layers = (pair->flags & 2) ? pair->layer.outputs : 0;
        j->cells = (j->cols + 1) * (j->layers ? j->layers + 1 : 1);
        ok = j->cols > 0 && (!j->key.layer || j->layers > 0) && j->cells <= kTallyMaxCells;
    }
    PairWalk_Free(&pair);
    j->busy = false;
    if (!ok || Pending(u)) return false;
    TALLY_ENTRY shape{};
    shape.cells = uint16_t(j->cells);
    j->layout = MakeLayout(&shape, j->cols, j->layers, rt, j->ct, j->lt, true);
    j->raw.assign(j->layout.Size(), 0);
    CountRaw(live, forms, j->layout, rt, j->ct, j->lt, j->raw.data(), progress);
    j->rowCells = rt.cells;
    j->counted = true;
    // The one-way counts: every row code's forms, whatever their cells.
    const CountLayout k = MakeLayout(e, 0, 0, rt, CodedTable{}, CodedTable{}, false);
    std::vector<uint32_t> raw(k.Size(), 0);
    for (size_t r = 0; r < j->layout.codeOf.size(); ++r) {
        uint32_t n = 0;
        for (size_t c = 0; c < j->layout.stride; ++c)
            n += j->raw[r * j->layout.stride + c];
        raw[k.rowBase[j->layout.codeOf[r]]] += n;
    }
    *rc = FinishCells(e, rt, k.codeOf, k.stride, raw.data(), numeric, run);
    return true;
}

// The crosstab e's fill from the counts its row item's pass left, when they
// were counted with the same tables; false otherwise.
bool FillFromJoint(TALLY_ENTRY* e, const JointCount& j, const CodedTable& rt, const CodedTable& ct,
                   const CodedTable& lt, bool numeric, Running* run, int* rc) {
    if (!j.counted || rt.cells != j.rowCells || rt.width != 1 || e->cells != j.cells ||
        e->cols != j.cols || e->layers != j.layers || !SameTable(ct, j.ct) ||
        !SameTable(lt, j.lt) || rt.output.size() != j.layout.codeOf.size())
        return false;
    // Rows by code become rows by accepted code, refused codes summed last.
    const CountLayout k = MakeLayout(e, e->cols, e->layers, rt, ct, lt, false);
    std::vector<uint32_t> raw(k.Size(), 0);
    const size_t stride = k.stride;
    for (size_t code = 0; code < rt.output.size(); ++code) {
        const uint32_t* from = j.raw.data() + code * stride;
        uint32_t* to = raw.data() + k.rowBase[code];
        for (size_t c = 0; c < stride; ++c)
            to[c] += from[c];
    }
    *rc = FinishCells(e, rt, k.codeOf, k.stride, raw.data(), numeric, run);
    return true;
}

} // namespace

// ---- the computation ----

int Tally_Compute(TALLY_ENTRY* e, int doc) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCompute)) return 0;
    if (!e) return Fail(u, kSrcCompute, 0xD003), 0;
    e->flags &= ~TALLY_COMPUTED;
    const TALLY_KEY key = e->key;
    if (key.row == 0) {
        e->problem = TP_NO_QUESTION;
        e->flags |= TALLY_COMPUTED;
        return TP_NO_QUESTION;
    }
    CFmtProgressLines* progress = FmtProg_Running();
    CFmtProgressLines::ShowTabulating(progress, &key);
    VAL_WALK row;
    std::memset(static_cast<void*>(&row), 0, sizeof row);
    bool rowOpen = false;
    PAIR_WALK* pair = nullptr;
    MedianLists medians;
    JointCount joint;
    Running run;
    const SCALE_RCD* scale = nullptr;
    const RESCALE* rescale = nullptr;
    bool numeric = false;
    int weighted = 0;
    int rc = ResolveRow(e, &scale, &rescale, &numeric);
    if (!rc) rc = Tally_CheckSelects(&key, &weighted, doc);
    if (!rc && !Pending(u)) {
        if (weighted || Ans_GetFormCount() > kTallyFloatForms) e->flags |= TALLY_FLOATS;
        // The row walk may ask for the row item's frequencies: a crosstab
        // offers its cells to be counted in the same pass.
        JointCount* outer = gJoint;
        if (!weighted && key.col) {
            joint.key = key;
            joint.doc = doc;
            gJoint = &joint;
        }
        rc = ValWalk_Init(&row, &key.row, key.rowRescale, int(key.options & 1), &key.rowBins,
                          key.selB, doc);
        gJoint = outer;
        rowOpen = !rc && !Pending(u);
    }
    if (!rc && !Pending(u)) {
        e->rows = row.outputs;
        if (row.flags & VW_OTHER_OUTPUT) e->flags |= TALLY_ROW_OTHER;
        if (row.flags & VW_NA_OUTPUT) e->flags |= TALLY_ROW_NA;
        if (row.flags & VW_MULTI) e->flags |= TALLY_MULTI;
        rc = PairWalk_New(&pair, &key, doc);
    }
    if (!rc && !Pending(u)) {
        // A crosstab item of more outputs than cells there are: the cells
        // below say so.
        const auto positions = [](const VAL_WALK& w) {
            return uint16_t(std::min<int32_t>(w.outputs, kTallyMaxCells + 1));
        };
        if (pair->flags & 1) {
            e->cols = positions(pair->col);
            if (pair->col.flags & VW_OTHER_OUTPUT) e->flags |= TALLY_COL_OTHER;
            if (pair->col.flags & VW_NA_OUTPUT) e->flags |= TALLY_COL_NA;
        }
        if (pair->flags & 2) {
            e->layers = positions(pair->layer);
            if (pair->layer.flags & VW_OTHER_OUTPUT) e->flags |= TALLY_LAYER_OTHER;
            if (pair->layer.flags & VW_NA_OUTPUT) e->flags |= TALLY_LAYER_NA;
        }
        if ((key.col && e->cols == 0) || (key.layer && e->layers == 0))
            rc = TP_EMPTY;
        else if (key.layer && !key.col)
            rc = TP_XTAB_MISSING;
    }
    // Shares of kind 1 groups make the counting fractional.
    const bool fractional =
        (row.flags & VW_GROUP_SHARES) ||
        (pair && (((pair->flags & 1) && (pair->col.flags & VW_GROUP_SHARES)) ||
                  ((pair->flags & 2) && (pair->layer.flags & VW_GROUP_SHARES))));
    if (fractional) e->flags |= TALLY_FLOATS;
    const bool scaled = weighted || fractional;
    const bool byFreq = (e->flags & TALLY_UNORDERED) && e->cols == 0 && e->layers == 0 &&
                        key.rowBins.sort == 0 && key.rowBins.binFlags <= 1;
    if (!rc && !Pending(u)) {
        const int cells = (e->cols + 1) * (e->layers ? e->layers + 1 : 1);
        if (cells > kTallyMaxCells) {
            rc = TP_TOO_MANY_CELLS;
        } else {
            e->cells = uint16_t(cells);
            if (e->rows > 0) {
                const long bytes = long(e->rows) * cells * ((e->flags & TALLY_FLOATS) ? 4 : 2);
                if (bytes > kTallyMaxCountBytes) {
                    rc = TP_SPACE;
                } else {
                    e->counts = AllocBlk<uint8_t>(u, bytes);
                    if (e->counts) std::memset(e->counts, 0, size_t(bytes));
                }
            }
            TALLY_STAT* stats = nullptr;
            if (!rc && !Pending(u)) Tally_NewStats(&stats, cells);
            e->stats = stats;
        }
    }
    if (!rc && !Pending(u)) {
        const bool positional = ValWalk_IsPositional(&row) != 0;
        if (!scaled) medians = NewMedianLists(e, scale, rescale);
        run.Start(e, byFreq);
        int form = 0;
        // Coded answers of the row, the column and the layer straight from
        // the view, over every form when no select narrows them: one pass
        // over the cells without a call per form.
        CodedTable rt, ct, lt;
        ANS_DB* db = Ans_ProjectDb();
        bool allLive = false;
        const uint64_t* live = db ? Ans_LiveFormBits(db, &allLive) : nullptr;
        const bool fast = positional && !scaled && e->rows > 0 && (live || allLive) &&
                          !Narrows(key.selA) && !Narrows(key.selC) &&
                          db->formCount == Ans_GetFormCount() && MakeTable(&row, &rt) &&
                          (!(pair->flags & 1) || MakeTable(&pair->col, &ct)) &&
                          (!(pair->flags & 2) || MakeTable(&pair->layer, &lt));
        if (fast && !Pending(u)) {
            if (!FillFromJoint(e, joint, rt, ct, lt, numeric, &run, &rc) &&
                !CountWithCrosstab(e, live, db->formCount, rt, numeric, &run, progress, &rc))
                rc = CountCells(e, live, db->formCount, rt, ct, lt, numeric, &run, progress);
        }
        // One form's outputs, counted for mult forms (a group of forms
        // whose cells read alike, or one form).
        auto countForm = [&](int n, float w, double mult) -> int {
            if (int r = ValWalk_LoadForm(&row, n)) return r;
            if (int r = PairWalk_LoadForm(pair, n)) return r;
            bool answered = false;
            bool first = true;
            if (e->rows > 0) {
                for (;;) {
                    int p = 0;
                    float r = 1;
                    if (int err = ValWalk_Next(&row, &p, &r)) return err;
                    if (p == 0) break;
                    const float value = p > 0 ? row.value : Tally_EmptyValue();
                    if (p > 0) answered = true;
                    PairWalk_Reset(pair);
                    int c = 0, l = 0;
                    float x = 1;
                    bool firstCombo = true;
                    while (PairWalk_Next(pair, &c, &l, &x)) {
                        Tally_NormPositions(e, nullptr, &c, &l);
                        const double h = weighted     ? double(x) * r * w
                                         : fractional ? double(x) * r
                                                      : mult;
                        const int cell = Tally_CellIndex(e, c, l);
                        if (positional)
                            Tally_AddToStat(&run.cell[size_t(cell)], value, h, numeric, first,
                                            p < 0);
                        if (byFreq && firstCombo && p > 0) run.rowTotals[size_t(p)] += h;
                        if (p > 0) run.Count(e, p, cell, h);
                        firstCombo = false;
                    }
                    first = false;
                    if (p < 0) break;
                }
            }
            if (!positional) {
                int empty = 1;
                const float v = ValWalk_GetNumber(&row, n, &empty);
                PairWalk_Reset(pair);
                int c = 0, l = 0;
                float x = 1;
                while (PairWalk_Next(pair, &c, &l, &x)) {
                    Tally_NormPositions(e, nullptr, &c, &l);
                    const int cell = Tally_CellIndex(e, c, l);
                    Tally_AddToStat(&run.cell[size_t(cell)], empty ? Tally_EmptyValue() : v,
                                    weighted     ? double(x) * w
                                    : fractional ? double(x)
                                                 : mult,
                                    1, 1, empty && !answered);
                    if (medians.mode == MedianLists::VALUES && !empty)
                        medians.cells[size_t(cell)].push_back({v, uint32_t(mult)});
                }
            }
            return 0;
        };
        TALLY_FORMS forms;
        if (!fast) Tally_BeginForms(&forms, &key, doc);
        // Forms whose cells read alike counted once a group.
        TallyCellGroups groups;
        const bool byCells = !fast && !scaled && !Pending(u) && groups.TakeWalk(&row) &&
                             (!(pair->flags & 1) || groups.TakeWalk(&pair->col)) &&
                             (!(pair->flags & 2) || groups.TakeWalk(&pair->layer));
        const bool grouped = byCells && groups.GroupPass(&forms);
        if (grouped) {
            size_t done = 0;
            for (const TallyCellGroups::Group& g : groups.Groups()) {
                if ((++done & 255) == 1) CFmtProgressLines::Pulse(progress);
                if ((rc = countForm(g.first, 1, g.forms)) || Pending(u)) break;
            }
        }
        for (int step = 0; !fast && !grouped && !rc && !Pending(u);) {
            ++step;
            float w = 0;
            const int next = Tally_NextFormOf(&forms, &form, &w);
            if (next < 0) break;
            if (next > 0) {
                rc = next;
                break;
            }
            if ((step & 255) == 1) CFmtProgressLines::ShowFormNumber(progress, form);
            if ((rc = countForm(form, w, 1))) break;
        }
    }
    if (!rc && !Pending(u)) {
        run.Store(e);
        Tally_ChiSquare(e);
        ComputeMedians(medians, e);
        if (byFreq) {
            const int ranked = e->rows - ((e->flags & TALLY_ROW_OTHER) ? 1 : 0) -
                               ((e->flags & TALLY_ROW_NA) ? 1 : 0);
            std::vector<uint32_t> order(size_t(std::max(ranked, 0)));
            std::iota(order.begin(), order.end(), uint32_t(1));
            std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
                return run.rowTotals[a] > run.rowTotals[b];
            });
            e->byFreq = AllocBlk<uint32_t>(u, long(sizeof(uint32_t)) * std::max(ranked, 1));
            if (e->byFreq) {
                std::memset(e->byFreq, 0, sizeof(uint32_t) * size_t(std::max(ranked, 1)));
                std::copy(order.begin(), order.end(), e->byFreq);
            }
        }
        TakeMaps(u, e, 0, &row, e->rows);
        if (pair && (pair->flags & 1)) TakeMaps(u, e, 1, &pair->col, e->cols);
        if (pair && (pair->flags & 2)) TakeMaps(u, e, 2, &pair->layer, e->layers);
    }
    // The walks end and a failed entry loses its blocks whatever happened
    // (the heap frees nothing while an error is pending).
    const bool failed = Pending(u);
    {
        rptutil::ErrAside aside;
        if (rowOpen) ValWalk_End(&row);
        PairWalk_Free(&pair);
        if (failed || rc) Tally_ClearEntry(e, 1);
    }
    CFmtProgressLines::ShowTabulating(progress, nullptr);
    if (failed) return Leave(u, kSrcCompute), 0;
    e->problem = int16_t(rc);
    e->flags |= TALLY_COMPUTED;
    return rc;
}
