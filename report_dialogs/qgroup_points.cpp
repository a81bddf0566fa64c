// Points: the points each answer of each item (and no answer) gives, the
// copy of one item's points to the items on the same scale, and how many
// items must be answered for a form to score.
#include "appstate/dlg_helpers.h"
#include "editing/scale_util.h"
#include "project/projutil.h"
#include "questionnaire/numfmt.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "report/anslist.h"
#include "report/itemref.h"
#include "report/qgroup.h"
#include "report/rpt_util.h"
#include "report_dialogs/qgroup_sheet.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include <string>

namespace {

enum : int {
    kList = 2440,
    kGrid = 4177,
    kMinimum = 2454,
    kApply = 2439,
};

// An item with one of these flags has no answers to list, so its grid stays empty; ProblemText has
// a wording for each of the four.
constexpr uint32_t kNoRows =
    QGI_REFERS_NOTHING | QGI_RESCALE_MISFIT | QGI_NO_POSITIONS | QGI_LOOPS_BACK;

// The first match wins: an item flagged both QGI_NO_POSITIONS and QGI_RESCALE_MISFIT is reported
// as having no bins.
const char* ProblemText(uint32_t flags) {
    if (flags & QGI_REFERS_NOTHING) return "*** No question in item";
    if (flags & QGI_NO_POSITIONS) return "*** No bins from scale/rescale";
    if (flags & QGI_RESCALE_MISFIT) return "*** Rescale mismatch";
    if (flags & QGI_LOOPS_BACK) return "*** Circular reference item";
    return nullptr;
}

std::string Num(float v) {
    return Tally_IsEmptyValue(v) ? std::string() : RptDlg_Fmt("%g", double(v));
}

// The points of entry j, the no-value marker when the item holds none.
float PointOf(const QGRP_EDIT_ENTRY& e, int j) {
    // Index 0 holds the points for no answer, and 1 upward those for the answers, so an item with
    // five answers needs six floats.
    return e.item.points && j >= 0 && j < e.points ? e.item.points[j] : Tally_EmptyValue();
}

// The item's points array made len floats long; new entries are not set.
bool ResizePoints(QGRP_EDIT_ENTRY& e, int len) {
    MORVELL_UTIL* u = rptutil::U();
    if (len <= 0) return false;
    // The length trusted is the smaller of the recorded count and what the block can hold. With a
    // count of 5 and a block of 12 bytes, 3 values are kept and the rest are marked empty below.
    const int had = e.item.points ? std::min<int>(e.points, int(projutil::Size(u, e.item.points) / 4))
                                  : 0;
    if (had == len && e.points == len) return true;
    float* p = e.item.points ? projutil::ReSizeBlk(u, e.item.points, 4L * len)
                             : projutil::AllocBlk<float>(u, 4L * len);
    // The entry is changed only after the allocation succeeds; on failure the item keeps its old
    // pointer and count.
    if (!p) return false;
    for (int j = std::max(had, 0); j < len; ++j)
        p[j] = Tally_EmptyValue();
    e.item.points = p;
    e.points = int16_t(len);
    return true;
}

bool IsRating(const QGROUP_ITEM& it) {
    // Rescaled items and nested groups don't use a question's scale directly, so they don't count
    // as ratings.
    if (it.rescale || ItemRef_GroupNum(it.item)) return false;
    QST_STORE* s = Qst_ProjectStore();
    const int q = ItemRef_QstNum(it.item);
    const SCALE_RCD* sc = q >= 1 && q <= Qst_Count(s) ? Qst_GetScale(s, q) : nullptr;
    return sc && Scale_Kind(sc) == SC_RATING;
}

// Answer p's legend: a rescale's or nested group's output code, or the
// scale position's legend.
std::string Legend(const QGROUP_ITEM& it, int p) {
    char out[3] = {};
    QGroupItem_GetPosLegend(&it, p, out);
    // The legend may fill both characters, so its length is measured up to two and not beyond.
    return std::string(out, strnlen(out, 2));
}

} // namespace

CGS_Points::CGS_Points() : CGS_Page(CGSDLG_POINTS, 510) {
    On(pui::Notify::SelChange, kList, [this] {
        const int line = Item(kList).GetCurSel() + 1;
        if (busy_ || line == sel_) return;
        // The points on screen belong to the old item and must be stored while sel_ still names
        // it, as ShowItemPoints replaces both.
        StoreAllPoints();
        ShowItemPoints(line);
    });
    On(pui::Notify::Clicked, kApply, [this] { ApplyToSameScales(); });
    OnMsg(GRID_MSG_CURCELL, [this](uintptr_t, intptr_t lp) {
        if (busy_) return intptr_t(0);
        // Leaving a row stores its points and updates the list line; row_ is 0 when no row has
        // been visited since the item was shown.
        if (row_) StorePoint(row_, true);
        row_ = scaleutil::GridRow(lp);
        return intptr_t(0);
    });
    OnMsg(GRID_MSG_ENDEDIT, [this](uintptr_t, intptr_t lp) {
        if (!busy_ && scaleutil::GridCol(lp) == kColPoints && scaleutil::GridRow(lp) == row_)
            StorePoint(row_, true);
        return intptr_t(0);
    });
    OnMsg(GRID_MSG_KEY, [this](uintptr_t, intptr_t lp) {
        pui::GridCtl* g = grid_.Grid();
        if ((lp & 0xFFFF) != pui::kKeyEnter || busy_ || !g || row_ < 1 ||
            row_ >= g->GetRowCount())
            return intptr_t(0);
        StorePoint(row_, true);
        // The row is stored and row_ advanced by hand, so the cursor message is held off with
        // busy_ to avoid doing it twice.
        busy_ = true;
        g->SetCurrentCell(++row_, kColPoints);
        busy_ = false;
        return intptr_t(1);
    });
}

bool CGS_Points::OnInitDialog() {
    grid_.AttachToDlg(kGrid, this, 2, 0, 1);
    pui::GridCtl* g = grid_.Grid();
    g->SetColCount(3);
    grid_.SetColumn(kColNumber, "", 0, -1);
    grid_.SetColumn(kColAnswer, "Answers", 0, -1);
    grid_.SetColumn(kColPoints, "Points", 2, GRID_KIND_EDIT);
    return true;
}

QGRP_EDIT_ENTRY* CGS_Points::Entry(int n) const {
    QGRP_ITEM_EDIT* items = sh_ ? sh_->Items() : nullptr;
    return items && n >= 1 && n <= items->count ? &items->entries[n - 1] : nullptr;
}

// Gives 0 for a nested group or an item not among the offers. Callers compare scales only above 0,
// so two such items are not taken to share one.
int CGS_Points::ScaleOf(int n) const {
    const QGRP_EDIT_ENTRY* e = Entry(n);
    const QGRP_OFFER_LIST* offer = sh_ ? sh_->Offer() : nullptr;
    if (!e || !offer || e->offered < 0 || e->offered >= offer->count) return 0;
    const QGRP_OFFER_ENTRY& o = offer->entries[e->offered];
    return ItemRef_GroupNum(o.item) ? 0 : o.scale;
}

bool CGS_Points::OnSetActive() {
    if (sh_ && sh_->Wizard()) sh_->State() |= CGS::kSeenPoints;
    CGS_Page::OnSetActive();
    QGRP_ITEM_EDIT* items = sh_ ? sh_->Items() : nullptr;
    if (!g_ || !items) return true;
    QGroup_Refresh(g_, items, sh_->Ctx() ? &sh_->Ctx()->bins : nullptr, 1);
    CGS_FillMinAnswered(Item(kMinimum), g_, items->count);
    pui::Control& list = Item(kList);
    // Emptying and refilling the list may send selection messages; busy_ keeps them from storing
    // grid contents left from an earlier visit.
    busy_ = true;
    list.ResetContent();
    for (int n = 1; n <= items->count; ++n)
        list.AddString(FmtItemLine(n));
    list.SetCurSel(items->count > 0 ? 0 : -1);
    busy_ = false;
    sel_ = -1; // whatever was shown before is shown again
    ShowItemPoints(items->count > 0 ? 1 : 0);
    return true;
}

// Item 2, "Service", with 1 point for Y, none set for N and 0 for no answer, reads "2 Service:
// Y=1, N=?, na=0". An item with a problem shows the problem in place of its text and points.
std::string CGS_Points::FmtItemLine(int n) const {
    const QGRP_EDIT_ENTRY* e = Entry(n);
    if (!e) return "";
    std::string line = RptDlg_Fmt("%d ", n);
    if (const char* problem = ProblemText(e->item.flags)) return line + problem;
    char text[kQGrpTextMax + 1];
    QGroup_EditEntryText(e, text);
    line += RptDlg_CutEllipsis(text, 50) + ": ";
    const int answers = QGroupItem_Positions(&e->item);
    for (int p = 1; p <= answers; ++p) {
        const float v = PointOf(*e, p);
        line += (p > 1 ? ", " : "") + Legend(e->item, p) +
                (Tally_IsEmptyValue(v) ? std::string("=?") : "=" + Num(v));
    }
    const float na = PointOf(*e, 0);
    line += answers > 0 ? ", na" : "na";
    line += Tally_IsEmptyValue(na) ? std::string("=?") : "=" + Num(na);
    return RptDlg_CutEllipsis(line, 200);
}

void CGS_Points::ShowItemPoints(int line) {
    if (line == sel_) return;
    pui::GridCtl* g = grid_.Grid();
    if (!g) return;
    sel_ = line;
    row_ = 0;
    busy_ = true;
    const int saved = grid_.UnlockReadOnly();
    g->BeginUpdate();
    // A flagged item keeps zero rows, and StoreAllPoints returns on an empty grid, so the points
    // it already has are left alone.
    g->SetRowCount(0);
    QGRP_EDIT_ENTRY* e = Entry(sel_);
    if (e && !(e->item.flags & kNoRows)) {
        const int n = QGroupItem_Positions(&e->item);
        // Makes room for each answer plus no answer. With five answers, rows 1 to 5 show points 1
        // to 5 and row 6, "No Answer", shows point 0.
        ResizePoints(*e, n + 1);
        g->SetRowCount(n + 1);
        const bool rating = IsRating(e->item);
        for (int r = 1; r <= n; ++r) {
            std::string number = std::to_string(r);
            const std::string legend = rating ? std::string() : Legend(e->item, r);
            // Answer 1 with legend Y is numbered "1 Y"; a legend that is just the number again is
            // dropped, and ratings show the number alone.
            if (!legend.empty() && strcasecmp(legend.c_str(), number.c_str()) != 0)
                number += " " + legend;
            const char* label = QGroupItem_GetPosLabel(&e->item, r);
            g->SetValue(r, kColNumber, number);
            g->SetValue(r, kColAnswer, scaleutil::PlainOf(label, 100));
            g->SetValue(r, kColPoints, Num(PointOf(*e, r)));
        }
        g->SetValue(n + 1, kColAnswer, "No Answer");
        g->SetValue(n + 1, kColPoints, Num(PointOf(*e, 0)));
    }
    g->EndUpdate();
    grid_.RestoreReadOnly(saved);
    busy_ = false;
    static const uint16_t kWidths[3] = {12, 70, 18};
    grid_.SetColWidthsPct(kWidths, 3);
    const int s = ScaleOf(sel_);
    bool shared = false;
    QGRP_ITEM_EDIT* items = sh_ ? sh_->Items() : nullptr;
    // Applying makes sense only if another item uses the same scale, so the search skips the
    // selected item and stops at the first match.
    for (int k = 1; s > 0 && items && k <= items->count && !shared; ++k)
        shared = k != sel_ && ScaleOf(k) == s;
    EnableItem(kApply, shared);
}

void CGS_Points::StorePoint(int row, bool refresh) {
    QGRP_EDIT_ENTRY* e = Entry(sel_);
    pui::GridCtl* g = grid_.Grid();
    // Rows beyond the item's array are ignored, so the array must already have been sized to the
    // grid.
    if (!e || !g || row < 1 || row > g->GetRowCount() || row > e->points) return;
    std::string t;
    // Blanks are dropped inside the text as well as around it, so "1 000" is read as 1000.
    for (char c : grid_.GetCellText(row, kColPoints))
        if (c != ' ' && c != '\t') t += c;
    // The last grid row is "No Answer" and goes to index 0; other rows use their own number.
    e->item.points[row == g->GetRowCount() ? 0 : row] = Scale_ParseNumber(t.c_str());
    if (refresh) RefreshLine(sel_);
}

void CGS_Points::RefreshLine(int n) {
    pui::Control& list = Item(kList);
    if (n < 1 || n > list.GetCount()) return;
    const std::string line = FmtItemLine(n);
    // An unchanged line is left as it is, and busy_ covers the replacement in case it sends a
    // selection message.
    if (list.GetItemText(n - 1) == line) return;
    busy_ = true;
    Dlg_SetListItemText(&list, n - 1, line.c_str());
    busy_ = false;
}

void CGS_Points::StoreAllPoints() {
    QGRP_EDIT_ENTRY* e = Entry(sel_);
    pui::GridCtl* g = grid_.Grid();
    if (!e || !g || g->GetRowCount() <= 0) return;
    // The array is sized to the rows first, so that each StorePoint below passes its length check.
    if (!ResizePoints(*e, g->GetRowCount())) return;
    // Only the last row asks for a refresh, so the list line is rebuilt once, after all the values
    // are in.
    for (int r = 1; r <= g->GetRowCount(); ++r)
        StorePoint(r, r == g->GetRowCount());
}

void CGS_Points::ApplyToSameScales() {
    pui::GridCtl* g = grid_.Grid();
    QGRP_EDIT_ENTRY* e = Entry(sel_);
    if (busy_ || !e || !g || row_ < 1 || row_ > g->GetRowCount()) return;
    // Stores what is still being typed, so the copies below include it.
    StoreAllPoints();
    const int s = ScaleOf(sel_);
    QGRP_ITEM_EDIT* items = sh_->Items();
    for (int k = 1; s > 0 && k <= items->count; ++k) {
        QGRP_EDIT_ENTRY* other = Entry(k);
        // The other item's array is brought to the same length first; if that fails, the item is
        // skipped and keeps its points.
        if (k == sel_ || ScaleOf(k) != s || !ResizePoints(*other, e->points)) continue;
        // Values are copied, including those for no answer, and each item keeps its own array, so
        // later edits to one don't show in the others.
        for (int j = 0; j < e->points; ++j)
            other->item.points[j] = e->item.points[j];
        RefreshLine(k);
    }
}

bool CGS_Points::Store() {
    StoreAllPoints();
    if (g_) CGS_StoreMinAnswered(Item(kMinimum), g_);
    return true;
}
