// The grid sheet's Answer Entries page.
#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "app/dlg_pickers.h"
#include "app/docwnd.h"
#include "appstate/objkind.h"
#include "editing/grid_sheet.h"
#include "editing/grid_sheet_util.h"
#include "editing/qst_sheet_ids.h"
#include "editing/txsty_dlg.h"
#include "platform/base/runstate.h"
#include "project/doc.h"
#include "project/docaccess.h"
#include "project/doclist.h"
#include "questionnaire/grid_editwork.h"
#include "questionnaire/grid_tile.h"
#include "questionnaire/numfmt.h"
#include "questionnaire/scale_edit.h"
#include "questionnaire/qst_tilefit.h"
#include "questionnaire/scale_list.h"
#include "resources/gdix_icons.h"

#include <cmath>
#include <cstdio>

using namespace gridsheet;

namespace {

enum : int {
    kColumns = 3077,
    kPeek = 2293,
    kLayoutGroup = 2878,
    kEntryLabel = 2291,
    kLabelLabel = 2292,
    kLinesLabel = 3205,
    kLines = 3204,
    kBoxColsLabel = 2287,
    kBoxCols = 2286,
    kLabelLinesLabel = 2869,
    kLabelLines = 2868,
    kSumGroup = 5311,
    kSumOn = 3787,
    kSum = 5313,
    kOrderGroup = 2873,
    kPerScale = 2870,
    kReversed = 2871,
    kRandomize = 2872,
    kStyleGroup = 3453,
    kStyle = 3198,
    kStyleCpy = 2867,
    kStyleIns = 3073,
    kStyleMod = 3074,
};

// The radios of entry layouts 1-17 and of box-label styles 1-7.
constexpr int kEntryIds[18] = {0,    2268, 2269, 2270, 2271, 2272, 2273, 2274, 2275,
                               2276, 2279, 2280, 2281, 2282, 2283, 2285, 3169, 3173};
// Slot 0 in both tables is filler, so a layout code or label style indexes its radio directly:
// kLabelIds[3] is control 2288. The loops over these tables therefore start at 1.
constexpr int kLabelIds[8] = {0, 2277, 2278, 2288, 2289, 2294, 2296, 3175};

constexpr int kItemEntry = 32;
constexpr int kItemOrder = 37;
constexpr const char* kScaleCaption = "Question Scale";

bool gRandomWarned = false;
// Only the registration matters: initializing this constant hands ForgetRandomizeWarning to
// RunState_OnForget, so that the warning flag can be cleared from there and the randomize question
// asked again. Nothing reads the constant, hence maybe_unused.
[[maybe_unused]] const bool gRandomWarnedForgets =
    pbase::RunState_OnForget(CQGrid_Entries::ForgetRandomizeWarning);

int BoxOrder(const BOX_LAYOUT& b) {
    return int((b.flags & BOX_F_ORDERING) >> 21);
}
void SetBoxOrder(BOX_LAYOUT* b, int order) {
    // The order is a two-bit number in bits 21 and 22, so order 2 is stored as 0x400000. The old
    // bits are cleared first, because OR alone would merge the two: 1 over 2 would read back as 3.
    b->flags = (b->flags & ~BOX_F_ORDERING) | (uint32_t(order & 3) << 21);
}
// Some questionnaire of the project is a paged web survey.
bool AnyPagedSurvey() {
    const DOC_LIST* l = App_DocList();
    for (int n = 0; Proj_NextDoc(l, &n, DOC_QSTNR);)
        if (Doc_IsPagedSurveyNum(l, n)) return true;
    return false;
}
// "Randomize" is not for ratings, rankings and check-box scales whose values
// go up or down.
bool RandomOffered(const SCALE_RCD* s) {
    const int kind = Scale_Kind(s);
    if (kind == SC_RATING || kind == SC_RANK) return false;
    if (kind == SC_CHECKBOX) {
        const int order = Scale_BoxOrder(s);
        return order != 1 && order != 2;
    }
    return true;
}

} // namespace

void CQGrid_Entries::ForgetRandomizeWarning() {
    gRandomWarned = false;
}

// The change handlers return while filling_ is set, because the page itself selects, checks and
// writes controls when it fills them, and that must not count as a user's choice. Layout, label
// style, sum switch and text style go straight into col_, the chosen column of the working copy;
// the number fields and the order radios wait for Store.
CQGrid_Entries::CQGrid_Entries() : CQGrid_Page(1145, 348) {
    On(pui::Notify::SelChange, kColumns, [this] {
        if (!filling_) ColumnChosen();
    });
    for (int code = 1; code <= 17; ++code)
        On(pui::Notify::Clicked, kEntryIds[code], [this, code] {
            if (!filling_) EntryStyleClicked(code);
        });
    for (int style = 1; style <= 7; ++style)
        On(pui::Notify::Clicked, kLabelIds[style], [this, style] {
            if (!filling_) LabelStyleClicked(style);
        });
    On(pui::Notify::Clicked, kRandomize, [this] {
        if (!filling_) RandomizeClicked();
    });
    On(pui::Notify::Clicked, kSumOn, [this] {
        if (filling_ || !col_) return;
        const bool on = IsItemChecked(kSumOn) == 1;
        col_->forcedSumFlags = on ? col_->forcedSumFlags | 1u : col_->forcedSumFlags & ~1u;
        EnableItem(kSum, on);
    });
    On(pui::Notify::SelChange, kStyle, [this] {
        if (filling_ || !col_) return;
        const int style = int(Dlg_GetComboSelData(&Item(kStyle)));
        if (style > 0) col_->ans.labelStyle = int16_t(style);
    });
    On(pui::Notify::Clicked, kStyleCpy, [this] { StyleButton(5); });
    On(pui::Notify::Clicked, kStyleIns, [this] { StyleButton(1); });
    On(pui::Notify::Clicked, kStyleMod, [this] { StyleButton(2); });
}

bool CQGrid_Entries::OnInitDialog() {
    Item(kStyleCpy).SetImage(GDIx_iconCamera());
    Item(kStyleIns).SetImage(GDIx_iconInsH());
    Item(kStyleMod).SetImage(GDIx_iconModH());
    haveOrigin_ = false;
    col_ = nullptr;
    colIndex_ = -1;
    return true;
}

bool CQGrid_Entries::OnSetActive() {
    // The two positions are taken once, before ShowEntries moves anything. That method moves the
    // layout 1 radio too, so measuring again at a later showing could take an already moved place
    // as the start of the list.
    if (!haveOrigin_) {
        first_ = Item(kEntryIds[1]).GetRect();
        labelLeft_ = Item(kEntryLabel).GetRect().left;
        haveOrigin_ = true;
    }
    // Finish is allowed from the first showing of this page on.
    sh_->AllowFinish();
    Entered(true);
    FillColumns();
    col_ = nullptr;
    colIndex_ = -1;
    // The page opens on the first column that is not the blank one and has a scale. If there is
    // none it falls back to column 0, and with no columns colIndex_ stays -1 and col_ null. col_
    // points into work_->cols, so it is looked up again at each showing.
    for (int i = 0; work_ && i < work_->colCount; ++i)
        if ((work_->cols[i].flags & GRID_WORK_KIND) != GRID_WORK_BLANK &&
            work_->cols[i].scale > 0) {
            colIndex_ = i;
            break;
        }
    if (colIndex_ < 0 && work_ && work_->colCount > 0) colIndex_ = 0;
    if (colIndex_ >= 0) col_ = &work_->cols[colIndex_];
    filling_ = true;
    Item(kColumns).SetCurSel(colIndex_);
    filling_ = false;
    ShowEntries();
    return true;
}

// Fills the list with one line per column, up to kGridEditMax, and stores the column's index as
// item data. Lines are added in column order, which is why OnSetActive and ColumnChosen can pass
// colIndex_ to SetCurSel.
void CQGrid_Entries::FillColumns() {
    filling_ = true;
    pui::Control& list = Item(kColumns);
    list.ResetContent();
    const int slot = sh_->DocLang();
    for (int i = 0; work_ && i < work_->colCount && i < kGridEditMax; ++i) {
        const GRID_EDIT_COL& c = work_->cols[i];
        const int kind = int(c.flags & GRID_WORK_KIND);
        const std::string label = LabelLine(c.heading, slot, kShownLabelMax);
        std::string text;
        if (kind == GRID_WORK_BLANK) {
            text = "Row Question Labels";
        } else if (kind == GRID_WORK_HEADING) {
            text = "Hdg: " + label;
        } else if (!label.empty()) {
            text = "Sc: " + label;
        } else {
            // A scale column without a heading is named after its scale: scale 12 named Age reads
            // "S12: Age". The longest int gives 14 characters, so head has room for it and its
            // end.
            const SCALE_RCD* s = qsheet::ScaleRcd(c.scale);
            char head[16];
            std::snprintf(head, sizeof head, "S%d: ", c.scale);
            std::string name = s && s->name ? s->name : "";
            if (name.size() > size_t(kShownLabelMax)) name.resize(kShownLabelMax);
            text = head + name;
        }
        list.AddString(text, i);
    }
    filling_ = false;
}

// Leaves the old column before showing the new one. Store reads the fields into col_, so it must
// run while col_ and the fields still belong to the old column; a refused value puts the list
// selection back and keeps the column.
void CQGrid_Entries::ColumnChosen() {
    const int sel = Item(kColumns).GetCurSel();
    const int index = sel >= 0 ? int(Item(kColumns).GetItemData(sel)) : -1;
    if (index == colIndex_ || !work_) return;
    if (!Store(false)) {
        filling_ = true;
        Item(kColumns).SetCurSel(colIndex_);
        filling_ = false;
        return;
    }
    colIndex_ = index;
    col_ = index >= 0 && index < work_->colCount ? &work_->cols[index] : nullptr;
    ShowEntries();
}

// Redraws the page from col_: it decides which controls apply to the column's scale and layout,
// stacks those from the top and fills them. It may also correct the column, through the fit to the
// scale, the box order and the text style. A column without a scale, or no column, gets the entry
// part hidden.
void CQGrid_Entries::ShowEntries() {
    // The old value is restored at the end instead of false, so a caller that is itself filling
    // stays protected from the handlers.
    const bool was = filling_;
    filling_ = true;
    GRID_EDIT_COL* c = col_;
    const SCALE_RCD* scale =
        c && (c->flags & GRID_WORK_KIND) != GRID_WORK_BLANK ? qsheet::ScaleRcd(c->scale) : nullptr;
    const bool entry = scale && Has(kItemEntry);
    // Hiding is more than looks: Store asks IsShown to decide which number fields to read, so a
    // hidden one leaves the column's value alone.
    auto hide = [this](int id) {
        ShowItem(id, false);
        EnableItem(id, false);
    };
    if (!entry) {
        for (int id : {kLayoutGroup, kEntryLabel, kLabelLabel, kLinesLabel, kLines, kBoxColsLabel,
                       kBoxCols, kLabelLinesLabel, kLabelLines, kSumGroup, kSumOn, kSum, kPeek})
            hide(id);
        for (int code = 1; code <= 17; ++code)
            hide(kEntryIds[code]);
        for (int style = 1; style <= 7; ++style)
            hide(kLabelIds[style]);
    } else {
        DOCUMENT* doc = WorkDoc();
        const int depth = Depth();
        if (doc && tile_ && tile_->grid) Grid_ColFitToScale(tile_, c, Scales(), doc, 0);
        scaleutil::DropErrors(depth);
        ShowItem(kLayoutGroup, true);
        ShowItem(kEntryLabel, true);
        const int kind = Scale_Kind(scale);
        const int layout = Layout(c->ans);
        const int step = first_.Height() * 11 / 10;
        const int width = first_.Width();
        int y = first_.top;
        auto place = [&](int id, int left, int w) {
            pui::Control& ctl = Item(id);
            const int h = ctl.GetRect().Height();
            ctl.Move({left, y, left + w, y + h});
            ctl.Show(true);
            ctl.Enable(true);
            y += step;
        };
        const int* order = EntryOrder(kind);
        for (int k = 0; k < 17; ++k) {
            const int code = order[k];
            const bool ok =
                !doc || !tile_ || Grid_ColIsLayoutOk(tile_, code, &c->ans, scale, doc, 0);
            scaleutil::DropErrors(depth);
            if (!ok) {
                hide(kEntryIds[code]);
                continue;
            }
            place(kEntryIds[code], first_.left, width);
            CheckItem(kEntryIds[code], code == layout ? 1 : 0);
        }
        y += step / 3;
        const bool boxes = HasBoxes(c->ans);
        if (boxes) {
            place(kLabelLabel, labelLeft_, Item(kLabelLabel).GetRect().Width());
        } else {
            hide(kLabelLabel);
        }
        SetItemText(kLabelIds[1], layout >= 4 && layout <= 6
                                      ? (kind == SC_RATING ? "At rating ends" : "Spell answer out")
                                      : "Labels to right of boxes");
        const int labelStyle = LabelStyle(c->box);
        for (int style = 1; style <= 7; ++style) {
            const bool ok =
                boxes &&
                (!doc || !tile_ || Qst_IsEntryStyleOk(tile_, style, &c->ans, &c->box, scale, doc));
            scaleutil::DropErrors(depth);
            if (!ok) {
                hide(kLabelIds[style]);
                continue;
            }
            place(kLabelIds[style], first_.left, width);
            CheckItem(kLabelIds[style], style == labelStyle ? 1 : 0);
        }
        // The fields below, their labels at the left edge of "Entry Style:".
        auto field = [&](int label, int edit, bool shown) {
            if (!shown) {
                hide(label);
                hide(edit);
                return false;
            }
            const int editLeft = first_.left + width / 2;
            const int editW = Item(edit).GetRect().Width();
            // The label and its edit field share a line: placing the label moves y down, so y goes
            // back to the saved top before the edit field is placed.
            const int top = y;
            place(label, labelLeft_, editLeft - labelLeft_ - 2);
            y = top;
            place(edit, editLeft, editW);
            return true;
        };
        const bool linesShown =
            (c->ans.flags & ANS_F_ENTRY_WIDTH) && (layout == 1 || layout == 3 || layout == 7);
        if (field(kLinesLabel, kLines, linesShown)) {
            // With 0 stored, an enabled field shows 3 for layout 1 and 1 for layouts 3 and 7, and
            // Store writes the shown number back. If the scale is not a long plain one, the field
            // is disabled and shows 1.
            const bool on = qsheet::IsLongPlain(scale);
            const int lines = int((c->ans.flags & ANS_F_LINES) >> 8);
            SetItemText(kLines, !on           ? "1"
                                : lines       ? std::to_string(lines)
                                : layout == 1 ? "3"
                                              : "1");
            EnableItem(kLines, on);
        }
        if (field(kBoxColsLabel, kBoxCols,
                  boxes && layout == ENTRY_CHECKBOXES && labelStyle == 1)) {
            const int n = int(c->box.flags & BOX_F_COLUMNS);
            SetItemText(kBoxCols, n ? std::to_string(n) : "auto");
        }
        if (field(kLabelLinesLabel, kLabelLines, boxes && labelStyle >= 2)) {
            const int n = int((c->box.flags & BOX_F_LABEL_LINES) >> 17);
            SetItemText(kLabelLines, n ? std::to_string(n) : "auto");
        }
        const bool sum = kind == SC_NUMBERS && AnyPagedSurvey();
        for (int id : {kSumGroup, kSumOn, kSum})
            ShowItem(id, sum);
        if (sum) {
            const bool on = (c->forcedSumFlags & 1) != 0;
            // An unset sum can be NaN or the grid's no-value number. NaN compares unequal to
            // everything, so it needs its own test.
            const bool valued = !std::isnan(c->forcedSum) && c->forcedSum != Grid_NoValue();
            EnableItem(kSumOn, true);
            CheckItem(kSumOn, on ? 1 : 0);
            char text[32] = "";
            if (on && valued) std::snprintf(text, sizeof text, "%.02f", double(c->forcedSum));
            SetItemText(kSum, text);
            EnableItem(kSum, on && valued);
        }
        ShowItem(kPeek, true);
        EnableItem(kPeek, true);
        Scale_SetDescriptionText(scale, &Item(kPeek), sh_->DocLang(), kScDescriptionLines);
    }
    // The order of the boxes.
    const int kind = scale ? Scale_Kind(scale) : 0;
    const bool order = scale && c && HasBoxes(c->ans) && (kind == SC_CHECKBOX || kind == SC_RATING);
    const bool random = order && RandomOffered(scale);
    for (int id : {kOrderGroup, kPerScale, kReversed})
        ShowItem(id, order);
    ShowItem(kRandomize, random);
    for (int id : {kPerScale, kReversed, kRandomize})
        EnableItem(id, order && Has(kItemOrder));
    if (order && Has(kItemOrder)) {
        // The column may still hold a random order although its scale does not offer it. With the
        // radio hidden that could not be seen or changed, so it becomes scale order; 3 is treated
        // the same way.
        if (!random && (BoxOrder(c->box) == BOX_ORDER_RANDOM || BoxOrder(c->box) == 3))
            SetBoxOrder(&c->box, BOX_ORDER_SCALE);
        ShowEntryOrder();
    }
    // The style of the scale labels.
    for (int id : {kStyleGroup, kStyle, kStyleCpy, kStyleIns, kStyleMod}) {
        ShowItem(id, true);
        EnableItem(id, Has(GRID_ITEM_COL_STYLES));
    }
    if (scale && Has(GRID_ITEM_COL_STYLES)) {
        int16_t style = c->ans.labelStyle;
        const int depth = Depth();
        Dlg_FillTextStyleCombo(&Item(kStyle), &style);
        scaleutil::DropErrors(depth);
        if (style > 0) c->ans.labelStyle = style;
    } else {
        Item(kStyle).ResetContent();
    }
    filling_ = was;
    sh_->PlaceButtons();
}

// Checks the radio for the order stored in the box flags. RandomizeClicked uses it to take back a
// click, which works because a click on the radio does not change the flags itself.
void CQGrid_Entries::ShowEntryOrder() {
    if (!col_) return;
    const bool was = filling_;
    filling_ = true;
    const int order = BoxOrder(col_->box);
    CheckItem(kPerScale, order == BOX_ORDER_SCALE ? 1 : 0);
    CheckItem(kReversed, order == BOX_ORDER_REVERSED ? 1 : 0);
    CheckItem(kRandomize, order == BOX_ORDER_RANDOM ? 1 : 0);
    filling_ = was;
}

// The new layout may not allow the box label style in use, so the style is tested against the
// layout just written and replaced by a default if it fails. Both must be settled before
// ShowEntries, which reads them.
void CQGrid_Entries::EntryStyleClicked(int code) {
    if (!col_) return;
    col_->ans.flags = uint16_t((col_->ans.flags & ~ANS_F_LAYOUT) | unsigned(code));
    DOCUMENT* doc = WorkDoc();
    const SCALE_RCD* scale = qsheet::ScaleRcd(col_->scale);
    const int depth = Depth();
    if (doc && tile_ && tile_->grid && HasBoxes(col_->ans) &&
        !Qst_IsEntryStyleOk(tile_, LabelStyle(col_->box), &col_->ans, &col_->box, scale, doc))
        Grid_ColDefaultLabelStyle(tile_, &col_->ans, &col_->box, doc);
    scaleutil::DropErrors(depth);
    ShowEntries();
}

void CQGrid_Entries::LabelStyleClicked(int style) {
    if (!col_) return;
    col_->box.flags = (col_->box.flags & ~BOX_F_LABEL_STYLE) | (uint32_t(style) << 12);
    ShowEntries();
}

void CQGrid_Entries::RandomizeClicked() {
    if (!col_ || IsItemChecked(kRandomize) != 1) return;
    // Rows and columns cannot both be random. Ok turns the row setting off through the tile right
    // away; Cancel puts the radios back to the stored order.
    if (tile_ && tile_->grid && Grid_TileRandomRows(tile_)) {
        const int answer =
            pui::MessageBox(this,
                            "The grid question rows are set to randomize already and cannot have "
                            "both grid rows and columns randomized.\r\n\r\nClick Ok to turn off "
                            "the randomized question rows in order to randomize this scale.",
                            "Grid Randomize", pui::kMbOkCancel | pui::kMbIconQuestion);
        if (answer != pui::kIdOk) {
            ShowEntryOrder();
            return;
        }
        Grid_TileSetOptFlagC(tile_, 0);
    }
    if (!gRandomWarned) {
        // The flag is set before the answer, so a later click does not ask again even after
        // Cancel, until ForgetRandomizeWarning runs.
        gRandomWarned = true;
        const int answer = pui::MessageBox(
            this,
            "Randomize is a specialized function that will change the box order each time the "
            "questionnaire is printed. Are you sure you want it?",
            "Randomize", pui::kMbOkCancel | pui::kMbIconWarning);
        if (answer != pui::kIdOk) ShowEntryOrder();
    }
}

void CQGrid_Entries::StyleButton(int mode) {
    if (!col_) return;
    if (mode == 5 && !Edit_RemindObjCopy(App_GetOptions(), OBJ_TXSTY, this)) return;
    // Mode 1 starts the dialog without a style, the others with the column's. The returned style
    // goes into the column except in mode 2, where the column keeps its number. ShowEntries then
    // refills the list, since the dialog may have changed the styles.
    const int style =
        Style_RunEditDlg(this, mode, mode == 1 ? 0 : col_->ans.labelStyle, sh_->WorkDocNum());
    if (style > 0 && mode != 2) col_->ans.labelStyle = int16_t(style);
    ShowEntries();
}

// Checks the visible fields and packs them into the column. It returns false at the first bad
// value, after a warning and a move to that field, and ColumnChosen then stays on this column.
// Having no column counts as success.
bool CQGrid_Entries::Store(bool) {
    GRID_EDIT_COL* c = col_;
    if (!c || !work_) return true;
    auto refuse = [this](const char* text, int id) {
        Warn(this, text, kScaleCaption);
        GotoItem(id);
        return false;
    };
    if (Item(kLines).IsShown()) {
        long v = 1;
        if (Item(kLines).IsEnabled()) {
            std::string text = GetItemText(kLines);
            if (text.size() > 20) text.resize(20);
            v = FieldNumber(text);
            if (v < 0 || v > 50)
                return refuse("Written answer entry lines must by auto, or 1 to 50", kLines);
        }
        // Lines go in from bit 8: 12 lines become 0x0C00, beside the layout code in the lowest
        // bits.
        c->ans.flags = uint16_t((c->ans.flags & ~ANS_F_LINES) | (unsigned(v) << 8));
    }
    if (Item(kBoxCols).IsShown()) {
        const long v = FieldNumber(GetItemText(kBoxCols));
        if (v < 0 || v > 31)
            return refuse("Preferred box columns must be auto, or 1 to 31", kBoxCols);
        c->box.flags = (c->box.flags & ~BOX_F_COLUMNS) | uint32_t(v);
    }
    if (Item(kLabelLines).IsShown()) {
        const long v = FieldNumber(GetItemText(kLabelLines));
        if (v < 0 || v > 4) return refuse("Label lines must be auto, or 1 to 4", kLabelLines);
        c->box.flags = (c->box.flags & ~BOX_F_LABEL_LINES) | (uint32_t(v) << 17);
    }
    // If neither radio is visible and checked, the order is scale order, so kPerScale itself is
    // not read. A layout without boxes keeps its old order bits.
    if (Item(kRandomize).IsShown() && IsItemChecked(kRandomize) == 1)
        SetBoxOrder(&c->box, BOX_ORDER_RANDOM);
    else if (Item(kReversed).IsShown() && IsItemChecked(kReversed) == 1)
        SetBoxOrder(&c->box, BOX_ORDER_REVERSED);
    else if (HasBoxes(c->ans))
        SetBoxOrder(&c->box, BOX_ORDER_SCALE);
    const bool sum = Item(kSumOn).IsShown() && IsItemChecked(kSumOn) == 1;
    c->forcedSumFlags = sum ? c->forcedSumFlags | 1u : c->forcedSumFlags & ~1u;
    if (sum) {
        const float v = Scale_ParseNumber(GetItemText(kSum).c_str());
        // Written as !(v > 0) so that NaN is refused too, which v <= 0 would let through. With the
        // sum switched off the number is not touched, just its flag.
        if (!(v > 0) || v == Grid_NoValue())
            return refuse("Forced sum must be disabled or a number greater than zero", kSum);
        c->forcedSum = v;
    }
    SetLabelsAbove(c);
    return true;
}
