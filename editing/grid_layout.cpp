// The grid sheet's Layout, Report Labels and Others pages.
#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "appstate/intl.h"
#include "editing/grid_sheet.h"
#include "editing/grid_sheet_util.h"
#include "editing/qst_sheet_ids.h"
#include "project/doc.h"
#include "project/docaccess.h"
#include "project/websettings.h"
#include "questionnaire/grid_editwork.h"
#include "questionnaire/grid_tile.h"
#include "resources/gdix_icons.h"
#include "tiles/tile_access.h"

#include <algorithm>
#include <cstdio>

using namespace gridsheet;
using scaleutil::Trim;

namespace {

enum : int {
    // Layout
    kQstLevel0 = 4025, // "None", "1st", "2nd", "3rd": 4025-4028
    kHdgLevel0 = 4029, // 4029-4032
    kWidthGrid = 3451,
    kLabelLeft = 2863,
    kLabelCenter = 2864,
    kHdgLeft = 2350,
    kHdgCenter = 2865,
    kHtml = 3783,
    kDimGroup = 5024,
    kTileWidth = 3076,
    kDown = 3199,
    kBorderWLabel = 3785,
    kBorderW = 2879,
    kBorderHLabel = 3784,
    kBorderH = 2880,
    kHdgHeightLabel = 3207,
    kHdgHeight = 3208,
    kQstIndent = 3209,
    kHdgIndent = 3210,
    kDotGroup = 4606,
    kDotDoc = 4601,
    kDotOn = 4602,
    kDotOff = 4603,
    kDivider = 4789,
    // Report Labels
    kRowGrid = 3449,
    // The same number as kWidthGrid above; the two controls are on different pages, so they do not
    // clash.
    kColGrid = 3451,
    kLabelNote = 3452,
    // Others
    kOtherCpy = 2866,
    kOtherIns = 3096,
    kOtherMod = 3098,
};

constexpr int kAuto = qsheet::kAuto;
constexpr int kInch = 1440;
constexpr int kIndentMax = 5760; // 4 inches, 384 pixels
constexpr int kTileWidthMin = 120;

const char* const kDividers[5] = {"None", "Black", "Red", "Green", "Blue"};

// The title of an entry in the two pages' grids.
std::string RowTitle(const GRID_EDIT_ROW& r, int slot) {
    const int kind = int(r.flags & GRID_WORK_KIND);
    if (kind == GRID_WORK_BLANK) return "Col Lbls";
    return (kind == GRID_WORK_HEADING ? "Hdg: " : "Qu: ") +
           LabelLine(r.label, slot, kShownLabelMax);
}
std::string ColTitle(const GRID_EDIT_COL& c, int slot) {
    const int kind = int(c.flags & GRID_WORK_KIND);
    if (kind == GRID_WORK_BLANK) return "Row Lbls";
    return (kind == GRID_WORK_HEADING ? "Hdg: " : "Sc: ") +
           LabelLine(c.heading, slot, kShownLabelMax);
}

void ReadOnlyCell(pui::GridCtl& g, int row, int col) {
    g.SetCellKind(row, col, pui::GridCtl::CellKind::ReadOnly);
    g.SetCellColours(row, col, pui::Colour{}, scaleutil::FaceColour());
}

// The report label a row or column shows: its own in the slot, else its
// label on one plain line.
std::string RptShown(const LANG_TEXT_SET* rpt, const LANG_TEXT_SET* label, int slot) {
    const std::string own = LabelText(rpt, slot);
    return !own.empty() ? own : RptLine(LabelText(label, slot));
}

// One row per entry: its title, and the report label of a question row
// (scale column) to edit.
const LANG_TEXT_SET* LabelOf(const GRID_EDIT_ROW& r) {
    return r.label;
}
const LANG_TEXT_SET* LabelOf(const GRID_EDIT_COL& c) {
    return c.heading;
}

// Used for rows and columns alike. Entries count from 0 and grid cells from 1, so entry i is line
// i + 1. Cell kinds and colours are set again at each filling, because a line may have belonged to
// a heading, and so been read-only, the last time.
template <class ENTRY>
void FillLabelGrid(pui::GridCtl& g, const ENTRY* e, int count, int slot,
                   std::string (*title)(const ENTRY&, int)) {
    count = std::clamp(count, 0, kGridEditMax);
    g.SetRowCount(count);
    for (int i = 0; i < count; ++i) {
        g.SetValue(i + 1, 1, title(e[i], slot));
        ReadOnlyCell(g, i + 1, 1);
        if ((e[i].flags & GRID_WORK_KIND) == GRID_WORK_ITEM) {
            g.SetCellKind(i + 1, 2, pui::GridCtl::CellKind::Edit);
            g.ClearCellColours(i + 1, 2);
            g.SetValue(i + 1, 2, RptShown(e[i].rptLabel, LabelOf(e[i]), slot));
        } else {
            g.SetValue(i + 1, 2, "");
            ReadOnlyCell(g, i + 1, 2);
        }
    }
}

// Every question row (scale column) takes its cell as its report label, on
// one plain line.
template <class ENTRY> void StoreLabelGrid(pui::GridCtl& g, ENTRY* e, int count, int slot) {
    // An open cell edit is ended first so that its text is in the grid when the cells are read.
    if (g.IsEditing()) g.EndEdit();
    for (int i = 0; i < count && i < g.GetRowCount(); ++i) {
        if ((e[i].flags & GRID_WORK_KIND) != GRID_WORK_ITEM) continue;
        std::string text = g.GetValue(i + 1, 2);
        if (text.size() > size_t(kLabelMax)) text.resize(kLabelMax);
        // A cell that showed the fallback from RptShown is stored like a typed one. From then on
        // it is the entry's own report label and no longer follows changes of the label it came
        // from.
        Lang_SetText(e[i].rptLabel, slot, RptLine(scaleutil::OneLine(text)).c_str());
    }
}

} // namespace

// ==== Layout ====

CQGrid_Layout::CQGrid_Layout() : CQGrid_Page(1150, 349) {}

bool CQGrid_Layout::OnInitDialog() {
    pui::Control& c = Item(kDivider);
    c.ResetContent();
    for (int i = 0; i < 5; ++i)
        c.AddString(kDividers[i], i);
    widthsMade_ = false;
    return true;
}

bool CQGrid_Layout::Web() const {
    return (sh_->Flags() & CQGrid::kWeb) != 0;
}

// The widest value a width may have, in twips. For the web it is the page less the space at both
// sides, at 15 twips a pixel: 800 pixels with 10 at each side give 780 * 15 = 11700. Without a
// document or web settings the limit is 0, and Store then accepts no positive tile or column
// width.
int CQGrid_Layout::Limit() const {
    const DOCUMENT* d = WorkDoc();
    if (!d) return 0;
    if (Web()) {
        const WEB_SETTINGS* w = d->qstnr ? d->qstnr->web : nullptr;
        return w ? (w->width - 2 * w->sideSpace) * 15 : 0;
    }
    return d->paperWidth;
}

// FmtWidth and ParseWidth are a pair and must switch on Web() alike, so that text shown by one is
// read in the same unit by the other.
std::string CQGrid_Layout::FmtWidth(int twips) const {
    char text[40] = "";
    if (Web())
        Doc_FmtWidthText(WorkDoc(), text, twips);
    else
        Intl_FmtTwips(Intl_Current(), text, twips);
    return text;
}

// Sets kAuto before parsing and returns whether the text was understood. Range checks are left to
// the caller, since the fields have different limits.
bool CQGrid_Layout::ParseWidth(const std::string& text, int* twips) const {
    *twips = kAuto;
    const std::string t = Trim(text);
    if (Web()) return Doc_ParseWidthText(WorkDoc(), t.c_str(), twips, 1) == 0;
    return Intl_ParseTwips(Intl_Current(), t.c_str(), twips, 1) == 0;
}

// Fills the page from the tile, its grid and the working copy. Has() says for an item whether it
// may be edited; several values also need the tile's grid, so g is tested beside it before
// anything is read through it.
bool CQGrid_Layout::OnSetActive() {
    Entered(true);
    filling_ = true;
    TILE_GRID* g = tile_ ? tile_->grid : nullptr;
    const bool web = Web();
    // Autonumbering levels: the stored value is the level plus 1.
    const bool levels = Has(GRID_ITEM_NUM_LEVELS) && g;
    const int qst = g ? int((g->gridWord >> 6) & 7) : 0;
    const int hdg = g ? int((g->gridWord >> 3) & 7) : 0;
    // Stored levels are one higher than the radio's position, and 0 or more than 4 counts as
    // nothing usable. A stored 3 checks the radio at position 2, "2nd"; with nothing usable,
    // questions show "1st" and headings "None".
    const int qstShown = qst == 0 || qst > 4 ? 1 : qst - 1;
    const int hdgShown = hdg == 0 || hdg > 4 ? 0 : hdg - 1;
    for (int i = 0; i < 4; ++i) {
        CheckItem(kQstLevel0 + i, levels && i == qstShown ? 1 : 0);
        CheckItem(kHdgLevel0 + i, levels && i == hdgShown ? 1 : 0);
        EnableItem(kQstLevel0 + i, levels);
        EnableItem(kHdgLevel0 + i, levels);
    }
    // Column widths.
    const bool widths = Has(GRID_ITEM_COL_WIDTHS) && work_;
    EnableItem(kWidthGrid, widths);
    pui::GridCtl& wg = Grid(kWidthGrid);
    if (widths) {
        // The grid is attached and given its columns once, and later showings just refill it.
        // widthsMade_ also tells Store that the cells can be read.
        if (!widthsMade_) {
            widths_.AttachToDlg(kWidthGrid, this, 0, 0, 0);
            wg.SetColCount(2);
            widths_.SetColumn(1, "Grid Column", 0, -1);
            widths_.SetColumn(2, "Width", 0, GRID_KIND_EDIT);
        }
        widthsMade_ = true;
        wg.SetRowCount(work_->colCount);
        for (int i = 0; i < work_->colCount && i < kGridEditMax; ++i) {
            const GRID_EDIT_COL& c = work_->cols[i];
            wg.SetValue(i + 1, 1, ColTitle(c, sh_->CurLang()));
            // Headings have no width of their own, so the cell is blank and read-only. Other cells
            // are made editable again, as their line may have been a heading before.
            if ((c.flags & GRID_WORK_KIND) == GRID_WORK_HEADING) {
                wg.SetValue(i + 1, 2, "");
                ReadOnlyCell(wg, i + 1, 2);
            } else {
                wg.SetCellKind(i + 1, 2, pui::GridCtl::CellKind::Edit);
                wg.ClearCellColours(i + 1, 2);
                wg.SetValue(i + 1, 2, FmtWidth(c.number));
            }
        }
        static const uint16_t kPct[2] = {83, 17};
        widths_.SetColWidthsPct(kPct, 2);
    } else {
        wg.SetRowCount(0);
        widthsMade_ = false;
    }
    // Justification.
    const bool justify = Has(GRID_ITEM_JUSTIFY) && g;
    // -1 matches neither radio, so both stay unchecked when justification is not available.
    const int labelAlign = justify ? Grid_TileColLabelAlign(tile_) : -1;
    const int hdgAlign = justify ? Grid_TileColHeadingAlign(tile_) : -1;
    CheckItem(kLabelLeft, labelAlign == 0 ? 1 : 0);
    CheckItem(kLabelCenter, labelAlign == 1 ? 1 : 0);
    CheckItem(kHdgLeft, hdgAlign == 0 ? 1 : 0);
    CheckItem(kHdgCenter, hdgAlign == 1 ? 1 : 0);
    for (int id : {kLabelLeft, kLabelCenter, kHdgLeft, kHdgCenter})
        EnableItem(id, justify);
    // Dimensions.
    if (web) {
        const DOCUMENT* d = WorkDoc();
        const WEB_SETTINGS* w = d && d->qstnr ? d->qstnr->web : nullptr;
        char text[64];
        std::snprintf(text, sizeof text, "HTML %d pixels available",
                      w ? w->width - 2 * w->sideSpace : 0);
        SetItemText(kHtml, text);
        SetItemText(kDimGroup, "Dimensions (pixels)");
    } else {
        SetItemText(kHtml, "");
    }
    auto show = [this](int id, bool on, const std::string& text) {
        SetItemText(id, on ? text : "");
        EnableItem(id, on);
    };
    show(kTileWidth, Has(qsheet::kItemWidth), tile_ ? FmtWidth(Tile_GetWidth(tile_)) : "");
    show(kDown, Has(qsheet::kItemDown), tile_ ? FmtWidth(Tile_GetDownFromTop(tile_)) : "");
    auto twips = [](int v) {
        char text[40] = "";
        Intl_FmtTwips(Intl_Current(), text, v);
        return std::string(text);
    };
    // Borders, the row heading height and dot fill are hidden for a web questionnaire; where their
    // items are offered, Store resets the borders and the heading height to auto there.
    for (int id : {kBorderWLabel, kBorderW, kBorderHLabel, kBorderH})
        ShowItem(id, !web);
    if (!web) {
        const bool borders = Has(GRID_ITEM_BORDERS) && g;
        show(kBorderW, borders, g ? twips(Grid_TileBorderWidth(tile_)) : "");
        show(kBorderH, borders, g ? twips(Grid_TileBorderHeight(tile_)) : "");
    }
    ShowItem(kHdgHeightLabel, !web);
    ShowItem(kHdgHeight, !web);
    if (!web) show(kHdgHeight, Has(GRID_ITEM_HEADING_HEIGHT), twips(g ? g->size134 : kAuto));
    const bool indents = Has(GRID_ITEM_INDENTS) && g;
    show(kQstIndent, indents, g ? FmtWidth(g->qRowIndent) : "");
    show(kHdgIndent, indents, g ? FmtWidth(g->headRowIndent) : "");
    // Dot fill: the question rows' setting (per document, on, off).
    for (int id : {kDotGroup, kDotDoc, kDotOn, kDotOff})
        ShowItem(id, !web);
    if (!web) {
        const bool dots = Has(qsheet::kItemDotFill);
        // The setting is a two-bit code in bits 5 and 6 of the question head's flags2: 2 is on, 3
        // is off, and other values follow the document. Without a head the code is 1.
        const int code = tile_ && tile_->qhead && g ? int((tile_->qhead->flags2 >> 5) & 3) : 1;
        CheckItem(kDotDoc, code != 2 && code != 3 ? 1 : 0);
        CheckItem(kDotOn, code == 2 ? 1 : 0);
        CheckItem(kDotOff, code == 3 ? 1 : 0);
        for (int id : {kDotDoc, kDotOn, kDotOff})
            EnableItem(id, dots);
    }
    const bool divider = Has(GRID_ITEM_DIVIDER) && g;
    // The list position is the divider code itself, so kDividers must stay in code order; clamping
    // keeps an unknown code from selecting outside the five entries.
    Item(kDivider).SetCurSel(divider ? std::clamp(Grid_TileDividerCode(tile_), 0, 4) : 0);
    EnableItem(kDivider, divider);
    filling_ = false;
    return true;
}

// Every value is stored, whether the column widths were shown or not; only
// the widths need their grid.
bool CQGrid_Layout::Store(bool) {
    // Checks and writes item by item, returning false with a warning at the first value that does
    // not fit. Values pass straight to the tile, its grid and the working copy. Without a grid or
    // working copy there is nothing to store and the page counts as good.
    TILE_GRID* g = tile_ ? tile_->grid : nullptr;
    if (!g || !work_) return true;
    const bool web = Web();
    const int limit = Limit();
    auto refuse = [this](const std::string& text, int id) {
        Warn(this, text);
        // The width cells pass 0, since a grid cell has no control id of its own to go to.
        if (id) GotoItem(id);
        return false;
    };
    if (Has(GRID_ITEM_NUM_LEVELS)) {
        const int q = GetCheckedRadio(kQstLevel0, kQstLevel0 + 3);
        const int h = GetCheckedRadio(kHdgLevel0, kHdgLevel0 + 3);
        const int qLevel = q > kQstLevel0 ? q - kQstLevel0 : 0;
        const int hLevel = h > kHdgLevel0 ? h - kHdgLevel0 : 0;
        // Both levels share gridWord: headings in bits 3 to 5, questions in bits 6 to 8, each one
        // higher than the level. Question level 2 with heading level 0 gives 3 << 6 | 1 << 3 =
        // 0xC8. The mask 0x1F8 clears both fields and keeps the rest; the working copy gets the
        // plain level 2.
        g->gridWord = uint16_t((g->gridWord & ~0x1F8u) | (unsigned(hLevel + 1) << 3) |
                               (unsigned(qLevel + 1) << 6));
        work_->numLevel = int16_t(qLevel);
    }
    // Unless OnSetActive has filled the grid there are no cells to read, so the widths in the
    // working copy stay.
    if (Has(GRID_ITEM_COL_WIDTHS) && widthsMade_) {
        pui::GridCtl& wg = Grid(kWidthGrid);
        if (wg.IsEditing()) wg.EndEdit();
        for (int i = 0; i < work_->colCount && i < kGridEditMax && i < wg.GetRowCount(); ++i) {
            GRID_EDIT_COL& c = work_->cols[i];
            if ((c.flags & GRID_WORK_KIND) == GRID_WORK_HEADING) {
                c.number = int16_t(kAuto);
                continue;
            }
            std::string text = wg.GetValue(i + 1, 2);
            if (text.size() > size_t(kShownLabelMax)) text.resize(kShownLabelMax);
            int w = kAuto;
            if (!ParseWidth(text, &w) || (w != kAuto && (w < 1 || w > limit))) {
                char msg[160];
                std::snprintf(msg, sizeof msg,
                              "Width for column %d was not either auto, blank or a number between "
                              "1 and the page width.",
                              i + 1);
                return refuse(msg, 0);
            }
            c.number = int16_t(w);
        }
    }
    if (Has(GRID_ITEM_JUSTIFY)) {
        // 0 is left and 1 is centred. Just the left radio is read, so with neither checked the
        // text is centred.
        Grid_TileSetColLabelAlign(tile_, IsItemChecked(kLabelLeft) == 1 ? 0 : 1);
        Grid_TileSetColHeadingAlign(tile_, IsItemChecked(kHdgLeft) == 1 ? 0 : 1);
    }
    // One variable serves the fields below; each parse sets it to kAuto before reading, so no
    // value is carried over from the field before.
    int w = kAuto;
    if (Has(qsheet::kItemWidth)) {
        if (!ParseWidth(GetItemText(kTileWidth), &w) ||
            (w != kAuto && (w < kTileWidthMin || w > limit)))
            return refuse("The tile width was not either auto, blank or a number between 0 and "
                          "the page width.",
                          kTileWidth);
        Tile_SetWidth(tile_, w);
    }
    if (Has(qsheet::kItemDown)) {
        if (!ParseWidth(GetItemText(kDown), &w) || (w != kAuto && (w < 0 || w > limit)))
            return refuse("The top space was not either auto, blank or a number between 0 and the "
                          "page width.",
                          kDown);
        Tile_SetDownFromTop(tile_, w);
    }
    // Like ParseWidth, but in the printed unit whatever the document, and with the range built in.
    // Auto is accepted outside the range.
    auto twips = [this](int id, int low, int high, int* out) {
        *out = kAuto;
        const std::string t = Trim(GetItemText(id));
        return Intl_ParseTwips(Intl_Current(), t.c_str(), out, 1) == 0 &&
               (*out == kAuto || (*out >= low && *out <= high));
    };
    if (Has(GRID_ITEM_BORDERS)) {
        if (web) {
            Grid_TileSetBorderWidth(tile_, kAuto);
            Grid_TileSetBorderHeight(tile_, kAuto);
        } else {
            const char* msg =
                "The border width was not either auto, blank or a positive number up to 1 inch";
            if (!twips(kBorderW, 0, kInch, &w)) return refuse(msg, kBorderW);
            Grid_TileSetBorderWidth(tile_, w);
            if (!twips(kBorderH, 0, kInch, &w)) return refuse(msg, kBorderH);
            Grid_TileSetBorderHeight(tile_, w);
        }
    }
    if (Has(GRID_ITEM_HEADING_HEIGHT)) {
        if (web) {
            Grid_TileSetHeadingRowHeight(tile_, kAuto);
        } else {
            if (!twips(kHdgHeight, 1, kInch, &w))
                return refuse("The row heading height was not either auto, blank or a positive "
                              "number up to 1 inch",
                              kHdgHeight);
            Grid_TileSetHeadingRowHeight(tile_, w);
        }
    }
    if (Has(GRID_ITEM_INDENTS)) {
        const char* end = web ? "384 pixels" : "4 inches";
        // Indents have a fixed limit, not the page width: 5760 twips is 4 inches, or 384 pixels at
        // 15 twips each, which is what the message names.
        if (!ParseWidth(GetItemText(kQstIndent), &w) || (w != kAuto && (w < 0 || w > kIndentMax)))
            return refuse(std::string("The question row indent was not either auto/blank, zero or "
                                      "a number between 0 and ") +
                              end,
                          kQstIndent);
        Grid_TileSetQstRowIndent(tile_, w);
        if (!ParseWidth(GetItemText(kHdgIndent), &w) || (w != kAuto && (w < 0 || w > kIndentMax)))
            return refuse(std::string("The heading row indent was not either auto/blank, zero or "
                                      "a number between 0 and ") +
                              end,
                          kHdgIndent);
        Grid_TileSetHeadingRowIndent(tile_, w);
    }
    // 1 follows the document, which is also the value when dot fill is not offered. The code goes
    // to bits 5 and 6, so on is stored as 0x40 and off as 0x60.
    const int dots = !Has(qsheet::kItemDotFill)    ? 1
                     : IsItemChecked(kDotOn) == 1  ? 2
                     : IsItemChecked(kDotOff) == 1 ? 3
                                                   : 1;
    if (tile_->qhead)
        tile_->qhead->flags2 =
            uint16_t((tile_->qhead->flags2 & ~(3u << 5)) | (unsigned(dots) << 5));
    // Unlike the items skipped above, the divider is written even when it is not offered, as 0. It
    // takes bits 10 to 12 of gridWord, so code 3 becomes 0x0C00; a negative position, meaning no
    // selection, is clamped to 0.
    const int line = Has(GRID_ITEM_DIVIDER) ? std::clamp(Item(kDivider).GetCurSel(), 0, 4) : 0;
    g->gridWord = uint16_t((g->gridWord & ~(7u << 10)) | (unsigned(line) << 10));
    EnableItem(kTileWidth, true);
    GotoItem(kTileWidth);
    return true;
}

// ==== Report Labels ====

CQGrid_Labels::CQGrid_Labels() : CQGrid_Page(1149, 350) {}

// Builds the two grids without contents. They are filled in OnSetActive, because the labels depend
// on the working copy and the language at that moment.
bool CQGrid_Labels::OnInitDialog() {
    rows_.AttachToDlg(kRowGrid, this, 0, 0, 0);
    Grid(kRowGrid).SetColCount(2);
    rows_.SetColumn(1, "Grid Row", 0, -1);
    rows_.SetColumn(2, "Report Label Prefix", 0, GRID_KIND_EDIT);
    cols_.AttachToDlg(kColGrid, this, 0, 0, 0);
    Grid(kColGrid).SetColCount(2);
    cols_.SetColumn(1, "Grid Column", 0, -1);
    cols_.SetColumn(2, "Report Label Suffix", 0, GRID_KIND_EDIT);
    shown_ = false;
    return true;
}

bool CQGrid_Labels::OnSetActive() {
    Entered(false);
    if (!work_) return true;
    const int slot = sh_->CurLang();
    FillLabelGrid(Grid(kRowGrid), work_->rows, work_->rowCount, slot, RowTitle);
    FillLabelGrid(Grid(kColGrid), work_->cols, work_->colCount, slot, ColTitle);
    static const uint16_t kPct[2] = {25, 75};
    rows_.SetColWidthsPct(kPct, 2);
    cols_.SetColWidthsPct(kPct, 2);
    SetItemText(kLabelNote,
                "Note: these labels will apply to each grid question unless it's Report "
                "Label has been overridden by hand.");
    // From here on the grids hold the labels of the working copy, which is what Store relies on.
    shown_ = true;
    return true;
}

bool CQGrid_Labels::Store(bool) {
    if (!work_ || !shown_) return true;
    // The language must be the one the grids were filled with, or labels would land in another
    // language's slot.
    const int slot = sh_->CurLang();
    StoreLabelGrid(Grid(kRowGrid), work_->rows, work_->rowCount, slot);
    StoreLabelGrid(Grid(kColGrid), work_->cols, work_->colCount, slot);
    return true;
}

// ==== Others ====

CQGrid_Others::CQGrid_Others() : CQGrid_Page(1151, 0) {}

// The page is offered when the sheet has other rows. sh_ is tested first, so the question can be
// asked while the page has no sheet; the answer is then no.
bool CQGrid_Others::Offered() const {
    return sh_ && sh_->OtherRows() != 0;
}

bool CQGrid_Others::OnInitDialog() {
    Item(kOtherCpy).SetImage(GDIx_iconCamera());
    Item(kOtherIns).SetImage(GDIx_iconInsH());
    Item(kOtherMod).SetImage(GDIx_iconModH());
    return true;
}

bool CQGrid_Others::OnSetActive() {
    Entered(true);
    return true;
}
