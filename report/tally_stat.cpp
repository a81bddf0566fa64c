// Statistics read out of a computed tally entry: counts and percents of the
// rows, the figure statistics of a cell, and what an item can have at all.
#include <cmath>
#include <cstring>

#include "questionnaire/calendar.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "report/anslist.h"
#include "report/qgroup.h"
#include "report/rescale.h"
#include "report/rpt_util.h"
#include "report/tally.h"

using namespace rptutil;

namespace {

// Reads statistics back from computed tallies. Tally_GetRowPct gives one row's count and percent;
// Tally_GetStat builds the box sums and percent errors on it and takes the other cell statistics
// from CellStat. Positions are normalised before a cell is looked up, and the sums are used in
// double where the entry keeps them. The empty value marks a statistic that cannot be given, so
// test for it before doing arithmetic. Tally_GetAvailStats and Tally_IsCmpGrpBestFirst need no
// entry: they judge by scales, groups and rescales.
constexpr uint16_t kSrcStat = 0x6D60;
constexpr uint16_t kSrcRowPct = 0x6D61;

float Empty() {
    return Tally_EmptyValue();
}

int RowCount(const TALLY_ENTRY* e) {
    return e ? e->rows : 0;
}

// A cell's sums and bases in double: the entry's exact record of the cell,
// or one made of its float record.
TALLY_EXACT ExactOf(const TALLY_ENTRY* e, const TALLY_STAT* st) {
    // The exact record is found by the cell's index, so st must point into this entry's own stats
    // array; any other cell uses its floats.
    if (e && e->exact && e->stats && st >= e->stats && st < e->stats + e->cells)
        return Tally_ExactCell(e, int(st - e->stats));
    // Filled by position, so this order must match the fields of TALLY_EXACT.
    return TALLY_EXACT{st->sum,       st->sumSq,        st->median,
                       st->totalBase, st->answeredBase, st->numWeight};
}

// s = √((Σx² − (Σx)² ÷ n) ÷ (n − 1)), 0 when the numerator is not above 0.
double StdDev(const TALLY_EXACT& x) {
    const double n = x.numWeight;
    const double num = x.sumSq - x.sum * x.sum / n;
    return num > 0 ? std::sqrt(num / (n - 1)) : 0.0;
}

// The tests run in a fixed order and the first that applies wins, so w should carry one statistic
// bit. A statistic the cell cannot give falls through to the empty value.
double CellStat(const TALLY_STAT* st, const TALLY_EXACT& x, uint32_t w) {
    if (w & TS_TOTAL) return x.totalBase;
    if (w & TS_ANSWERED) return x.answeredBase;
    if (w & TS_NO_ANSWER) return x.totalBase - x.answeredBase;
    // A sum that is the empty value stands for no numbers at all.
    const bool sum = !Tally_IsEmptyValue(st->sum);
    if (w & TS_SUM) return sum ? x.sum : double(Empty());
    // A maximum below the minimum means the cell has no range to show.
    const bool range = st->max >= st->min;
    if ((w & TS_MIN) && range) return st->min;
    if ((w & TS_MAX) && range) return st->max;
    if (w & TS_MEDIAN) return x.median;
    if (w & TS_MEAN) return x.numWeight > 0 && sum ? x.sum / x.numWeight : double(Empty());
    const uint32_t dev = TS_STD_DEV | TS_TWO_STD_DEV | TS_MEAN_ERR68 | TS_MEAN_ERR;
    // Below a weight of 2 no deviation is given, which also keeps the divisor n - 1 at 1 or more.
    // With s = 2 and n = 4 the results are 1 for TS_MEAN_ERR68, 2 for TS_MEAN_ERR and 4 for
    // TS_TWO_STD_DEV.
    if (sum && (w & dev) && x.numWeight >= 2) {
        const double s = StdDev(x);
        const double n = x.numWeight;
        if (w & TS_MEAN_ERR68) return s / std::sqrt(n);
        if (w & TS_MEAN_ERR) return s * (2 / std::sqrt(n));
        if (w & TS_TWO_STD_DEV) return 2 * s;
        return s;
    }
    return Empty();
}

} // namespace

// Has no entry to consult, so it works from the cell's float sums.
double Tally_CellStat(const TALLY_STAT* st, uint32_t w) {
    if (!st) return Empty();
    return CellStat(st, ExactOf(nullptr, st), w);
}

// 0 when the entry has rows and counts to show. The entry's own problem code comes first;
// otherwise the result is 52 for a group of a kind other than QG_KIND_SCALES, else 51.
int Tally_CheckFreqs(const TALLY_ENTRY* e) {
    if (!e) return 51;
    if (e->problem) return e->problem;
    if (e->rows > 0 && e->counts) return 0;
    if (const int g = ItemRef_GroupNum(e->key.row)) {
        const QGROUP* r = QGroup_Get(QGroup_ProjectList(), g);
        if (r && QGroup_Kind(r) != QG_KIND_SCALES) return 52;
    }
    return 51;
}

// A non-zero result is a figure problem code. 0 does not prove success: a refused call or a
// pending failure gives it too, leaving count 0 and percent empty.
int Tally_GetRowPct(TALLY_ENTRY* e, int row, int col, int layer, int totalBase, double* count,
                    double* percent) {
    MORVELL_UTIL* u = U();
    if (count) *count = 0;
    if (percent) *percent = Empty();
    if (Refuse(u, kSrcRowPct)) return 0;
    if (e && !(e->flags & TALLY_COMPUTED)) return Fail(u, kSrcRowPct, 0xD011), 0;
    if (int rc = Tally_CheckFreqs(e)) return rc;
    // Rows 0 and 0xFFFF both mean the no-answer row, kept as one past the last. It has no stored
    // count: with a total base of 50 and 40 answered it is 10, or 20% of the total base and 25% of
    // the answered one.
    if (row == 0 || row == 0xFFFF) row = e->rows + 1;
    Tally_NormPositions(e, &row, &col, &layer);
    const TALLY_STAT* st = Tally_StatCell(e, col, layer);
    if (!st) return Leave(u, kSrcRowPct), 0;
    const TALLY_EXACT x = ExactOf(e, st);
    const double c =
        row == e->rows + 1 ? x.totalBase - x.answeredBase : Tally_GetCount(e, row, col, layer);
    if (Pending(u)) return Leave(u, kSrcRowPct), 0;
    if (count) *count = c;
    const double base = totalBase ? x.totalBase : x.answeredBase;
    // With a base of 0 the percent stays empty, which avoids a division by zero.
    if (percent && base > 0) *percent = c * 100 / base;
    return 0;
}

double Tally_GetStat(TALLY_ENTRY* e, uint32_t w, int boxes, int col, int layer) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcStat)) return Empty();
    if (!e) return Fail(u, kSrcStat, 0xD003), Empty();
    // One value for the whole entry: col and layer play no part, and the computed flag is not
    // required.
    if (w & TS_CHI_SQ) return e->chiConf;
    if (!(e->flags & TALLY_COMPUTED)) return Fail(u, kSrcStat, 0xD011), Empty();
    if (w & (TS_TOP_BOX | TS_BOTTOM_BOX)) {
        if ((e->flags & TALLY_UNORDERED) || !e->counts) return Empty();
        const bool top = (w & TS_TOP_BOX) != 0;
        // boxes packs two counts of up to 15: the low four bits for top, the next four for bottom.
        // 0x32 means top 2 and bottom 3.
        const int n = top ? (boxes & 0xF) : ((boxes >> 4) & 0xF);
        // The NA row is last and is no point on the scale, so it is kept out of the boxes.
        const int d = e->rows - ((e->flags & TALLY_ROW_NA) ? 1 : 0);
        const bool bestFirst = e->flags & (TALLY_BEST_FIRST | TALLY_RANK_BEST_FIRST);
        int from = 1, to = std::min(n, d);
        // Top boxes are the first rows when the best comes first, else the last; bottom boxes are
        // the reverse. With 5 rows and n = 2, top is rows 4 to 5, or 1 to 2 when best first. A
        // larger n is cut to the rows there are, and n = 0 leaves no rows and an empty result.
        if (top != bestFirst) {
            from = std::max(1, d - n + 1);
            to = d;
        }
        // The boxes' counts over the base: the sum of their percents without
        // rounding each on the way.
        double sum = 0;
        bool any = false;
        for (int r = from; r <= to; ++r) {
            double c = 0, p = Empty();
            Tally_GetRowPct(e, r, col, layer, 0, &c, &p);
            // An empty percent means the row could not be computed. If the first row fails, any
            // stays false and the result is empty, not 0.
            if (Tally_IsEmptyValue(float(p))) break;
            sum += p;
            any = true;
        }
        if (Pending(u)) return Leave(u, kSrcStat), Empty();
        return any ? sum : double(Empty());
    }
    if (w & (TS_FREQ_ERR68 | TS_FREQ_ERR)) {
        // The error is worked out for the column's largest row percent. With p = 20 and an
        // answered base of 100 it is √(20 × 80 / 100) = 4, and TS_FREQ_ERR gives 8.
        double p = 0;
        for (int r = 1; r <= RowCount(e); ++r) {
            double c = 0, pr = Empty();
            Tally_GetRowPct(e, r, col, layer, 0, &c, &pr);
            if (!Tally_IsEmptyValue(float(pr)) && pr > p) p = pr;
        }
        // Tally_GetRowPct normalised only its own copies, so col and layer still need it before
        // the cell lookup.
        Tally_NormPositions(e, nullptr, &col, &layer);
        const TALLY_STAT* st = Tally_StatCell(e, col, layer);
        if (Pending(u)) return Leave(u, kSrcStat), Empty();
        const double B = st ? ExactOf(e, st).answeredBase : 0;
        if (!(B > 0)) return Empty();
        const double pq = p * (100 - p);
        // A percent above 100 would make the product negative; the error is then 0.
        const double v = pq < 0 ? 0.0 : std::sqrt(pq / B);
        return (w & TS_FREQ_ERR68) ? v : 2 * v;
    }
    Tally_NormPositions(e, nullptr, &col, &layer);
    const TALLY_STAT* st = Tally_StatCell(e, col, layer);
    if (Pending(u)) return Leave(u, kSrcStat), Empty();
    if (!st) return Empty();
    return CellStat(st, ExactOf(e, st), w);
}

// Box statistics are refused because this form has no way to say how many boxes to add.
double Tally_GetStatNoBox(TALLY_ENTRY* e, uint32_t w, int col, int layer) {
    MORVELL_UTIL* u = U();
    if (w & (TS_TOP_BOX | TS_BOTTOM_BOX)) return Fail(u, kSrcStat, 0xD011), Empty();
    return Tally_GetStat(e, w, 0, col, layer);
}

uint32_t Tally_GetAvailStats(TALLY_CACHE*, ITEM_REF item, int rescale, const BIN_SORT* bins,
                             int* noFreqs, int* noNumeric) {
    bool freqs = false, ordered = false, numeric = false;
    // With this setting, written, number and date scales offer no frequencies; numeric statistics
    // are unaffected.
    const bool autoBins = bins && (bins->binFlags & 1) && bins->bin == 0;
    const int gn = ItemRef_GroupNum(item);
    QGROUP* g = gn ? QGroup_Get(QGroup_ProjectList(), gn) : nullptr;
    QST_STORE* s = Qst_ProjectStore();
    const int q = gn || (item & ITEM_REF_KINDS) ? 0 : ItemRef_QstNum(item);
    const SCALE_RCD* sc = q >= 1 && q <= Qst_Count(s) ? Qst_GetScale(s, q) : nullptr;
    if (rescale) {
        const RESCALE* r = Rescale_Get(Rescale_ProjectList(), rescale);
        // A group must have a shared scale the rescale fits; a question is checked directly. A
        // rescale that does not fit leaves nothing available, with no fallback to the scale
        // beneath.
        const bool fits =
            r && (g ? QGroup_GetScale(g) && Rescale_FitsScale(r, QGroup_GetScale(g)) == 1
                    : q && Rescale_CheckQuestion(r, q) == 0);
        if (fits && Rescale_GetOutputCount(r) >= 1) {
            const int k = Rescale_ValueKind(r);
            // Value kind 0 gives frequencies only, 1 adds order and with it the box statistics,
            // and 2 or more adds the numeric ones.
            freqs = true;
            ordered = k != 0;
            numeric = k >= 2;
        }
    } else if (g) {
        if (QGroup_GetValueKind(g) == 0 &&
            (QGroup_Kind(g) != QG_KIND_SCALES || QGroup_IsItemBased(g))) {
            if (QGroup_GetOutputCount(g) > 0) {
                freqs = true;
                ordered = !QGroup_HasUnorderedItems(g);
            }
            numeric = QGroup_IsNumeric(g) != 0;
        }
    } else if (sc) {
        const uint32_t box = sc->boxes ? sc->boxes->flags : 0;
        switch (Scale_Kind(sc)) {
        case SC_WRITTEN:
            freqs = !autoBins;
            break;
        case SC_NUMBERS:
            numeric = true;
            freqs = !autoBins;
            break;
        case SC_RATING:
        case SC_RANK:
            freqs = numeric = ordered = true;
            break;
        case SC_CHECKBOX:
            freqs = sc->boxCount >= 1;
            numeric = ordered = (box & kBoxOrderMask) != 0;
            break;
        case SC_DATETIME:
            freqs = !autoBins;
            numeric = Scale_IsElapsedFmt(&sc->dtFmt) != 0;
            break;
        default:
            break;
        }
    }
    uint32_t mask = 0;
    if (freqs) {
        mask |= TS_NO_ANSWER | TS_FREQ_ERR68 | TS_FREQ_ERR | TS_FREQ_DISPLAY | TS_CHI_SQ;
        // Box statistics need frequencies as well as order, as they are sums of row percents.
        if (ordered) mask |= TS_TOP_BOX | TS_BOTTOM_BOX;
    }
    if (numeric)
        mask |= TS_SUM | TS_MEAN | TS_MEDIAN | TS_STD_DEV | TS_MIN | TS_MAX | TS_TWO_STD_DEV |
                TS_MEAN_ERR68 | TS_MEAN_ERR;
    if (noFreqs) *noFreqs = freqs ? 0 : 1;
    if (noNumeric) *noNumeric = numeric ? 0 : 1;
    return mask;
}

// Outside 1 to count both results are 0, which callers can read as no such position.
void Tally_MapPosition(const TALLY_ENTRY* e, int position, int* output, int* written, int d,
                       int virtualFlag) {
    if (output) *output = 0;
    if (written) *written = 0;
    if (!e || d < 1 || d > 3) return;
    const int count = d == 1 ? e->rows : d == 2 ? e->cols : e->layers;
    if (position < 1 || position > count) return;
    const int w = e->writMap[d - 1] ? e->writMap[d - 1][position - 1] : 0;
    if (written) *written = w;
    int o;
    // With virtualFlag a written answer gives output 0 and is known by its written number alone.
    // Without it the position map decides, if there is one. An unwritten position without a map
    // stands for itself.
    if (w && virtualFlag)
        o = 0;
    else if (e->posMap[d - 1])
        o = e->posMap[d - 1][position - 1];
    else
        o = w ? 0 : position;
    if (output) *output = o;
}

int Tally_IsCmpGrpBestFirst(const FIG_GROUPS* part, int index) {
    if (!part || !(part->stat.stats & (TS_MEAN | TS_MEDIAN))) return 0;
    // In mode 1 the first slot serves every index; otherwise each index has its own, 0 to 15.
    const int at = FigGroups_Mode(part) == 1 ? 0 : index;
    if (at < 0 || at >= 16) return 0;
    QGROUP* g = QGroup_Get(QGroup_ProjectList(), part->groups[at]);
    const int shared = g ? QGroup_GetScale(g) : 0;
    if (!shared) return 0;
    const RESCALE* r = Rescale_Get(Rescale_ProjectList(), part->rescales[at]);
    // A reversed rescale settles it at once; one that is not reversed still leaves the shared
    // scale to decide.
    if (r && (r->flags & RESCALE_REVERSE)) return 1;
    QST_STORE* s = Qst_ProjectStore();
    const SCALE_RCD* sc = s && s->scales ? Scale_GetRecord(s->scales, shared) : nullptr;
    const uint32_t box = sc && sc->boxes ? sc->boxes->flags : 0;
    const int order = int((box & kBoxOrderMask) >> 1);
    if (Scale_Kind(sc) == SC_CHECKBOX && (order == 1 || order == 2) && (box & kBoxFirstBest))
        return 1;
    return Scale_Kind(sc) == SC_RATING && (sc->rankFlags & 1) ? 1 : 0;
}
