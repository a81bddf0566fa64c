// The grid sheet's General and Quick Set pages.
#include "editing/grid_sheet.h"
#include "editing/grid_sheet_util.h"

#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "editing/qst_sheet.h"
#include "editing/qst_sheet_ids.h"
#include "editing/scale_dlg.h"
#include "editing/scale_util.h"
#include "project/doc.h"
#include "questionnaire/grid_editwork.h"
#include "questionnaire/grid_tile.h"
#include "questionnaire/languages.h"
#include "questionnaire/qst_ansarea.h"
#include "questionnaire/qst_edit.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/qst_tilefit.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "resources/gdix_icons.h"
#include "resources/grid_pictures.h"
#include "tiles/tile_rcd.h"
#include "tiles/tile_ref.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

using namespace gridsheet;
using scaleutil::Trim;

namespace {

// This cap is applied twice: as the typing limit of the name field, and again in StoreProps after
// the text has been trimmed.
constexpr int kNameMax = 200;
// AddRow refuses once the list holds this many rows, so the blank row at the end counts towards it
// too.
constexpr int kListMax = 249;

// Property items the pages follow.
constexpr int kItemEntry = 32;
// Without this item the style radios are disabled, none is checked, and the preview shows an empty
// frame.
constexpr int kItemStyle = 65;

// Set on a column once a scale has been taken up. ShowColumns resets the scale number of a column
// that lacks it, and a finishing Store refuses such a column.
constexpr uint32_t kColScaleSet = CQGrid::kColScaleSet;

// ---- General page ----

enum : int {
    kSetupGroup = 2853,
    kNormal = 3051,
    kAdvancedRadio = 3054,
    kIntro = 2852,
    kName = 3821,
    kStyle0 = 3708,
    kStyle4 = 3712,
    kPreview = 3889,
    kScopeGroup = 4262,
    kScopeAll = 4264,
    kScopeSel = 4263,
    kScopeMedium = 4265,
    kRowsLeft = 2061,
    kColsTop = 2064,
};

// Indexed by box style 0 to 3. Style 4 has no picture, so PaintStylePreview must check the range
// before it looks here.
const char* const kStylePictures[] = {"GridPlain", "GridLined", "GridBox", "GridShaded"};

// ---- Quick Set page ----

enum : int {
    kRowGroup = 3532,
    kList = 3449,
    kAdd = 3091,
    kIns = 3079,
    kDel = 3092,
    kInsCol1 = 3903,
    kDelCol1 = 3901,
    kAddCol2 = 3317,
    kDelCol2 = 3902,
    kSwap = 3323,
    kNoQuick = 3531,
};
// The index column is hidden. It holds the number of the working-grid entry a list row came from
// and travels with the row when others are inserted or removed; blank means a new row.
constexpr int kColLabel = 1, kColIndex = 2;

// The control ids of one column's set of fields. Handlers take a column number of 1 or 2 and read
// kColIds[column - 1], so the same code serves both columns.
struct COL_IDS {
    int group, scaleLabel, scale, ins, mod, labelLabel, label, entryLabel, entry, boxLabel;
};
constexpr COL_IDS kColIds[2] = {
    {3533, 3535, 2365, 2848, 2849, 3527, 2846, 3528, 3375, 3376},
    {3534, 3536, 2385, 3099, 2068, 3529, 2847, 3530, 3374, 3377},
};

// The position is the entry layout code itself, as Layout() returns it, so entries must not be
// reordered. Code 0 has no name and is not offered.
const char* const kEntryNames[18] = {"",
                                     "Long blank",
                                     "Short Blank",
                                     "Write-in Box",
                                     "Circle-the-answer",
                                     "Ruler",
                                     "Unnumbered Ruler",
                                     "Hidden",
                                     "Checkbox/Radio",
                                     "Graphic",
                                     "List Box",
                                     "Pulldown List",
                                     "Adjustable bars",
                                     "Buttons",
                                     "Digit Bubbles",
                                     "Pattern Box",
                                     "Tickmark Box",
                                     "Barcode"};
// Indexed by box-label style 1 to 7. FillEntryCombos replaces the name of style 1 for layouts 4 to
// 6.
const char* const kBoxLabelNames[8] = {"",
                                       "Right of Boxes",
                                       "Horizontal Above",
                                       "Angled Above",
                                       "Stacked Above",
                                       "Vertical Above",
                                       "Listed Labels",
                                       "None"};

} // namespace

// ==== General page ====

CQGrid_General::CQGrid_General() : CQGrid_Page(1146, 39) {
    // The five style radios must keep consecutive ids (3708 to 3712), since the style is the
    // offset from kStyle0. The handlers here skip their work while filling_ is set, so that
    // checking a radio from code does not count as a choice by the user.
    for (int style = 0; style <= 4; ++style)
        On(pui::Notify::Clicked, kStyle0 + style, [this, style] {
            if (!filling_) StyleClicked(style);
        });
    On(pui::Notify::Clicked, kScopeAll, [this] {
        if (!filling_) SetScope(0);
    });
    On(pui::Notify::Clicked, kScopeSel, [this] {
        if (!filling_) SetScope(1);
    });
    On(pui::Notify::Clicked, kScopeMedium, [this] {
        if (!filling_) SetScope(2);
    });
    On(pui::Notify::Clicked, kNormal, [this] {
        if (!filling_) SetupClicked(false);
    });
    On(pui::Notify::Clicked, kAdvancedRadio, [this] {
        if (!filling_) SetupClicked(true);
    });
    // Bit value 4 of gridWord holds the orientation: set for columns on top, cleared for rows on
    // the left. The cast is needed because the bit operations yield a wider integer than the
    // 16-bit field.
    auto transpose = [this](bool on) {
        if (filling_ || !tile_ || !tile_->grid) return;
        tile_->grid->gridWord =
            uint16_t(on ? tile_->grid->gridWord | 4u : tile_->grid->gridWord & ~4u);
        PaintStylePreview();
        ShowSetupRadios();
    };
    On(pui::Notify::Clicked, kRowsLeft, [transpose] { transpose(false); });
    On(pui::Notify::Clicked, kColsTop, [transpose] { transpose(true); });
}

bool CQGrid_General::OnInitDialog() {
    Item(kName).SetLimit(kNameMax);
    return true;
}

bool CQGrid_General::OnSetActive() {
    sh_->SetHelpTopicNow(39);
    // In the wizard, Next is enabled only if the sheet has a further page, and Finish only if
    // kFinishOk is set.
    if (sh_->Flags() & CQGrid::kWizard) {
        sh_->ShowFinish(true);
        sh_->Item(pui::kIdWizNext).Show(true);
        Dlg_EnableWizButtons(sh_, 0, sh_->GetPageCount() > 1,
                             (sh_->Flags() & CQGrid::kFinishOk) != 0);
    }
    sh_->PlaceButtons();
    std::string intro =
        "Grids ask for input on several questions on one or more issues at once, like "
        "\"Ratings\" or \"Importance/Performance\".  Questions are the rows and the columns are "
        "answer scales.  Now ";
    if (sh_->Mode() == 1) {
        intro += "inserting a new grid";
    } else if (sh_->Mode() == 2) {
        const QST_EDIT_SET* set = sh_->Set();
        // Equal low and high marks above 0 mean that exactly one grid is marked. Marks 3 and 3
        // name Grid 3 with its question range; marks 3 and 5, or a slot without a grid, give the
        // text for multiple grids.
        const int g = set ? set->marks.lowMark : 0;
        const GRID_RCD* grid =
            g > 0 && g == set->marks.highMark ? Qst_GridSlot(Qst_ProjectStore(), g) : nullptr;
        if (grid) {
            char text[80];
            std::snprintf(text, sizeof text, "editing Grid %d with Q%d through Q%d.", g,
                          Grid_GetFirstQstNum(grid), Grid_GetMaxQstNum(grid));
            intro += text;
        } else {
            intro += "editing multiple grids.";
        }
    } else {
        intro += "copying a grid.";
    }
    SetItemText(kIntro, intro);
    ShowProps();
    ShowScopeRadios();
    sh_->FormatScopeNote();
    sh_->ShowScopeNote(this);
    ShowSetupRadios();
    sh_->PlaceButtons();
    return true;
}

// Fills the page from the tile and the working grid. It also writes to the tile: an insert for web
// or kiosk sets box style 3, and the orientation bit of gridWord is cleared.
void CQGrid_General::ShowProps() {
    if (!tile_) return;
    filling_ = true;
    const uint16_t f = sh_->Flags();
    const bool web = (f & CQGrid::kWeb) != 0;
    int shown = -1;
    if (sh_->Mode() == 1 && (f & (CQGrid::kWeb | CQGrid::kKiosk))) {
        Grid_TileSetBoxStyle(tile_, 3);
        shown = 3;
    } else if (Has(kItemStyle)) {
        shown = Grid_TileBoxStyle(tile_);
        // Only the radio shown is mapped here; the tile keeps its style. Style 4 checks radio 0,
        // and on the web style 2 checks radio 1, because radio 2 is hidden there outside an
        // insert.
        if (shown == 4) shown = 0;
        if (web && shown == 2) shown = 1;
    }
    ShowItem(kStyle0 + 2, !(web && sh_->Mode() != 1));
    for (int s = 0; s < 4; ++s) {
        CheckItem(kStyle0 + s, s == shown ? 1 : 0);
        EnableItem(kStyle0 + s, Has(kItemStyle));
    }
    if (Has(GRID_ITEM_NAME) && work_) {
        SetItemText(kName, work_->name ? work_->name : "");
        Item(kName).SetLimit(kNameMax);
        EnableItem(kName, true);
    } else {
        SetItemText(kName, "");
        EnableItem(kName, false);
    }
    if (tile_->grid) tile_->grid->gridWord &= uint16_t(~4u);
    filling_ = false;
    PaintStylePreview();
}

// Scope 0 is all, 1 the selection and 2 medium. With no scope available the whole group is hidden,
// and medium needs its own availability bit as well.
void CQGrid_General::ShowScopeRadios() {
    filling_ = true;
    const bool offered = sh_->Avail() != 0;
    for (int id : {kScopeGroup, kScopeAll, kScopeSel})
        ShowItem(id, offered);
    ShowItem(kScopeMedium, offered && (sh_->Avail() & QST_SCOPE_F_MEDIUM) != 0);
    SetItemText(kScopeMedium, Edit_MediumScopeCaption());
    CheckItem(kScopeAll, sh_->Scope() == 0 ? 1 : 0);
    CheckItem(kScopeSel, sh_->Scope() == 1 ? 1 : 0);
    CheckItem(kScopeMedium, sh_->Scope() == 2 ? 1 : 0);
    filling_ = false;
}

// Normal can be picked only while the sheet allows Quick Set; Advanced stays open in every case.
// The checks follow kAdvanced in the working grid.
void CQGrid_General::ShowSetupRadios() {
    if (!work_) return;
    filling_ = true;
    const bool advanced = (work_->flags & CQGrid::kAdvanced) != 0;
    const bool quick = sh_->CanQuickSet();
    CheckItem(kNormal, advanced ? 0 : 1);
    CheckItem(kAdvancedRadio, advanced ? 1 : 0);
    EnableItem(kNormal, quick);
    EnableItem(kAdvancedRadio, true);
    filling_ = false;
}

// Stores the style in the tile and sets the two leader bits 5 and 6 of the heading row to match:
// style 0 gives 1 << 5 = 0x20, each other style 3 << 5 = 0x60. The remaining bits of flags2 are
// kept.
void CQGrid_General::StyleClicked(int style) {
    if (!tile_) return;
    Grid_TileSetBoxStyle(tile_, style);
    // The dot leaders of the question rows: as the questionnaire's default
    // without borders, never with lines or tints.
    if (tile_->qhead)
        tile_->qhead->flags2 =
            uint16_t((tile_->qhead->flags2 & ~(3u << 5)) | ((style == 0 ? 1u : 3u) << 5));
    PaintStylePreview();
}

// The order matters: the scope changes first, since CanQuickSet is asked about the new one. If
// Quick Set is then ruled out, kAdvanced is set before SyncPages runs, and only after that are the
// fields, radios and note shown again.
void CQGrid_General::SetScope(int scope) {
    if (scope == sh_->Scope()) return;
    sh_->ChangeScope(scope);
    if (work_ && !sh_->CanQuickSet()) work_->flags |= CQGrid::kAdvanced;
    sh_->SyncPages();
    ShowProps();
    ShowScopeRadios();
    sh_->FormatScopeNote();
    sh_->ShowScopeNote(this);
    ShowSetupRadios();
}

// In the wizard a click changes nothing yet; StoreProps reads the radios there when the page is
// left with Next. Outside it the flag and the pages follow at once.
void CQGrid_General::SetupClicked(bool advanced) {
    if (!work_ || (sh_->Flags() & CQGrid::kWizard)) return;
    work_->flags = advanced ? work_->flags | CQGrid::kAdvanced : work_->flags & ~CQGrid::kAdvanced;
    sh_->SyncPages();
}

void CQGrid_General::PaintStylePreview() {
    pui::Control& frame = Item(kPreview);
    const pui::Rect r = frame.GetRect();
    // A grey edge, white inside, and the picture of the style at the corner.
    const int style = tile_ ? Grid_TileBoxStyle(tile_) : -1;
    // Res_DibFile is asked only for a style with a picture. With no tile, no style item or style 4
    // the frame is built with a null picture.
    const pui::Image* pic =
        Has(kItemStyle) && style >= 0 && style <= 3 ? Res_DibFile(kStylePictures[style]) : nullptr;
    const pui::Image img = Res_FramedPicture(r.Width(), r.Height(), 0xFFA0A0A0u, pic);
    frame.SetImage(img);
}

// Puts the page's input into the working grid and returns false if the name is refused, which
// OnWizardNext turns into -1. The name is trimmed before the empty check, so a name of blanks is
// refused too. Without the name item the check is skipped.
bool CQGrid_General::StoreProps() {
    if (Has(GRID_ITEM_NAME) && work_) {
        std::string name = Trim(GetItemText(kName));
        if (name.size() > size_t(kNameMax)) name.resize(kNameMax);
        if (name.empty()) {
            Warn(this, "Please supply a name for the grid.", "Grid");
            GotoItem(kName);
            return false;
        }
        // The copy gets the address of the pointer and may change it, so the result has to be
        // written back to work_->name.
        char* held = work_->name;
        App_GetUtil()->ShoStrCpy(&held, name.c_str());
        work_->name = held;
    }
    if ((sh_->Flags() & CQGrid::kWizard) && work_) {
        // A disabled Normal radio does not count even if it is checked, so a grid that Quick Set
        // cannot handle leaves here with kAdvanced set.
        const bool normal = Item(kNormal).IsEnabled() && IsItemChecked(kNormal) == 1;
        work_->flags =
            normal ? work_->flags & ~CQGrid::kAdvanced : work_->flags | CQGrid::kAdvanced;
        sh_->SyncPages();
    }
    return true;
}

int CQGrid_General::OnWizardNext() {
    return StoreProps() ? 0 : -1;
}

// ==== Quick Set page ====

CQGrid_Quick::CQGrid_Quick() : CQGrid_Page(1152, 338) {
    On(pui::Notify::Clicked, kAdd, [this] { AddRow(ListRows() + 1, "Cannot add any more rows."); });
    // Inserting needs a current row, and the new row goes in front of it. Add, by contrast, works
    // without one and appends at the end.
    On(pui::Notify::Clicked, kIns, [this] {
        int row = 0, col = 0;
        if (list_.Grid() && list_.Grid()->GetCurrentCell(row, col) && row >= 1)
            AddRow(row, "Cannot insert any more rows.");
    });
    On(pui::Notify::Clicked, kDel, [this] { DeleteRow(); });
    // Only Enter is taken, and not while the list is being changed from code. An open cell edit is
    // ended first, so the typed text is in the cell before EnterKey moves on.
    OnMsg(GRID_MSG_KEY, [this](uintptr_t, intptr_t key) {
        if (updating_ || key != pui::kKeyEnter || !list_.Grid()) return intptr_t(0);
        if (list_.Grid()->IsEditing()) list_.Grid()->EndEdit();
        EnterKey();
        return intptr_t(1);
    });
    for (int column = 1; column <= 2; ++column) {
        const COL_IDS& ids = kColIds[column - 1];
        On(pui::Notify::SelChange, ids.scale, [this, column] {
            if (!filling_) ScaleChosen(column);
        });
        On(pui::Notify::Clicked, ids.ins, [this, column] { RunScaleEditor(column, 1); });
        On(pui::Notify::Clicked, ids.mod, [this, column] { RunScaleEditor(column, 2); });
        On(pui::Notify::SelChange, ids.entry, [this, column] {
            if (!filling_) EntryStyleChosen(column);
        });
        On(pui::Notify::SelChange, ids.boxLabel, [this, column] {
            if (!filling_) LabelStyleChosen(column);
        });
    }
    for (int id : {kInsCol1, kDelCol1, kAddCol2, kDelCol2, kSwap})
        On(pui::Notify::Clicked, id, [this, id] { ColumnButton(id); });
}

bool CQGrid_Quick::OnInitDialog() {
    Item(kAdd).SetImage(GDIx_iconAdd());
    Item(kIns).SetImage(GDIx_iconInsV());
    Item(kDel).SetImage(GDIx_iconDelV());
    for (const COL_IDS& ids : kColIds) {
        Item(ids.ins).SetImage(GDIx_iconInsH());
        Item(ids.mod).SetImage(GDIx_iconModH());
    }
    list_.AttachToDlg(kList, this, 0, 0, 1);
    pui::GridCtl& g = *list_.Grid();
    g.SetColCount(2);
    list_.SetColumn(kColLabel, "Question Row Labels", 0, GRID_KIND_EDIT);
    list_.SetColumn(kColIndex, "", 0, GRID_KIND_STATIC);
    // Until MakeRowList has run, Store must take its rows from the working grid, as the list holds
    // nothing yet.
    listMade_ = false;
    notUsable_ = false;
    return true;
}

bool CQGrid_Quick::OnSetActive() {
    sh_->SetHelpTopicNow(338);
    if (sh_->Flags() & CQGrid::kWizard) {
        sh_->AllowFinish();
        sh_->ShowFinish(true);
        sh_->Item(pui::kIdWizNext).Show(true);
        Dlg_EnableWizButtons(sh_, 1, 0, 1);
    }
    sh_->PlaceButtons();
    // Quick Set needs both the sheet's consent and all four row and column items. When it is
    // unusable, the activation ends before the list and columns are set up, and Store returns true
    // without touching the grid.
    notUsable_ = !sh_->CanQuickSet() || !Has(QST_ITEM_GRID_ROWS) || !Has(QST_ITEM_ROW_LAYOUT) ||
                 !Has(QST_ITEM_GRID_COLS) || !Has(QST_ITEM_COL_LAYOUT);
    for (pui::Control* c : Controls())
        if (c->Id() != kNoQuick && c->Id() != 4924) c->Show(!notUsable_);
    ShowItem(kNoQuick, notUsable_);
    sh_->ShowScopeNote(this);
    if (notUsable_) {
        pui::Control& note = Item(kNoQuick);
        // The note is moved over the list only while its text is shorter than 10 characters. Both
        // texts set below are longer, so later activations leave it in place.
        if (note.GetText().size() < 10) note.Move(Item(kList).GetRect());
        const bool all = Has(QST_ITEM_GRID_ROWS) && Has(QST_ITEM_ROW_LAYOUT) &&
                         Has(QST_ITEM_GRID_COLS) && Has(QST_ITEM_COL_LAYOUT);
        note.SetText(all ? "Grid has settings beyond what Quick supports"
                         : "Multiple tile selection not suitable for Quick setting");
        return true;
    }
    for (const COL_IDS& ids : kColIds)
        for (int id : {ids.entryLabel, ids.entry, ids.boxLabel})
            EnableItem(id, Has(kItemEntry));
    MakeRowList();
    // Column 1 is entry 1, Column 2 entry 2 when the grid has one.
    col1_ = 1;
    // colCount includes entry 0, so 2 means one column and 3 means two. Entries that hold no
    // column are reset here, so the page starts from defaults; col2_ of 0 stands for no second
    // column.
    if (work_->colCount < 2) FreshEntry(1);
    if (work_->colCount > 2) {
        col2_ = 2;
    } else {
        FreshEntry(2);
        col2_ = 0;
    }
    // No scale has number -1, so nothing matches until ShowColumns records the scales the columns
    // already have.
    last1_ = last2_ = -1;
    ShowColumns();
    return true;
}

// Resets one column entry to defaults. The texts it holds must be freed before the memset, which
// would otherwise lose the only pointers to them.
void CQGrid_Quick::FreshEntry(int index) {
    GRID_EDIT_COL* c = &work_->cols[index];
    if (c->heading || c->rptLabel || c->tail) Grid_FreeEditCol(c);
    std::memset(static_cast<void*>(c), 0, sizeof *c);
    Grid_InitEditCol(c, 0);
}

// Translates a column as the page shows it into its entry. The two can differ: after a swap,
// Column 1 may be entry 2. An index outside 1 to 2 gives null, which callers take as no such
// column.
GRID_EDIT_COL* CQGrid_Quick::ColumnEntry(int column) const {
    const int i = ColumnIndex(column);
    return work_ && i >= 1 && i <= 2 ? &work_->cols[i] : nullptr;
}

int CQGrid_Quick::ListRows() const {
    return list_.Grid() ? list_.Grid()->GetRowCount() : 0;
}

// rowCount includes entry 0, so a count of 4 gives 3 labelled rows plus one blank row to type in,
// 4 in all. The blank row is left out once the working grid has reached kGridEditMax entries.
void CQGrid_Quick::MakeRowList() {
    pui::GridCtl& g = *list_.Grid();
    updating_ = true;
    g.BeginUpdate();
    const int entries = work_->rowCount;
    const int rows = std::max(entries - 1, 0) + (entries < kGridEditMax ? 1 : 0);
    g.SetRowCount(rows);
    const int slot = sh_->CurLang();
    for (int r = 1; r <= rows; ++r) {
        const bool held = r < entries;
        g.SetValue(r, kColLabel, held ? LabelText(work_->rows[r].label, slot) : "");
        g.SetValue(r, kColIndex, held ? std::to_string(r) : "");
    }
    g.EndUpdate();
    static const uint16_t kPct[2] = {100, 0};
    list_.SetColWidthsPct(kPct, 2);
    g.HideCol(kColIndex, true);
    listMade_ = true;
    updating_ = false;
}

// Adds a blank row in front of the given position; ListRows() + 1 appends. Only the list changes.
// The working grid gets its entry in Store, and only if the row has a label by then.
void CQGrid_Quick::AddRow(int before, const char* refusal) {
    pui::GridCtl* g = list_.Grid();
    if (!g) return;
    if (ListRows() >= kListMax) {
        Warn(this, refusal);
        return;
    }
    updating_ = true;
    g->InsertRows(before, 1);
    g->SetValue(before, kColLabel, "");
    g->SetValue(before, kColIndex, "");
    updating_ = false;
    g->SetCurrentCell(before, kColLabel);
}

// Takes the row out of the list only; Store later frees the entry that no row names any more. The
// cursor stays at the same position or moves to the new last row: deleting row 5 of 5 selects row
// 4.
void CQGrid_Quick::DeleteRow() {
    pui::GridCtl* g = list_.Grid();
    int row = 0, col = 0;
    if (!g || !g->GetCurrentCell(row, col) || row < 1 || row > ListRows()) return;
    if (g->IsEditing()) g->EndEdit();
    updating_ = true;
    g->RemoveRows(row, 1);
    updating_ = false;
    if (ListRows() > 0) g->SetCurrentCell(std::min(row, ListRows()), kColLabel);
}

// Steps down one row, or appends a blank one from the last: Enter in row 3 of 3 adds row 4.
void CQGrid_Quick::EnterKey() {
    pui::GridCtl* g = list_.Grid();
    int row = 0, col = 0;
    if (!g || !g->GetCurrentCell(row, col)) return;
    if (row >= 1 && row < ListRows())
        g->SetCurrentCell(row + 1, kColLabel);
    else
        AddRow(ListRows() + 1, "Cannot add any more rows.");
}

// Shows the columns after an activation or a column button. The label fields are overwritten from
// the headings, so typed text must have been stored before this is called.
void CQGrid_Quick::ShowColumns() {
    filling_ = true;
    const int slot = sh_->CurLang();
    for (int column = 1; column <= 2; ++column) {
        GRID_EDIT_COL* e = ColumnEntry(column);
        if (!e) continue;
        // Recording the scale as the last one lets FillEntryCombos see it as unchanged, so the fit
        // is not told of a new scale. A column without the flag loses its number and starts at
        // "<pick one>".
        if (e->flags & kColScaleSet)
            (column == 1 ? last1_ : last2_) = e->scale;
        else
            e->scale = 0;
        SetItemText(kColIds[column - 1].label, LabelText(e->heading, slot));
    }
    const COL_IDS& two = kColIds[1];
    const bool second = col2_ != 0;
    for (int id : {two.scaleLabel, two.scale, two.ins, two.mod})
        ShowItem(id, second);
    // Only hiding is done here. For an existing second column, FillEntryCombos shows these fields
    // once it has a scale.
    if (!second)
        for (int id : {two.labelLabel, two.label, two.entryLabel, two.entry, two.boxLabel})
            ShowItem(id, false);
    EnableItem(kInsCol1, !second);
    EnableItem(kAddCol2, !second);
    EnableItem(kDelCol1, second);
    EnableItem(kSwap, second);
    EnableItem(kDelCol2, second);
    // filling_ is a plain flag, not a counter, so each fill function sets and clears it itself and
    // calls the next one only after clearing it.
    filling_ = false;
    FillScaleCombos();
}

void CQGrid_Quick::FillScaleCombos() {
    filling_ = true;
    for (const COL_IDS& ids : kColIds)
        Item(ids.scale).ResetContent();
    const SCALE_LIST* l = Scales();
    for (int column = 1; column <= 2; ++column) {
        GRID_EDIT_COL* e = ColumnEntry(column);
        if (!e) continue;
        pui::Control& c = Item(kColIds[column - 1].scale);
        // The item data is the scale number, with 0 for no choice. The "<pick one>" entry is added
        // only for a column without a scale.
        if (e->scale <= 0) c.SetCurSel(c.AddString("<pick one>", 0));
        for (int n = 1; l && n <= l->count; ++n) {
            const SCALE_RCD* s = Scale_GetRecord(l, n);
            char head[16];
            std::snprintf(head, sizeof head, "S%d: ", n);
            const int i = c.AddString(std::string(head) + (s && s->name ? s->name : ""), n);
            if (n == e->scale) c.SetCurSel(i);
        }
    }
    filling_ = false;
    FillEntryCombos(1);
    FillEntryCombos(2);
}

// Fits the column to its scale, then offers the entry and box-label styles that suit it. The fit
// has to come first because the lists select from e->ans and e->box.
void CQGrid_Quick::FillEntryCombos(int column) {
    const COL_IDS& ids = kColIds[column - 1];
    GRID_EDIT_COL* e = ColumnEntry(column);
    pui::Control& entry = Item(ids.entry);
    pui::Control& boxes = Item(ids.boxLabel);
    filling_ = true;
    entry.ResetContent();
    boxes.ResetContent();
    if (!e) {
        filling_ = false;
        return;
    }
    DOCUMENT* doc = WorkDoc();
    // The checks below may add to the error stack just by testing a style. The depth noted here
    // lets DropErrors take those entries back.
    const int depth = Depth();
    int& last = column == 1 ? last1_ : last2_;
    const SCALE_RCD* scale = e->scale > 0 ? qsheet::ScaleRcd(e->scale) : nullptr;
    if (!scale) {
        e->flags &= ~kColScaleSet;
    } else {
        // False only if the flag is set and the number equals the last one fitted. If last is 5
        // and the user picks 7, the fit gets 1; last then becomes 7, and the next fill passes 0.
        const bool changed = !((e->flags & kColScaleSet) && e->scale == last);
        if (doc && tile_) Grid_ColFitToScale(tile_, e, Scales(), doc, changed ? 1 : 0);
        e->flags |= kColScaleSet;
        last = e->scale;
    }
    if (scale) {
        const int kind = Scale_Kind(scale);
        const int* order = EntryOrder(kind);
        for (int i = 0; i < 17; ++i) {
            const int code = order[i];
            // Without a document or tile there is nothing to check against, so each layout in the
            // order is offered.
            if (doc && tile_ && !Grid_ColIsLayoutOk(tile_, code, &e->ans, scale, doc, 0)) continue;
            const int at = entry.AddString(kEntryNames[code], code);
            if (code == Layout(e->ans)) entry.SetCurSel(at);
        }
        // A layout without boxes leaves the second list empty, and the empty list is hidden
        // further down.
        if (HasBoxes(e->ans)) {
            const int layout = Layout(e->ans);
            for (int style = 1; style <= 7; ++style) {
                if (doc && tile_ && !Qst_IsEntryStyleOk(tile_, style, &e->ans, &e->box, scale, doc))
                    continue;
                const char* name = kBoxLabelNames[style];
                if (style == 1 && layout >= 4 && layout <= 6)
                    name = kind == SC_RATING ? "At Rating Ends" : "Spell Answer Out";
                const int at = boxes.AddString(name, style);
                if (style == LabelStyle(e->box)) boxes.SetCurSel(at);
            }
        }
    }
    scaleutil::DropErrors(depth);
    SetLabelsAbove(e);
    const SCALE_LIST* l = Scales();
    // Scales numbered up to l->fixed cannot be modified: with fixed at 10, S10 is locked and S11
    // is open unless it carries kScNoMod.
    const bool builtIn = !l || e->scale <= l->fixed;
    EnableItem(ids.mod, scale && !builtIn && !(scale->flags & qsheet::kScNoMod));
    for (int id : {ids.labelLabel, ids.label, ids.entryLabel, ids.entry})
        ShowItem(id, scale != nullptr);
    ShowItem(ids.boxLabel, boxes.GetCount() > 0);
    filling_ = false;
}

void CQGrid_Quick::ScaleChosen(int column) {
    GRID_EDIT_COL* e = ColumnEntry(column);
    if (!e) return;
    // Picking "<pick one>" gives 0. The refill then clears kColScaleSet and hides the label and
    // entry fields.
    e->scale = int16_t(Dlg_GetComboSelData(&Item(kColIds[column - 1].scale)));
    FillEntryCombos(column);
}

// Mode 1 makes a new scale and gives its number to the column; mode 2 edits the one in use. Either
// way both scale lists are rebuilt, since both columns list the same scales. A result of 0 or less
// from mode 1 leaves the column as it was.
void CQGrid_Quick::RunScaleEditor(int column, int mode) {
    GRID_EDIT_COL* e = ColumnEntry(column);
    if (!e) return;
    if (mode == 1) {
        const int n = Scale_RunEditDlg(this, 1, 0, nullptr, WorkDoc());
        if (n <= 0) return;
        e->scale = int16_t(n);
        FillScaleCombos();
        return;
    }
    if (e->scale <= 0) return;
    if (Scale_RunEditDlg(this, 2, e->scale, nullptr, WorkDoc())) FillScaleCombos();
}

void CQGrid_Quick::EntryStyleChosen(int column) {
    GRID_EDIT_COL* e = ColumnEntry(column);
    if (!e) return;
    const int code = int(Dlg_GetComboSelData(&Item(kColIds[column - 1].entry)));
    if (code < 1 || code == Layout(e->ans)) return;
    // The layout code sits in the lowest bits, so it is put in without a shift after the old one
    // is masked out.
    e->ans.flags = uint16_t((e->ans.flags & ~ANS_F_LAYOUT) | unsigned(code));
    DOCUMENT* doc = WorkDoc();
    const int depth = Depth();
    const SCALE_RCD* scale = qsheet::ScaleRcd(e->scale);
    // A label style that suited the old layout may not suit the new one. If so, the column gets a
    // default style before the lists are filled again for the new layout.
    if (doc && tile_ && HasBoxes(e->ans) &&
        !Qst_IsEntryStyleOk(tile_, LabelStyle(e->box), &e->ans, &e->box, scale, doc))
        Grid_ColDefaultLabelStyle(tile_, &e->ans, &e->box, doc);
    scaleutil::DropErrors(depth);
    FillEntryCombos(column);
}

void CQGrid_Quick::LabelStyleChosen(int column) {
    GRID_EDIT_COL* e = ColumnEntry(column);
    if (!e) return;
    const int style = int(Dlg_GetComboSelData(&Item(kColIds[column - 1].boxLabel)));
    if (style < 1 || style > 7) return;
    // The style sits from bit 12 upwards: style 3 is stored as 0x3000. SetLabelsAbove must follow,
    // because styles 2 to 6 set the bit for labels above and 1 and 7 clear it.
    e->box.flags = (e->box.flags & ~BOX_F_LABEL_STYLE) | (uint32_t(style) << 12);
    SetLabelsAbove(e);
}

void CQGrid_Quick::ColumnButton(int which) {
    // Stores typed labels and scale flags first, since ShowColumns at the end fills the fields
    // from the entries.
    StoreColumns();
    const int other = col1_ == 1 ? 2 : 1;
    // Hands a column's texts to another entry. The target's texts are freed, the struct is copied
    // byte by byte, and the source is zeroed so that only one entry owns them. The two indexes
    // must differ.
    auto move = [this](int from, int to) {
        GRID_EDIT_COL* src = &work_->cols[from];
        GRID_EDIT_COL* dst = &work_->cols[to];
        if (dst->heading || dst->rptLabel || dst->tail) Grid_FreeEditCol(dst);
        std::memcpy(static_cast<void*>(dst), static_cast<const void*>(src), sizeof *dst);
        std::memset(static_cast<void*>(src), 0, sizeof *src);
    };
    switch (which) {
    // Column 1's contents move to the free entry and become Column 2, while a fresh entry takes
    // their place.
    case kInsCol1:
        move(col1_, other);
        FreshEntry(col1_);
        col2_ = other;
        break;
    case kDelCol1:
        if (!col2_) break;
        // Column 2 takes over the entry of Column 1. After a swap this can be entry 2, which Store
        // later brings back to entry 1.
        move(col2_, col1_);
        FreshEntry(col2_);
        col2_ = 0;
        break;
    case kAddCol2:
        FreshEntry(other);
        col2_ = other;
        break;
    case kDelCol2:
        // Only the reference is dropped. The entry's texts are freed later, by Store or by
        // FreshEntry when a second column is added again.
        col2_ = 0;
        break;
    case kSwap:
        // Only the two indexes trade places; the entries themselves are exchanged in Store.
        if (col2_) std::swap(col1_, col2_);
        break;
    }
    ShowColumns();
}

void CQGrid_Quick::StoreColumns() {
    if (!work_) return;
    // Starts at 1 for entry 0 and grows by one per existing column, so it ends at 2 for one column
    // and 3 for two.
    work_->colCount = 1;
    const int slot = sh_->CurLang();
    for (int column = 1; column <= 2; ++column) {
        GRID_EDIT_COL* e = ColumnEntry(column);
        if (!e) continue;
        if (e->scale > 0) e->flags |= kColScaleSet;
        std::string text = Trim(GetItemText(kColIds[column - 1].label));
        if (text.size() > size_t(kLabelMax)) text.resize(kLabelMax);
        // PutLabel leaves an unchanged label alone, so its formatting and report label survive a
        // store.
        PutLabel(e->heading, e->rptLabel, slot, text);
        e->ans.flags = uint16_t((e->ans.flags & ~ANS_F_LINES) | (1u << 8));
        SetLabelsAbove(e);
        ++work_->colCount;
    }
}

// Brings list and columns into the working grid. With finishing false, missing labels and scales
// are let through, but the check for answered rows and the room check still apply. False means a
// warning was shown.
bool CQGrid_Quick::Store(bool finishing) {
    if (notUsable_ || !work_) return true;
    pui::GridCtl* g = list_.Grid();
    // The rows: each list row's label and the entry its index names (0 for
    // a new row). A list that a store already put away is the working grid.
    struct ROW {
        std::string label;
        int index;
    };
    std::vector<ROW> rows;
    const int slot = sh_->CurLang();
    if (listMade_ && g) {
        // Ends an open edit first, so that the text being typed is read with the rest.
        if (g->IsEditing()) g->EndEdit();
        for (int r = 1; r <= g->GetRowCount(); ++r) {
            std::string label = Trim(g->GetValue(r, kColLabel));
            if (label.size() > size_t(kLabelMax)) label.resize(kLabelMax);
            const int index = std::atoi(g->GetValue(r, kColIndex).c_str());
            // An index outside 1 to rowCount - 1 is treated as 0, a new row; a blank cell also
            // reads as 0.
            rows.push_back({label, index >= 1 && index < work_->rowCount ? index : 0});
        }
    } else {
        for (int i = 1; i < work_->rowCount; ++i)
            rows.push_back({LabelText(work_->rows[i].label, slot), i});
    }
    // Runs before the working grid is touched, so a refusal here leaves its rows unchanged. A row
    // deleted from the list is not among these rows and therefore passes.
    for (size_t r = 0; r < rows.size(); ++r)
        if (rows[r].label.empty() && rows[r].index &&
            (work_->rows[rows[r].index].flags & GRID_WORK_ANSWERED)) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "Question with data in row %d has lost its label. Either add a label or "
                          "delete the row including its data.",
                          int(r) + 1);
            Warn(this, text);
            return false;
        }
    const bool anyLabel =
        std::any_of(rows.begin(), rows.end(), [](const ROW& r) { return !r.label.empty(); });
    if (finishing && !anyLabel) {
        Warn(this, "Need at least one question row label filled in.");
        return false;
    }

    // The rows again in list order: kept entries with their questions, new
    // entries for rows without an index; entries no row keeps are freed.
    std::vector<GRID_EDIT_ROW> old(work_->rows, work_->rows + kGridEditMax);
    const int oldCount = work_->rowCount;
    // The copies in old now own the texts, so the array can be cleared without freeing. Each entry
    // must then either move back or be freed below.
    std::memset(static_cast<void*>(work_->rows), 0, sizeof work_->rows);
    work_->rows[0] = old[0];
    old[0] = GRID_EDIT_ROW{};
    work_->rowCount = 1;
    for (ROW& r : rows) {
        // A row without a label gets no entry. If it had one, that entry stays in old and is freed
        // with the other leftovers.
        if (r.label.empty()) {
            r.index = 0;
            continue;
        }
        GRID_EDIT_ROW* e = &work_->rows[work_->rowCount];
        // Taking an entry empties its place in old, so a second row with the same index finds no
        // label there and gets a new entry instead of sharing the texts.
        if (r.index && old[size_t(r.index)].label) {
            *e = old[size_t(r.index)];
            old[size_t(r.index)] = GRID_EDIT_ROW{};
        } else {
            Grid_InitEditRow(e, 0);
        }
        PutLabel(e->label, e->rptLabel, slot, r.label);
        // The row now names its new position. Rows A (1), blank (2), C (3) and a new D become
        // entries 1, 2 and 3 for A, C and D, and their index cells read 1, blank, 2 and 3.
        r.index = work_->rowCount++;
    }
    for (int i = 1; i < oldCount && i < kGridEditMax; ++i)
        if (old[size_t(i)].label || old[size_t(i)].rptLabel) Grid_FreeEditRow(&old[size_t(i)]);
    // The index cells follow the rebuilt rows, so that a store that stops
    // below and the next one read the same entries.
    if (listMade_ && g) {
        updating_ = true;
        for (int r = 1; r <= g->GetRowCount() && r <= int(rows.size()); ++r)
            g->SetValue(r, kColIndex,
                        rows[size_t(r - 1)].index ? std::to_string(rows[size_t(r - 1)].index) : "");
        updating_ = false;
    }

    // Must come before the scale checks, because it sets kColScaleSet for columns with a scale
    // number and counts the columns.
    StoreColumns();
    GRID_EDIT_COL* one = ColumnEntry(1);
    GRID_EDIT_COL* two = ColumnEntry(2);
    if (finishing && (work_->colCount < 2 || !one || !(one->flags & kColScaleSet))) {
        Warn(this, "Column one must have a scale set for a valid grid.");
        return false;
    }
    if (finishing && two && !(two->flags & kColScaleSet)) {
        Warn(this, "Column two must have a scale set or delete the column.");
        return false;
    }
    // Column 1 into entry 1, Column 2 (if any) into entry 2.
    if (!col2_) {
        // With Column 1 left alone in entry 2, entry 1 is freed and takes over the struct. Entry 2
        // is then zeroed, or the cleanup of the spare entry would free texts that entry 1 now
        // owns.
        if (col1_ == 2) {
            Grid_FreeEditCol(&work_->cols[1]);
            work_->cols[1] = work_->cols[2];
            std::memset(static_cast<void*>(&work_->cols[2]), 0, sizeof work_->cols[2]);
            col1_ = 1;
        }
        GRID_EDIT_COL* spare = &work_->cols[2];
        if (spare->heading || spare->rptLabel || spare->tail) Grid_FreeEditCol(spare);
        std::memset(static_cast<void*>(spare), 0, sizeof *spare);
    } else if (col1_ == 2) {
        // Exchanging whole structs keeps one owner for each text. The indexes must be reset with
        // it, or Column 1 would point at the other column's data.
        std::swap(work_->cols[1], work_->cols[2]);
        col1_ = 1;
        col2_ = 2;
    }
    std::string message;
    // Asked last, when rows and columns are in their final places. An empty message means there is
    // room; otherwise the rebuilt grid stays, and the renumbered index cells let the next store
    // start from it.
    sh_->CheckQstRoom(&message);
    if (!message.empty()) {
        Warn(this, message);
        return false;
    }
    // The list already reads as the working grid (its index cells were
    // renumbered above); the next activation builds it again.
    GotoItem(kColIds[0].scale);
    return true;
}

// Going back does not ask for a finished grid, so row labels and scales may still be missing.
int CQGrid_Quick::OnWizardBack() {
    Store(false);
    return 0;
}
