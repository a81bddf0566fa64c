#include "render/autorpt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "answers/ans_access.h"
#include "project/docview.h"
#include "project/projchange.h"
#include "project/projutil.h"
#include "questionnaire/grid_autogrp.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "render/fmt_progress.h"
#include "render/render_util.h"
#include "report/anslist.h"
#include "report/fig_tile.h"
#include "report/figure.h"
#include "report/tally_groups.h"
#include "tiles/tile_access.h"
#include "tiles/tile_auto.h"
#include "tiles/tile_caption.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"

using namespace projutil;

namespace {

enum : uint16_t {
    kSrcRebuild = 0x5230,
    kSrcAddQst = 0x5231,
    kSrcAddGrid = 0x5232,
};

enum : int { kFigText = 1, kFigTableBar = 3, kFigDataTable = 9 };

// Figure names hold at most this many characters.
constexpr int kNameMax = 100;
// Questions and grids a coverage set can hold.
constexpr int kCoverBits = 16000;

// Executive Summary flag bits.
constexpr uint32_t kExModeMask = 3;
constexpr uint32_t kExGridQsts = 1u << 2;
constexpr uint32_t kExGridGroups = 1u << 3;
// Question flags.
constexpr uint32_t kQstNoExSumm = 0x10;
constexpr uint32_t kQstNoDataTable = 0x20;

MORVELL_UTIL* U() {
    return rutil::Util();
}

CFmtProgressLines* Progress() {
    return FmtProg_Running();
}

// A walk over the forms lets the event loop run as it goes (a large survey
// takes seconds).
void PulseAtForm(int n) {
    if (n % 4096 == 0) CFmtProgress::Pulse(Progress());
}

// One bit per question or grid number.
struct COVER_SET {
    std::vector<uint8_t> bits = std::vector<uint8_t>(kCoverBits / 8);
    void Mark(int n) {
        if (n >= 1 && n <= kCoverBits) bits[size_t(n - 1) / 8] |= uint8_t(1u << ((n - 1) % 8));
    }
    bool Has(int n) const {
        return n >= 1 && n <= kCoverBits && (bits[size_t(n - 1) / 8] & (1u << ((n - 1) % 8)));
    }
};

struct REBUILD {
    DOCUMENT* d;
    int doc;
    int insertPos;
    // The figure numbers the rebuild's deleted tiles held, lowest first: the
    // new figures take them in turn, so that a rebuild from the same answers
    // leaves every figure at its number.
    std::vector<int> freed = {};
    size_t reused = 0;
};

// The title block: the report in-line graphics that Document Properties
// keep at the top of a report (title, logo, title underline, introduction).
bool IsTitleBlock(TILE_REF* t) {
    return Tile_GetKind(t) == TILE_KIND_RPT_GRAPHIC &&
           Tile_AutoTypeGroup(Tile_ReadAutoType(t)) == 1;
}

const SCALE_RCD* ScaleOf(QST_STORE* s, int scale) {
    return scale >= 1 && s ? Scale_GetRecord(s->scales, scale) : nullptr;
}

// Rating, forced rank, or checkboxes whose box flags have bit 1 or 2 set:
// scales whose grid columns a question group summarises.
bool GroupableScale(const SCALE_RCD* sc) {
    const int k = Scale_Kind(sc);
    return k == SC_RATING || k == SC_RANK ||
           (k == SC_CHECKBOX && sc->boxes && (sc->boxes->flags & kBoxOrderMask));
}

// The plain name: prefix, then text cut with an ellipsis to kNameMax.
void MakeName(char (&name)[kNameMax + 1], const char* prefix, const char* text) {
    std::snprintf(name, sizeof name, "%s", prefix);
    if (text && *text) U()->StrCatEllipsis(name, text, kNameMax);
}

// Inserts a copy of fig into the project's figure list (the list takes the
// contents) at the next number the rebuild freed, else at the end; the
// figure's number, 0 after an error.
int InsertFigure(REBUILD& r, FIGURE* fig) {
    const bool refill = r.reused < r.freed.size();
    const int n = refill ? Fig_Insert(Fig_ProjectList(), fig, r.freed[r.reused++], 0)
                         : Fig_Insert(Fig_ProjectList(), fig, 0, 1);
    if (n > 0)
        Fig_DetachContents(fig);
    else
        Fig_FreeContents(fig);
    return n;
}

// A new figure tile of a kind for figure fig at *pos of the report's body;
// ref borrows the inserted tile. 0 after an error.
// The tile's option word (flag word B) takes options where given; its
// automatic type and run-time bits stay.
int InsertFigTile(REBUILD& r, int kind, int fig, int textStyle, int numStyle, TILE_REF* ref) {
    MORVELL_UTIL* u = U();
    TILE_REF made;
    Tile_NewRef(&made, kind, 1, r.d, nullptr);
    if (Pending(u)) return 0;
    const int at = Tile_Insert(r.d->body, &made, r.insertPos, 0, r.d->pageGraphics, r.doc, 1, 0);
    if (!at) {
        Tile_ClearRef(&made, 1);
        return 0;
    }
    Tile_GetRef(r.d->body, ref, at, nullptr);
    Tile_SetUpdFlags(ref, 4, 0);
    Fig_SetTileFigNum(ref, fig);
    if (textStyle >= 1 && textStyle <= Fig_StyleCount()) Fig_SetTextStyle(ref, textStyle);
    Fig_SetQstNumStyle(ref, numStyle);
    if (Pending(u)) return 0;
    r.insertPos = at + 1;
    return at;
}

// The bins of question q from the answers of every form: the figure's bin
// value, whether it must be a text figure, and whether the list settings
// apply.
struct BINS {
    float bin = 0;
    bool text = false;
    bool listed = false;
};

// The forms a range over every form of question q reads: one of each group
// of forms whose cells read alike (the first, in the order of the forms),
// else every form.
class RangeForms {
public:
    RangeForms(int q, int forms) : forms_(forms) {
        grouped_ = groups_.TakeQuestion(q, 0) && groups_.GroupAll(forms);
    }
    int Count() const { return grouped_ ? int(groups_.Groups().size()) : forms_; }
    int Form(int i) const { return grouped_ ? groups_.Groups()[size_t(i)].first : i + 1; }

private:
    TallyCellGroups groups_;
    int forms_;
    bool grouped_;
};

BINS NumberBins(int q, int forms) {
    BINS b;
    float lo = 0, hi = 0;
    bool any = false;
    const RangeForms read(q, forms);
    for (int i = 0; i < read.Count() && !Pending(U()); ++i) {
        const int n = read.Form(i);
        PulseAtForm(i);
        float v = 0;
        if (Ans_GetNumberAns(q, 0, n, &v) != 0 || Tally_IsEmptyValue(v)) continue;
        if (!any || v < lo) lo = v;
        if (!any || v > hi) hi = v;
        any = true;
    }
    b.bin = any ? AutoRpt_NumberBinWidth(lo, hi) : 0;
    if (b.bin <= 0) {
        b.text = true;
        b.bin = 1;
    }
    return b;
}

BINS DateBins(int q, const SCALE_RCD* sc, int forms) {
    BINS b;
    DATETIME_ANS lo{}, hi{};
    bool any = false;
    const RangeForms read(q, forms);
    for (int i = 0; i < read.Count() && !Pending(U()); ++i) {
        const int n = read.Form(i);
        PulseAtForm(i);
        DATETIME_ANS v{};
        if (Ans_GetDateTimeAns(q, 0, n, &v) != 0 || !Scale_AnsIsSet(&v)) continue;
        if (!any || Scale_CmpDateTimeAns(&sc->dtFmt, &v, &sc->dtFmt, &lo) < 0) lo = v;
        if (!any || Scale_CmpDateTimeAns(&sc->dtFmt, &v, &sc->dtFmt, &hi) > 0) hi = v;
        any = true;
    }
    if (!any) {
        b.text = true;
        b.bin = -1;
        return b;
    }
    b.bin = float(AutoRpt_DateBinCode(Scale_AnsDay(&hi) - Scale_AnsDay(&lo) + 1));
    return b;
}

BINS TimeBins(int q, const SCALE_RCD* sc, int forms) {
    BINS b;
    int lo = 0, hi = 0;
    bool any = false;
    const RangeForms read(q, forms);
    for (int i = 0; i < read.Count() && !Pending(U()); ++i) {
        const int n = read.Form(i);
        PulseAtForm(i);
        DATETIME_ANS v{};
        int h = 0;
        if (Ans_GetDateTimeAns(q, 0, n, &v) != 0 ||
            !Scale_SplitTime(&v, &h, nullptr, nullptr, nullptr, &sc->dtFmt) || h < 0 || h > 24)
            continue;
        if (!any || h < lo) lo = h;
        if (!any || h > hi) hi = h;
        any = true;
    }
    if (!any) {
        b.text = true;
        b.bin = -10;
        return b;
    }
    b.bin = float(AutoRpt_TimeBinCode(hi - lo));
    return b;
}

BINS QstBins(int q, const SCALE_RCD* sc, int forms) {
    const int k = Scale_Kind(sc);
    if (k == SC_NUMBERS) return NumberBins(q, forms);
    if (k == SC_DATETIME &&
        Scale_GetDateParts(&sc->dtFmt, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr))
        return DateBins(q, sc, forms);
    if (k == SC_DATETIME &&
        Scale_GetTimeParts(&sc->dtFmt, nullptr, nullptr, nullptr, nullptr, nullptr))
        return TimeBins(q, sc, forms);
    const uint32_t box = sc && sc->boxes ? sc->boxes->flags & kBoxOrderMask : 0;
    BINS b;
    b.listed = !(k == SC_RATING || k == SC_RANK || (k == SC_CHECKBOX && (box == 2 || box == 4)));
    return b;
}

// The figure's option word (its item's statistics) from the settings: bit 3
// goes to the figure item's flags (as bit 1); bit 19 drops bit 0 of a
// Table + Bar.
void TakeOptions(FIGURE* f, uint32_t options, bool tableBar) {
    if (options & 8) f->item.flags |= 1u << 1;
    uint32_t word = options & ~8u;
    if (tableBar && (options & (1u << 19))) word &= ~1u;
    f->item.stat.stats = word;
}

int AddQst(REBUILD& r, int q) {
    MORVELL_UTIL* u = U();
    DOC_LIST* l = rutil::Docs();
    QST_STORE* s = Qst_ProjectStore();
    if (!l || !s) return Fail(u, kSrcAddQst, 0xD003);
    if (q < 1 || q > Qst_Count(s)) return Fail(u, kSrcAddQst, 0xD005);
    const EXSUMM_OPTIONS& o = l->exSumm;
    const uint32_t mode = o.bits & kExModeMask;
    if (mode >= 2) return Fail(u, kSrcAddQst, 0xD011);
    const QST_RCD* rcd = Qst_Get(s, q);
    if (!rcd) return Leave(u, kSrcAddQst);
    const SCALE_RCD* sc = ScaleOf(s, rcd->scale);
    const uint32_t writ = sc ? sc->flags & 0x780 : 0;
    bool text = mode == 1 || (Scale_Kind(sc) == SC_WRITTEN && writ != 0x80 && writ != 0x100);
    const BINS bins = QstBins(q, sc, Ans_GetFormCount());
    if (Pending(u)) return Leave(u, kSrcAddQst);
    text = text || bins.text;

    FIGURE f;
    Fig_Init(&f);
    f.type = int16_t(text ? kFigText : kFigTableBar);
    f.item.item = ITEM_REF(q);
    TakeOptions(&f, o.figure, !text);
    if (bins.bin != 0) f.item.bins.bin = bins.bin;
    if (bins.listed) {
        f.item.bins.sort = o.value14;
        f.item.bins.binFlags = uint16_t(o.value16);
    }
    char name[kNameMax + 1];
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "Q%d: ", q);
    MakeName(name, prefix, Qst_GetText(rcd, 0, 1));
    f.title = DupStr(u, name);
    const int fig = InsertFigure(r, &f);
    if (!fig) return Leave(u, kSrcAddQst);

    TILE_REF t;
    const int kind = text ? TILE_KIND_FIG_TEXT : TILE_KIND_FIG_TBLBAR;
    if (!InsertFigTile(r, kind, fig, o.value12, int((o.bits >> 5) & 7), &t))
        return Leave(u, kSrcAddQst);
    if (text)
        Fig_SetTextOpts(&t, (Fig_GetTextOpts(&t) | 8) & ~4);
    else if (t.figTblBar)
        t.figTblBar->value88 = 0x40000;
    return Leave(u, kSrcAddQst);
}

// The column's label in language slot 0: its report label, else its
// heading.
const char* ColLabel(const GRID_RCD* g, int col) {
    const char* label = Lang_GetLabel(g->colRptLabels, 0, col - 1, 1);
    if (!label || !*label) label = Lang_GetLabel(g->colHeads, 0, col - 1, 1);
    return label;
}

int AddGrid(REBUILD& r, const TILE_REF* t) {
    MORVELL_UTIL* u = U();
    DOC_LIST* l = rutil::Docs();
    QST_STORE* s = Qst_ProjectStore();
    if (!l || !s || !t || !t->grid) return Fail(u, kSrcAddGrid, 0xD003);
    const int gridNum = t->grid->gridNum;
    GRID_RCD* g = t->gridRcd ? t->gridRcd : Qst_GridSlot(s, gridNum);
    if (!g || g->rows < 1 || g->cols < 1) return 0;
    const EXSUMM_OPTIONS& o = l->exSumm;
    const uint32_t mode = o.bits & kExModeMask;
    auto grouped = [&](int col) {
        return Grid_GetColAutoGroup(g, col) > 0 &&
               GroupableScale(ScaleOf(s, Grid_GetColScaleNum(g, col)));
    };
    if (mode == 0 && (o.bits & kExGridGroups)) {
        for (int c = 1; c <= g->cols && !Pending(u); ++c) {
            if (!grouped(c)) continue;
            FIGURE f;
            Fig_Init(&f);
            f.type = kFigTableBar;
            Fig_SetGroupAsXtab(&f, Grid_GetColAutoGroup(g, c), 0, 1);
            TakeOptions(&f, o.figure, false);
            char name[kNameMax + 1];
            char prefix[24];
            std::snprintf(prefix, sizeof prefix, "QG %d: ", gridNum);
            MakeName(name, prefix, g->name);
            const char* label = ColLabel(g, c);
            if (label && *label) {
                if (g->name && *g->name) u->StrCatEllipsis(name, "--", kNameMax);
                u->StrCatEllipsis(name, label, kNameMax);
            }
            f.title = DupStr(u, name);
            const int fig = InsertFigure(r, &f);
            TILE_REF tile;
            if (!fig || !InsertFigTile(r, TILE_KIND_FIG_TBLBAR, fig, o.value12,
                                       int((o.bits >> 5) & 7), &tile))
                break;
            // The bars show the group's mean.
            if (tile.figTblBar) tile.figTblBar->value88 = 32;
        }
    }
    const bool all = mode == 1 || (o.bits & kExGridQsts);
    for (int c = 1; c <= g->cols && !Pending(u); ++c) {
        if (!all && grouped(c)) continue;
        for (int row = 1; row <= g->rows && !Pending(u); ++row) {
            const int16_t* cell = Grid_GetCellPtr(g, row, c);
            const int q = cell ? *cell : 0;
            const QST_RCD* rcd = q >= 1 && q <= Qst_Count(s) ? Qst_Get(s, q) : nullptr;
            if (rcd && !(rcd->flags & kQstNoExSumm)) AddQst(r, q);
        }
    }
    return Pending(u) ? Leave(u, kSrcAddGrid) : 0;
}

void RebuildDataTable(REBUILD& r, int keptTile) {
    MORVELL_UTIL* u = U();
    DOC_LIST* l = rutil::Docs();
    QST_STORE* s = Qst_ProjectStore();
    const DATATABLE_OPTIONS& o = l->dataTable;
    TILE_REF t{};
    int figNum = 0;
    if (keptTile) {
        Tile_GetRef(r.d->body, &t, keptTile, nullptr);
        figNum = Fig_GetTileFigNum(&t);
    }
    FIGURE* fig = Fig_Get(Fig_ProjectList(), figNum);
    if (!fig) {
        FIGURE f;
        Fig_Init(&f);
        f.type = kFigDataTable;
        f.title = DupStr(u, "Data Table");
        figNum = InsertFigure(r, &f);
        fig = Fig_Get(Fig_ProjectList(), figNum);
        keptTile = 0;
    }
    if (!fig || Pending(u)) return;
    int extras = 0;
    for (int j = 0; j < 4; ++j)
        if (!(o.flagSet & (1u << j))) ++extras;
    int qsts = 0;
    for (int q = 1; q <= Qst_Count(s); ++q) {
        const QST_RCD* rcd = Qst_Get(s, q);
        if (rcd && !(rcd->flags & kQstNoDataTable)) ++qsts;
    }
    FIG_ITEM_LIST* items = fig->stubs;
    Fig_SizeItemList(&items, 1 + extras + qsts);
    fig->stubs = items;
    if (!items || Pending(u)) return;
    int n = 0;
    auto add = [&](ITEM_REF ref, int property) {
        FIG_ITEM& it = items->items[n++];
        Fig_InitItem(&it);
        it.item = ref;
        it.flags = (it.flags & ~FIGITEM_PROPERTY) | (uint32_t(property) << 2);
    };
    add(0, 0);
    for (int q = 1; q <= Qst_Count(s); ++q) {
        const QST_RCD* rcd = Qst_Get(s, q);
        if (!rcd || (rcd->flags & kQstNoDataTable)) continue;
        CFmtProgress::ShowDataTableQst(Progress(), q);
        add(ITEM_REF(q), 0);
    }
    for (int j = 1; j <= 4; ++j)
        if (!(o.flagSet & (1u << (j - 1)))) add(0, j);
    items->count = int16_t(n);

    if (keptTile) {
        Tile_MarkUpdFrom(r.d->body, keptTile, 4, r.doc);
        Tile_GetRef(r.d->body, &t, keptTile, nullptr);
    } else if (!InsertFigTile(r, TILE_KIND_FIG_DATATBL, figNum, o.value12, int((o.bits >> 3) & 7),
                              &t)) {
        return;
    }
    if (!t.figDataTbl || Pending(u)) return;
    uint32_t& w = t.figDataTbl->word72;
    w &= ~(1u << 11);
    if (!(o.bits & (1u << 6))) w |= 1u << 10;
    w = (w & ~(1u << 3)) | (((o.bits >> 2) & 1) << 3);
    w = (w & ~6u) | ((o.bits & 3) << 1);
    if (int32_t(o.value4) <= int32_t(o.value8))
        Fig_SetK12Range(&t, int32_t(o.value4), int32_t(o.value8));
    Fig_SetQstNumStyle(&t, int((o.bits >> 3) & 7));
    if (o.value12 >= 1 && o.value12 <= Fig_StyleCount()) Fig_SetTextStyle(&t, o.value12);
}

void RebuildExSumm(REBUILD& r) {
    MORVELL_UTIL* u = U();
    DOC_LIST* l = rutil::Docs();
    QST_STORE* s = Qst_ProjectStore();
    COVER_SET qsts, grids;
    // Without a current questionnaire every question is taken in order.
    DOCUMENT* qd = Proj_GetDoc(l, l->curQstnr);
    if (Doc_Kind(qd) != DOC_QSTNR) qd = nullptr;
    TILE_LIST* body = qd ? qd->body : nullptr;
    for (int n = 1; body && n <= body->count && !Pending(u); ++n) {
        CFmtProgress::ShowExSummTile(Progress(), n);
        TILE_REF t;
        if (!Tile_GetRef(body, &t, n, s)) continue;
        if (t.grid) {
            grids.Mark(t.grid->gridNum);
            AddGrid(r, &t);
        } else if (t.qst || t.qstBoxes) {
            const int q = Tile_GetQstNum(&t);
            qsts.Mark(q);
            const QST_RCD* rcd = q >= 1 && q <= Qst_Count(s) ? Qst_Get(s, q) : nullptr;
            if (rcd && !(rcd->flags & kQstNoExSumm)) AddQst(r, q);
        }
    }
    for (int q = 1; q <= Qst_Count(s) && !Pending(u); ++q) {
        const QST_RCD* rcd = Qst_Get(s, q);
        if (!rcd || (rcd->flags & kQstNoExSumm) || qsts.Has(q) || grids.Has(rcd->grid)) continue;
        AddQst(r, q);
    }
}

} // namespace

float AutoRpt_NumberBinWidth(float lo, float hi) {
    if (!(hi > lo)) return 0;
    double v = (double(hi) - double(lo)) / 6.0;
    double f = 1;
    while (v < 1) {
        v *= 10;
        f *= 10;
    }
    while (v > 10) {
        v *= 0.1;
        f *= 0.1;
    }
    static constexpr double kSteps[4] = {1, 2, 5, 10};
    double best = kSteps[0];
    for (double c : kSteps)
        if (std::fabs(v - c) < std::fabs(v - best)) best = c;
    return float(best / f);
}

int AutoRpt_DateBinCode(int days) {
    return days <= 20 ? -1 : days <= 90 ? -2 : days <= 364 ? -3 : days <= 1460 ? -4 : -5;
}

int AutoRpt_TimeBinCode(int hours) {
    return hours <= 7 ? -10 : hours <= 16 ? -11 : -12;
}

int ExSumm_AddQstFigure(DOCUMENT* d, int doc, int q, int* insertPos) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcAddQst)) return TopErr(u);
    if (!d || !d->body || !insertPos) return Fail(u, kSrcAddQst, 0xD003);
    REBUILD r{d, doc, *insertPos};
    const int rc = AddQst(r, q);
    *insertPos = r.insertPos;
    return rc;
}

int ExSumm_AddGridFigures(DOCUMENT* d, int doc, const TILE_REF* t, int* insertPos) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcAddGrid)) return TopErr(u);
    if (!d || !d->body || !insertPos) return Fail(u, kSrcAddGrid, 0xD003);
    REBUILD r{d, doc, *insertPos};
    const int rc = AddGrid(r, t);
    *insertPos = r.insertPos;
    return rc;
}

void AutoRpt_Rebuild(DOCUMENT* d, int doc) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRebuild)) return;
    if (!d || !d->body || !rutil::Docs()) return Report(u, kSrcRebuild, 0xD003);
    if (Doc_Kind(d) != DOC_RPT || !d->rpt) return;
    const bool exSumm = d->rpt->flags & RPT_EXSUMM;
    const bool dataTable = !exSumm && (d->rpt->flags & RPT_DATA_TABLE);
    if (!exSumm && !dataTable) return;
    const int forms = Ans_GetFormCount();
    // The rebuilt tiles follow from the answers alone: a rebuild of a project
    // the user has not changed (the one every open makes) leaves it unchanged.
    const ProjUnchanged before;
    if (exSumm) {
        d->rpt->flags &= ~uint32_t(RPT_EXSUMM_REFRESH);
        CFmtProgress::ShowExSummTile(Progress(), -1);
    } else {
        d->rpt->flags &= ~uint32_t(RPT_DATA_TABLE_REFRESH);
        CFmtProgress::ShowDataTableQst(Progress(), -1);
    }
    REBUILD r{d, doc, 1};
    int kept = 0, last = 1; // the tiles from last on go, unless the Data Table keeps them
    for (int n = d->body->count; n >= 1 && !Pending(u); --n) {
        TILE_REF t;
        if (!Tile_GetRef(d->body, &t, n, nullptr)) {
            last = n + 1;
            break;
        }
        if (IsTitleBlock(&t)) {
            r.insertPos = last = n + 1;
            break;
        }
        if (dataTable && forms > 0) {
            // The Data Table keeps its tiles; its first Data Table figure
            // is built again in place.
            if (Tile_GetKind(&t) == TILE_KIND_FIG_DATATBL) kept = n;
            continue;
        }
        if (const int fig = Tile_OwnedFigure(d->body->tiles[n - 1].rcd); fig > 0)
            r.freed.push_back(fig);
    }
    std::sort(r.freed.begin(), r.freed.end());
    for (int n = d->body->count; n >= last && !(dataTable && forms > 0) && !Pending(u); --n)
        Tile_Delete(d->body, n, d->pageGraphics, doc, 0);
    if (!Pending(u) && forms > 0) {
        if (dataTable)
            RebuildDataTable(r, kept);
        else
            RebuildExSumm(r);
    }
    if (exSumm)
        CFmtProgress::ShowExSummTile(Progress(), 0);
    else
        CFmtProgress::ShowDataTableQst(Progress(), 0);
    if (Pending(u)) {
        Leave(u, kSrcRebuild);
        return;
    }
    before.Keep();
}
