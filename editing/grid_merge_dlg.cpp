/*
 * Turns the tile selection into the input of a merge, a split or a shared edit, asks for the rest
 * in a modal dialog and hands the result to the project code. For a merge the command works out
 * the possible column layouts before the dialog opens, and the dialog picks one by its position in
 * that list. For a split the dialog reads the grid itself and tracks the marked rows. The mixed
 * edit leaves the change to the command, once the dialog has returned OK. All three hold an update
 * bracket around the modal loop.
 */
#include "editing/grid_merge_dlg.h"

#include "appstate/appglob.h"
#include "app/docwnd.h"
#include "appstate/intl.h"
#include "editing/edit_ops.h"
#include "editing/scale_util.h"
#include "project/doc.h"
#include "project/docaccess.h"
#include "project/doclist.h"
#include "project/docops.h"
#include "project/projchange.h"
#include "project/project.h"
#include "project/undo.h"
#include "questionnaire/languages.h"
#include "questionnaire/qst_merge.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_list.h"
#include "tiles/tile_caption.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"

#include <cstdio>

using scaleutil::PlainOf;
using scaleutil::Trim;

namespace {

enum : int {
    // Merge
    kMergeTarget = 4495,
    kMergeRows = 4496,
    kMergeName = 4497,
    kMergeCols = 4498,
    kMergeNote = 4499,
    // Split
    kSplitName1 = 4500,
    kSplitName2 = 4501,
    kSplitNote = 4502,
    kSplitGrid = 4503,
    kAtRow = 4504,
    kRowsOut = 4505,
    kAtCol = 4506,
    kName2Label = 4507,
    kName1Label = 4508,
    // Mixed
    kMixWidth = 4252,
    kMixDown = 4253,
    kMixText = 4256,
};
// Caps both the column counts tried for a new grid and the number of layouts offered.
constexpr int kMaxOptions = 30;
// Keeps the question count, which leads the list built in OnOK, well inside int16_t.
constexpr int kMaxList = 1999;
// Marks an automatic length. CMixedTile uses the same number as its default, and it lies outside
// both ranges OnOK accepts for a typed length.
constexpr int kAuto = -32767;

DOC_LIST* List() {
    return App_DocList();
}
// Gives null when there is no list or no active document; n receives the number even when the
// result is null.
DOCUMENT* Active(int* n = nullptr) {
    DOC_LIST* l = List();
    const int a = l ? l->activeDoc : 0;
    if (n) *n = a;
    return a > 0 ? Proj_GetDoc(l, a) : nullptr;
}
QST_STORE* Store() {
    return Qst_ProjectStore();
}

// Tests the pointer first, so callers pass Active() straight in. A true result also promises a
// tile list in d->body, which the commands use without another test.
bool EditableQstnr(DOCUMENT* d) {
    return d && Doc_Kind(d) == DOC_QSTNR && d->viewMode == 2 &&
           !(d->viewFlags & EDIT_VIEW_FORMAT_PENDING) && d->body;
}

// A text cut with an ellipsis to n characters.
std::string Cut(const std::string& s, size_t n) {
    // n counts bytes and must be at least 3, or the subtraction wraps. With n = 70, a 71-byte name
    // keeps its first 67 bytes and gains three dots.
    return s.size() <= n ? s : s.substr(0, n - 3) + "...";
}
std::string GridName(const GRID_RCD* g) {
    return g ? PlainOf(g->name, 200) : std::string();
}
// A format with one placeholder ignores the second number. Text past 159 characters is cut, so
// callers append names afterwards instead of passing them through here.
std::string Num(const char* fmt, int a, int b = 0) {
    char buf[160];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

void Warn(pui::Wnd* owner, const char* text, const char* caption) {
    pui::MessageBox(owner, text, caption, pui::kMbOk | pui::kMbIconWarning);
}

} // namespace

// ==== Merge ====

CMergeGridDlg::CMergeGridDlg(pui::Wnd* parent) : Dialog(1415, parent) {}

bool CMergeGridDlg::OnInitDialog() {
    const GRID_RCD* target = targetGrid ? Qst_GridSlot(Store(), targetGrid) : nullptr;
    if (target)
        SetItemText(kMergeTarget,
                    Num("Grid T%d/QG%d: ", targetTile, targetGrid) + Cut(GridName(target), 70));
    else
        SetItemText(kMergeTarget, "New grid to be created from questions");
    Item(kMergeName).SetLimit(200);
    SetItemText(kMergeName, name);
    pui::Control& c = Item(kMergeCols);
    c.ResetContent();
    const int n = int(questions.size());
    if (options.size() < 2) {
        if (!options.empty()) c.AddString(std::to_string(options[0].cols), 0);
        c.SetCurSel(0);
        c.Enable(false);
    } else {
        // The prompt takes position 0, so layout i sits at position i + 1 and OnOK subtracts 1.
        // Left selected, it makes OnOK ask for a choice.
        c.AddString("Pick", -1);
        for (size_t i = 0; i < options.size(); ++i) {
            const OPTION& o = options[i];
            std::string t = std::to_string(o.cols);
            // The stepping order matters only with more than one column and more than one row: six
            // questions in one column, or in six, give the same grid either way.
            if (o.cols > 1 && o.cols < n)
                t += o.colsThenRows ? " in grid (step questions into Columns then Rows)"
                                    : " in grid (step questions into Rows then Columns)";
            c.AddString(t, intptr_t(i));
        }
        c.SetCurSel(0);
    }
    std::string rowsText;
    if (sourceGrid) {
        rowsText = Num("Add %d question rows from the grid QG%d: ", rows, sourceGrid) +
                   Cut(GridName(Qst_GridSlot(Store(), sourceGrid)), 70);
    } else {
        // rows is still 0 for a new grid, because it depends on the column count yet to be picked.
        rowsText = rows > 0 ? Num("Add %d rows using questions: ", rows)
                            : std::string("Add rows using questions: ");
        std::string list;
        for (size_t i = 0; i < questions.size(); ++i) {
            if (list.size() > 70) {
                list += ",...";
                break;
            }
            if (i) list += ", ";
            list += Num("Q%d", questions[i]);
        }
        rowsText += list;
    }
    SetItemText(kMergeRows, rowsText);
    ShowItem(kMergeNote, Proj_CountQstnrs(List()) > 1);
    return true;
}

// Settles the layout, then the name. A refusal returns before the undo snapshot and leaves the
// dialog open.
void CMergeGridDlg::OnOK() {
    OPTION pick{};
    if (options.size() == 1) {
        pick = options[0];
    } else {
        const int sel = Item(kMergeCols).GetCurSel();
        if (sel <= 0 || sel > int(options.size())) {
            Warn(this,
                 "There is more than one way to turn this question list into grid columns.  "
                 "Please pick one of them.",
                 "Merge into Grid");
            GotoItem(kMergeCols);
            return;
        }
        pick = options[size_t(sel - 1)];
    }
    std::string nm = Trim(GetItemText(kMergeName));
    if (nm.size() > 200) nm.resize(200);
    if (nm.empty()) {
        Warn(this, "A name is required for the merged grid.", "Merge into Grid");
        GotoItem(kMergeName);
        return;
    }
    if (pick.cols < 1) return;
    // Comes after the last check, so a refused OK leaves no undo step, and before the merge, so it
    // holds the state to go back to.
    Undo_Push(Undo_GetStack(), "Merge Grid");
    std::vector<int16_t> list;
    // The list carries its length in front: questions 4, 7 and 9 become 3, 4, 7, 9.
    list.push_back(int16_t(questions.size()));
    list.insert(list.end(), questions.begin(), questions.end());
    // The division is exact, as the command offers only column counts that divide the questions.
    // Six questions in 3 columns add 2 rows; a source grid brings its own row count.
    const int added = sourceGrid ? rows : int(questions.size()) / pick.cols;
    Grid_MergeInDocs(List(), targetGrid, nm.c_str(), sourceGrid ? nullptr : list.data(), sourceGrid,
                     added, pick.cols, pick.colsThenRows ? 1 : 0);
    EndDialog(pui::kIdOk);
}

bool Edit_CanMergeGrid() {
    return EditableQstnr(Active());
}

// Sorts the selected tiles into questions and grids, then accepts three mixtures: two or more
// questions alone, one grid with questions, or two grids alone. Anything else sets why, which is
// shown instead of the dialog.
void Edit_RunMergeGrid(pui::Wnd* frame) {
    DOCUMENT* d = Active();
    if (!EditableQstnr(d)) return;
    TILE_LIST* list = d->body;
    QST_STORE* s = Store();
    CMergeGridDlg dlg(frame);
    std::vector<std::pair<int, int>> grids; // (tile, grid)
    bool other = false;
    for (int i = 1; i <= list->selCount; ++i) {
        const int t = Tile_GetNthSel(list, i, nullptr, nullptr);
        TILE_REF r{};
        // A tile that cannot be resolved is passed over; it does not count as a tile of the wrong
        // kind.
        if (t < 1 || !Tile_GetRef(list, &r, t, s)) continue;
        const int k = Tile_GetKind(&r);
        if (k == TILE_KIND_QST || k == TILE_KIND_QST_BOXES) {
            const int q = Tile_GetQstNum(&r);
            bool dup = false;
            // A question shown on several tiles is taken once, at the place of the first, so the
            // order Tile_GetNthSel gives becomes the order of the list.
            for (int16_t have : dlg.questions)
                dup = dup || have == q;
            if (!dup && q > 0) dlg.questions.push_back(int16_t(q));
        } else if (k == TILE_KIND_GRID && r.grid) {
            grids.emplace_back(t, r.grid->gridNum);
        } else {
            other = true;
        }
    }
    const int n = int(dlg.questions.size());
    const char* why = nullptr;
    if (other) {
        why = "Only question and grid tiles can be merged into a grid.";
    } else if (n > kMaxList) {
        why = "Too many questions are selected to merge into one grid.";
    } else if (grids.empty() && n >= 2) {
        // For n = 6 this gives 1, then 2 and 3 both ways, then 6: six layouts. For n = 720 there
        // are 29 layouts after 24 columns, and the pair for 30 would pass the limit, so the loop
        // ends there.
        for (int c = 1; c <= std::min(n, kMaxOptions); ++c) {
            if (n % c) continue;
            if (c > 1 && c < n) {
                if (int(dlg.options.size()) + 2 > kMaxOptions) break;
                dlg.options.push_back({int16_t(c), true});
                dlg.options.push_back({int16_t(c), false});
            } else {
                if (int(dlg.options.size()) + 1 > kMaxOptions) break;
                dlg.options.push_back({int16_t(c), false});
            }
        }
    } else if (grids.size() == 1 && n >= 1) {
        const GRID_RCD* g = Qst_GridSlot(s, grids[0].second);
        const int cols = g ? g->cols : 0;
        // Partly filled rows are refused: with 3 columns, 6 questions make 2 rows but 7 leave one
        // over. Testing cols first also avoids a remainder by zero.
        if (cols < 1 || n % cols) {
            why = "The number of selected questions must fill whole rows of the grid's columns.";
        } else {
            dlg.targetGrid = grids[0].second;
            dlg.targetTile = grids[0].first;
            dlg.rows = n / cols;
            dlg.name = GridName(g);
            dlg.options.push_back({int16_t(cols), true});
            if (cols > 1 && cols < n) dlg.options.push_back({int16_t(cols), false});
        }
    } else if (grids.size() == 2 && n == 0) {
        const GRID_RCD* a = Qst_GridSlot(s, grids[0].second);
        const GRID_RCD* b = Qst_GridSlot(s, grids[1].second);
        // Two tiles of one grid are refused as well, since a grid cannot supply rows to itself.
        // The first grid is the target and suggests the name; the second supplies the rows.
        if (!a || !b || grids[0].second == grids[1].second || a->cols != b->cols) {
            why = "Two grids merge only when they have the same columns.";
        } else {
            dlg.targetGrid = grids[0].second;
            dlg.targetTile = grids[0].first;
            dlg.sourceGrid = grids[1].second;
            dlg.rows = b->rows;
            dlg.name = GridName(a);
            dlg.options.push_back({a->cols, true});
        }
    } else {
        why = "Select two or more question tiles, a grid tile with question tiles, or two grid "
              "tiles to merge into a grid.";
    }
    if (why) {
        Warn(frame, why, "Merge into Grid");
        return;
    }
    // The bracket is closed on Cancel too, with the level taken here.
    const int level = Proj_BeginUpdate(List());
    dlg.DoModal();
    Proj_EndUpdate(List(), level, frame, 1);
}

// ==== Split ====

CSplitGridDlg::CSplitGridDlg(pui::Wnd* parent) : Dialog(1416, parent) {
    // Kind 1 splits at a row, 2 takes marked rows out and 3 splits at a column. kind_ starts at 0,
    // so the list stays empty until one is clicked.
    On(pui::Notify::Clicked, kAtRow, [this] { SetKind(1); });
    On(pui::Notify::Clicked, kRowsOut, [this] { SetKind(2); });
    On(pui::Notify::Clicked, kAtCol, [this] { SetKind(3); });
    OnMsg(GRID_MSG_CHANGED, [this](uintptr_t, intptr_t lp) {
        CellChanged(scaleutil::GridRow(lp), scaleutil::GridCol(lp));
        return intptr_t(0);
    });
}

bool CSplitGridDlg::OnInitDialog() {
    DOCUMENT* d = Active(&doc_);
    if (!d || !d->body) return false;
    tile_ = Tile_GetNthSel(d->body, 1, nullptr, nullptr);
    TILE_REF r{};
    if (tile_ < 1 || !Tile_GetRef(d->body, &r, tile_, Store()) || !r.grid) return false;
    gridNum_ = r.grid->gridNum;
    // Borrowed from the store and read again by each Fill, so it must stay valid while the dialog
    // is up. OnOK passes the grid number instead.
    grid_rcd_ = Qst_GridSlot(Store(), gridNum_);
    grid_.AttachToDlg(kSplitGrid, this, 0, 0, 0);
    pui::GridCtl& g = *grid_.Grid();
    g.SetColCount(2);
    grid_.SetColumn(1, "Mark", 1, GRID_KIND_CHECK);
    grid_.SetColumn(2, "Grid Question Rows", 0, -1);
    static const uint16_t kPct[2] = {16, 84};
    grid_.SetColWidthsPct(kPct, 2);
    Item(kSplitName1).SetLimit(200);
    Item(kSplitName2).SetLimit(200);
    SetItemText(kSplitName1, GridName(grid_rcd_));
    ShowItem(kSplitNote, Proj_CountQstnrs(List()) > 1);
    Fill();
    return true;
}

// Rebuilds the list for the current kind and forgets the marks, since a mark on a row means
// nothing once the list shows columns. filling_ keeps the values set here from reaching
// CellChanged as if the user had ticked them.
void CSplitGridDlg::Fill() {
    pui::GridCtl& g = *grid_.Grid();
    filling_ = true;
    const int saved = grid_.UnlockReadOnly();
    g.BeginUpdate();
    g.SetRowCount(0);
    std::fill(marks_.begin(), marks_.end(), 0);
    marked_ = 0;
    const GRID_RCD* gr = grid_rcd_;
    int n = 0;
    if (gr && (kind_ == 1 || kind_ == 2)) n = gr->rows;
    if (gr && kind_ == 3) n = gr->cols;
    g.SetRowCount(n);
    using K = pui::GridCtl::CellKind;
    const SCALE_LIST* scales = Store() ? Store()->scales : nullptr;
    for (int r = 1; r <= n; ++r) {
        std::string text;
        if (kind_ == 3) {
            const int sc = Grid_GetColScaleNum(gr, r);
            const SCALE_RCD* s =
                scales && sc >= 1 && sc <= scales->count ? Scale_GetRecord(scales, sc) : nullptr;
            text = s && s->name ? s->name : "";
        } else {
            text = PlainOf(Lang_GetLabel(gr->rowLabels, 0, r - 1, 1), 200);
        }
        g.SetValue(r, 1, "0");
        g.SetValue(r, 2, text);
        g.SetCellKind(r, 1, K::Check);
        // A split at row or column 1 would leave nothing before it, so that box is closed. When
        // rows are taken out, the first may be marked too.
        if (r == 1 && kind_ != 2) {
            g.SetCellKind(r, 1, K::ReadOnly);
            g.SetCellColours(r, 1, pui::Colour{}, scaleutil::FaceColour());
        }
    }
    g.EndUpdate();
    grid_.RestoreReadOnly(saved);
    SetItemText(kName1Label, kind_ == 2 ? "Name of remaining grid:" : "Name of new first grid:");
    ShowItem(kName2Label, kind_ != 2);
    ShowItem(kSplitName2, kind_ != 2);
    filling_ = false;
}

void CSplitGridDlg::SetKind(int kind) {
    if (kind == kind_) return;
    kind_ = kind;
    Fill();
}

// Keeps marks_ and marked_ in step with the check column. Kind 2 allows many marks and uses the
// bitmap; the other kinds allow one, so a new mark clears the rest and goes into marked_.
void CSplitGridDlg::CellChanged(int row, int col) {
    // The row limit is the capacity of marks_: 250 bytes of 8 bits hold rows 1 to 2000.
    if (filling_ || col != 1 || row < 1 || row > 2000) return;
    pui::GridCtl& g = *grid_.Grid();
    const bool on = g.GetValue(row, 1) == "1";
    auto setBit = [this](int r, bool v) {
        // Row 10 is bit 1 of byte 1. Grid_SplitRowsInDocs gets this array as it stands, so the
        // layout must match what it reads.
        uint8_t& b = marks_[size_t((r - 1) / 8)];
        b = uint8_t(v ? b | (1u << ((r - 1) % 8)) : b & ~(1u << ((r - 1) % 8)));
    };
    setBit(row, on);
    if (kind_ == 2 || !on) {
        if (!on && marked_ == row) marked_ = 0;
        return;
    }
    marked_ = row;
    filling_ = true;
    for (int r = 1; r <= g.GetRowCount(); ++r)
        if (r != row && g.GetValue(r, 1) == "1") {
            g.SetValue(r, 1, "0");
            setBit(r, false);
        }
    filling_ = false;
}

void CSplitGridDlg::OnOK() {
    bool any = false;
    for (uint8_t b : marks_)
        any = any || b;
    // With no kind chosen the list is empty and marked_ is 0, so OK stops here, before the last
    // branch below, which takes whatever is neither 1 nor 2 as a column split.
    if (kind_ == 2 ? !any : marked_ == 0) {
        Warn(this,
             kind_ == 2 ? "Please mark one of more rows to split out."
                        : "Please mark the place where the grid should be split.",
             "Split Grid");
        return;
    }
    const std::string n1 = Trim(GetItemText(kSplitName1));
    const std::string n2 = Trim(GetItemText(kSplitName2));
    if (n1.empty()) {
        Warn(this, "A name is required for the first new split grid.", "Split Grid");
        GotoItem(kSplitName1);
        return;
    }
    if (kind_ != 2 && n2.empty()) {
        Warn(this, "A name is required for the second new split grid.", "Split Grid");
        GotoItem(kSplitName2);
        return;
    }
    Undo_Push(Undo_GetStack(), "Split Grid");
    int dropped = 0;
    if (kind_ == 1)
        Grid_SplitAtRowInDocs(List(), gridNum_, n1.c_str(), n2.c_str(), marked_, &dropped);
    else if (kind_ == 2)
        Grid_SplitRowsInDocs(List(), gridNum_, n1.c_str(), marks_.data());
    else
        Grid_SplitAtColInDocs(List(), gridNum_, n1.c_str(), n2.c_str(), marked_, &dropped);
    if (dropped)
        Warn(this,
             "One or more tiles using this grid were in a different order making the heading "
             "order ambiguous, so headings were dropped in those cases.",
             "Split Grid");
    EndDialog(pui::kIdOk);
}

bool Edit_CanSplitGrid() {
    DOCUMENT* d = Active();
    // EditableQstnr comes first because it proves d and d->body usable for the count.
    if (!EditableQstnr(d) || d->body->selCount != 1) return false;
    int page = 0;
    const int t = Tile_GetNthSel(d->body, 1, nullptr, &page);
    return !page && t >= 1 && Tile_GetKindAt(d->body, t) == TILE_KIND_GRID;
}

void Edit_RunSplitGrid(pui::Wnd* frame) {
    if (!Edit_CanSplitGrid()) return;
    CSplitGridDlg dlg(frame);
    const int level = Proj_BeginUpdate(List());
    dlg.DoModal();
    Proj_EndUpdate(List(), level, frame, 1);
}

// ==== Mixed tile edit ====

CMixedTile::CMixedTile(pui::Wnd* parent, DOCUMENT* doc) : Dialog(1393, parent), doc_(doc) {}

namespace {
bool WebDoc(const DOCUMENT* d) {
    // FmtLength and ParseLength both branch on this, so a length is read back in the notation it
    // was shown in.
    return d && d->qstnr && d->qstnr->web && !d->qstnr->kiosk;
}
std::string FmtLength(const DOCUMENT* d, int twips) {
    char b[40] = "";
    if (WebDoc(d))
        Doc_FmtWidthText(d, b, twips);
    else
        Intl_FmtTwips(Intl_Current(), b, twips);
    return b;
}
// 0 when the text gives a length (automatic allowed).
int ParseLength(const DOCUMENT* d, const std::string& text, int* twips) {
    *twips = kAuto;
    // Both parsers return nonzero for text they cannot use, so a true result here means failure.
    if (WebDoc(d)) return Doc_ParseWidthText(d, text.c_str(), twips, 1) ? 1 : 0;
    return Intl_ParseTwips(Intl_Current(), text.c_str(), twips, 1) ? 1 : 0;
}
} // namespace

bool CMixedTile::OnInitDialog() {
    SetItemText(kMixText, "The selected tiles are of different types having only these as "
                          "possible as common edit properties:");
    // A property the tiles do not share shows an empty, disabled field, and OnOK skips it.
    SetItemText(kMixWidth, widthCommon ? FmtLength(doc_, width) : "");
    EnableItem(kMixWidth, widthCommon);
    SetItemText(kMixDown, downCommon ? FmtLength(doc_, down) : "");
    EnableItem(kMixDown, downCommon);
    return true;
}

void CMixedTile::OnOK() {
    // A value the tiles cannot take keeps the dialog open with the problem
    // shown; nothing changes until both values are usable.
    const int paper = doc_ ? doc_->paperWidth : 0;
    // Starting from the present values lets a property that is not shared pass through unchanged.
    int w = width, dn = down;
    // A width is automatic or from 120 twips, a twelfth of an inch, up to the paper width. Without
    // a document that width is 0, so a typed number is refused.
    if (widthCommon && (ParseLength(doc_, Trim(GetItemText(kMixWidth)), &w) ||
                        (w != kAuto && (w < 120 || w > paper)))) {
        Warn(this, "Tile width value is not usable.", "Mixed Tile Edit");
        GotoItem(kMixWidth);
        return;
    }
    if (downCommon && (ParseLength(doc_, Trim(GetItemText(kMixDown)), &dn) ||
                       (dn != kAuto && (dn < 0 || dn > 32000)))) {
        Warn(this, "Contents down from tile top value is not usable.", "Mixed Tile Edit");
        GotoItem(kMixDown);
        return;
    }
    width = w;
    down = dn;
    EndDialog(pui::kIdOk);
}

void Edit_RunMixedTile(pui::Wnd* frame, int doc) {
    DOCUMENT* d = Proj_GetDoc(List(), doc);
    if (!d || !d->body) return;
    int sameW = 0, w = kAuto, sameD = 0, dn = kAuto, managed = 0;
    if (!Tile_AnalyseMixedSel(d->body, &sameW, &w, &sameD, &dn, &managed)) return;
    CMixedTile dlg(frame, d);
    dlg.widthCommon = sameW != 0;
    dlg.width = w;
    dlg.downCommon = sameD != 0;
    dlg.down = dn;
    const int level = Proj_BeginUpdate(List());
    // OK with no shared property changes nothing and so takes no undo step. By now OnOK has put
    // the checked values into width and down.
    if (dlg.DoModal() == pui::kIdOk && (dlg.widthCommon || dlg.downCommon)) {
        Undo_Push(Undo_GetStack(), "Edit Tiles");
        Tile_ApplyMixedSel(d->body, dlg.widthCommon, dlg.width, dlg.downCommon, dlg.down);
        Proj_SetChanged(1);
    }
    Proj_EndUpdate(List(), level, frame, 1);
}
