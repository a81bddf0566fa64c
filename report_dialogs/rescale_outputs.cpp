// The Output Bins page: the rescale's name, every output's label (in a rich
// edit on the text palette), value and legend, the values code, automatic
// legends, the low-best options and the output moves.
#include "appstate/appglob.h"
#include "app/textpal.h"
#include "editing/scale_util.h"
#include "questionnaire/numfmt.h"
#include "questionnaire/scale.h"
#include "report/rescale.h"
#include "report_dialogs/rescale_dlg.h"
#include "util/ptc.h"

#include <cstring>

namespace {

// The four move ids double as arguments: Move hands the clicked button's id unchanged to the
// sheet's MoveOutputButton, so a renumbered button has to stay in step with what the sheet
// expects.
enum : int {
    kName = 4145,
    kGrid = 4140,
    kTooMany = 4553,
    kCaption = 4142,
    kEditor = 3197,
    kInputs = 4126,
    kUp = 4139,
    kFirst = 4137,
    kDown = 4136,
    kLast = 4138,
    kCode = 4141,
    kAutoLegends = 4143,
    kLowBest = 4193,
    kReverse = 4194,
};

// Counted in bytes. The same limit serves the editor, the plain text shown in the grid cell and
// the label that StoreLabel keeps.
constexpr int kLabelMax = 200;
constexpr int kInputsTextMax = 1000;

// The position in this table is the value code itself, which is why a single-answer list can use
// its selection directly. Multiple-answer lists show only entries 0 and 4 and need the mapping in
// CodeChosen.
const char* const kCodeTexts[5] = {"Unordered, No Values", "Ordered, No Values",
                                   "Ascending Values", "Descending Values", "Set Own Values"};

// Replaces only the value kind and leaves the other flags as they were. The code goes into bits 1
// to 3, so code 4 is stored as 8.
void SetCode(RESCALE* r, int code) {
    r->flags = (r->flags & ~RESCALE_VALUE_KIND) | (uint32_t(code & 7) << 1);
}

// The mark for "no value" is one exact bit pattern, so the bits are compared rather than the
// numbers. Copying them out with memcpy avoids reading a float through an integer pointer.
bool IsNoValue(float v) {
    uint32_t b;
    std::memcpy(&b, &v, 4);
    return b == kScNoValueBits;
}

// Cuts to max bytes first and trims afterwards. The trim works in place on the character buffer,
// so the string's own length must then be brought back to the terminating zero.
std::string Trimmed(std::string s, int max) {
    if (int(s.size()) > max) s.resize(size_t(max));
    App_GetUtil()->TrimAnsiCrLf(s.data(), 1);
    s.resize(std::strlen(s.c_str()));
    return s;
}

} // namespace

CRsDlg_Outputs::CRsDlg_Outputs() : CRsDlg_Page(RSDLG_OUTPUTS, 420) {
    for (int id : {kUp, kFirst, kDown, kLast})
        On(pui::Notify::Clicked, id, [this, id] { Move(id); });
    On(pui::Notify::SelChange, kCode, [this] { CodeChosen(); });
    On(pui::Notify::Clicked, kAutoLegends, [this] {
        if (!sh_) return;
        sh_->AutoLegends() = IsItemChecked(kAutoLegends) != 0;
        FillLegends();
    });
    On(pui::Notify::Changed, kEditor, [this] { EditorChanged(); });
    // Both grid handlers stand still while busy_ is set, because the page's own filling and cell
    // moves would otherwise come back here as if the user had made them.
    OnMsg(GRID_MSG_CURCELL, [this](uintptr_t, intptr_t lp) {
        if (!busy_) SelectRow(scaleutil::GridRow(lp), scaleutil::GridCol(lp));
        return intptr_t(0);
    });
    // A text variable put into a plain label through the palette: the cell
    // can no longer show the label as it is.
    OnMsg(CTextEditDlg::kMsgFormatted, [this](uintptr_t, intptr_t) {
        if (row_) ShowLabelKind(true);
        return intptr_t(0);
    });
    OnMsg(GRID_MSG_CHANGED, [this](uintptr_t, intptr_t lp) {
        if (!busy_ && scaleutil::GridCol(lp) == kColLabel) LabelCellChanged(scaleutil::GridRow(lp));
        return intptr_t(0);
    });
}

// Gives the value shown for entry k when n outputs precede No Answer. With n = 3, code 2 gives 1,
// 2, 3 and code 3 gives 3, 2, 1; entry 4, No Answer, has no value in either case. Code 4 passes
// the entry's own value through, and the other codes have none.
float CRsDlg_Outputs::CodeValue(int code, int k, int n, float own) {
    switch (code) {
    case 2:
        return k <= n ? float(k) : Scale_NoValue();
    case 3:
        return k <= n ? float(n + 1 - k) : Scale_NoValue();
    case 4:
        return own;
    default:
        return Scale_NoValue();
    }
}

bool CRsDlg_Outputs::OnInitDialog() {
    row_ = col_ = 0;
    grid_.AttachToDlg(kGrid, this, 0, 0, 1);
    pui::GridCtl* g = grid_.Grid();
    g->SetColCount(3);
    grid_.SetColumn(kColLabel, "Bin Label", 0, GRID_KIND_EDIT);
    grid_.SetColumn(kColValue, "Value", 2, GRID_KIND_EDIT);
    grid_.SetColumn(kColLegend, "Legend", 1, GRID_KIND_EDIT);
    // The message takes the grid's rectangle, so OnSetActive can show one in place of the other.
    Item(kTooMany).Move(Item(kGrid).GetRect());
    tooMany_ = false;
    if (!rs_ || !sh_) return true;
    pui::Control& codes = Item(kCode);
    const int code = Rescale_ValueKind(rs_);
    // With multiple answers only codes 0 and 4 are offered, so the list position is not the code:
    // position 1 stands for code 4, and a code other than 4 shows as position 0.
    if (sh_->MultiAnswer()) {
        codes.AddString(kCodeTexts[0]);
        codes.AddString(kCodeTexts[4]);
        codes.SetCurSel(code == 4 ? 1 : 0);
    } else {
        for (const char* t : kCodeTexts)
            codes.AddString(t);
        codes.SetCurSel(code <= 4 ? code : 0);
    }
    CheckItem(kAutoLegends, sh_->AutoLegends() ? 1 : 0);
    const bool rating = rs_->source == RESCALE_SRC_RATING;
    ShowItem(kReverse, rating);
    CheckItem(kReverse, rating && (rs_->flags & RESCALE_REVERSE) ? 1 : 0);
    // Low-best has a meaning only where the codes give an order, 1 to 3. The flag is cleared
    // before the check box is set from it, so a hidden box cannot carry a stale mark.
    if (code < 1 || code > 3) rs_->flags &= ~RESCALE_LOW_BEST;
    ShowItem(kLowBest, code >= 1 && code <= 3);
    CheckItem(kLowBest, (rs_->flags & RESCALE_LOW_BEST) ? 1 : 0);
    Rich(kEditor).SetLimit(kLabelMax);
    // Registers the editor with the text palette. OnDestroy takes it out again, so the palette
    // does not keep a pointer to a control that is gone.
    TextPal_Get().RegisterEdit(&Rich(kEditor), "", 0, 0, CTextEditDlg::kOptRptVars,
                               scaleutil::FirstLangSlot(), 0, this, true);
    return true;
}

void CRsDlg_Outputs::OnDestroy() {
    TextPal_Get().UnregisterEdit(&Rich(kEditor));
}

bool CRsDlg_Outputs::OnSetActive() {
    // Forgets the selection and the editing state before anything is loaded. The list may have
    // changed while another page was active, and text left in the editor must not be stored into
    // an entry that now sits at the old position.
    row_ = col_ = 0;
    editing_ = false;
    CRsDlg_Page::OnSetActive();
    if (!rs_ || !sh_) return true;
    SetItemText(kName, rs_->name ? rs_->name : "");
    // The No Answer entry is last, so its position is also the number of entries. The limit
    // applies to the real outputs, hence the one extra here and the entries - 1 in the message.
    const int entries = sh_->NoAnswerPos();
    tooMany_ = entries > kRescaleMaxOutputs + 1;
    ShowItem(kGrid, !tooMany_);
    ShowItem(kTooMany, tooMany_);
    if (tooMany_) {
        SetItemText(kTooMany,
                    RptDlg_Fmt("\r\n\r\n\r\n\r\n\r\nThe number of outputs is %d,\r\nbut must be at or "
                               "less than 250.\r\n\r\n\r\nPlease return to Answer Mapping to "
                               "combine inputs.",
                               entries - 1));
        // Row 0 means no selection: it empties and disables the editor and turns the move buttons
        // off.
        SelectRow(0, 0);
    } else {
        Refill(1);
    }
    for (int id : {kEditor, kCode, kAutoLegends, kLowBest, kReverse})
        EnableItem(id, !tooMany_);
    if (tooMany_) EnableItem(kInputs, false);
    return true;
}

// Reloads the whole grid from the sheet's list and then selects one row. The editor's text is not
// stored here, so a caller that wants to keep it calls StoreLabel first, as Move does.
void CRsDlg_Outputs::Refill(int select) {
    pui::GridCtl* g = grid_.Grid();
    if (!g || !sh_) return;
    busy_ = true;
    g->BeginUpdate();
    const int n = sh_->NoAnswerPos();
    g->SetRowCount(n);
    for (int k = 1; k <= n; ++k)
        g->SetValue(k, kColLabel,
                    scaleutil::PlainOf(sh_->outputs[size_t(k - 1)].label.c_str(), kLabelMax));
    FillValues();
    FillLegends();
    g->EndUpdate();
    if (select >= 1 && select <= n) g->SetCurrentCell(select, kColLabel);
    static const uint16_t kWidths[3] = {80, 10, 10};
    grid_.SetColWidthsPct(kWidths, 3);
    busy_ = false;
    // With row_ at 0, SelectRow sees any valid row as a new one and refreshes the list of inputs,
    // and StoreLabel has no row into which it could write the old editor text.
    row_ = 0;
    SelectRow(select, kColLabel);
}

void CRsDlg_Outputs::FillValues() {
    pui::GridCtl* g = grid_.Grid();
    if (!g || !sh_ || !rs_) return;
    // The former state is put back at the end instead of false, since Refill calls this while it
    // holds busy_ itself.
    const bool was = busy_;
    busy_ = true;
    const int code = Rescale_ValueKind(rs_), e = sh_->NoAnswerPos();
    const pui::Colour face = scaleutil::FaceColour(),
                      window = pui::GetSysColour(pui::SysColour::Window);
    for (int k = 1; k <= e; ++k) {
        // The last entry is No Answer, so e - 1 outputs are numbered. With e = 4 and code 3 the
        // column reads 3.00, 2.00, 1.00 and a blank.
        const float v = CodeValue(code, k, e - 1, sh_->outputs[size_t(k - 1)].stat);
        g->SetValue(k, kColValue, IsNoValue(v) ? "" : RptDlg_Fmt("%0.2f", double(v)));
        // Only code 4 lets the user type values. For the other codes the column merely shows what
        // follows from the position, so it is locked and drawn in the face colour.
        g->SetCellKind(k, kColValue,
                       code == 4 ? pui::GridCtl::CellKind::Edit : pui::GridCtl::CellKind::ReadOnly);
        g->SetCellColours(k, kColValue, 0, code == 4 ? window : face);
    }
    ShowItem(kLowBest, code >= 1 && code <= 3);
    busy_ = was;
}

void CRsDlg_Outputs::FillLegends() {
    pui::GridCtl* g = grid_.Grid();
    if (!g || !sh_) return;
    const bool was = busy_;
    busy_ = true;
    const int e = sh_->NoAnswerPos();
    const bool automatic = sh_->AutoLegends();
    const pui::Colour face = scaleutil::FaceColour(),
                      window = pui::GetSysColour(pui::SysColour::Window);
    for (int k = 1; k <= e; ++k) {
        // A legend has at most two characters and no terminator in the list entry. The third byte
        // stays zero and ends the text for the grid.
        char legend[3] = {};
        if (automatic) {
            // Automatic legends are computed for display only; the entries are not changed here.
            // No Answer always gets "na", the others a legend made from their position.
            if (k == e)
                std::memcpy(legend, "na", 2);
            else
                Scale_MakeDefLegend(k, nullptr, legend);
        } else {
            std::memcpy(legend, sh_->outputs[size_t(k - 1)].legend, 2);
        }
        g->SetValue(k, kColLegend, legend);
        g->SetCellKind(k, kColLegend,
                       automatic ? pui::GridCtl::CellKind::ReadOnly : pui::GridCtl::CellKind::Edit);
        g->SetCellColours(k, kColLegend, 0, automatic ? face : window);
    }
    busy_ = was;
}

void CRsDlg_Outputs::StoreLabel() {
    // Does nothing unless the editor really holds the label of a valid row. This lets callers use
    // it freely, even after the selection was dropped.
    if (!editing_ || !sh_ || row_ < 1 || row_ > sh_->NoAnswerPos()) return;
    // The label is read from the rich editor and not from the grid cell, because the cell holds
    // only plain text and the formatting would be lost. The text is cut to the limit before its
    // line ends are trimmed.
    std::string t = scaleutil::ReadRich(Rich(kEditor), 0);
    if (int(t.size()) > kLabelMax) t.resize(kLabelMax);
    App_GetUtil()->TrimPtcCrLf(t.data(), 1);
    t.resize(std::strlen(t.c_str()));
    sh_->outputs[size_t(row_ - 1)].label = t;
}

void CRsDlg_Outputs::SelectRow(int row, int col) {
    if (!sh_) return;
    const int e = sh_->NoAnswerPos();
    // Must run before row_ changes, since StoreLabel writes to the entry row_ names. Selecting the
    // same row again does not store; it reloads the editor from the list entry.
    if (editing_ && row != row_) StoreLabel();
    const int old = row_;
    // A row outside 1 to e, or any row while there are too many outputs, becomes 0, no selection.
    // The rest of the method and the other handlers test row_ for that.
    row_ = !tooMany_ && row >= 1 && row <= e ? row : 0;
    col_ = row_ ? col : 0;
    // Loading the editor can raise its change notice, which EditorChanged ignores while busy_ is
    // set. The flag is simply cleared afterwards, so a caller that needs the guard must not rely
    // on it still being set after this call.
    busy_ = true;
    const std::string& label = row_ ? sh_->outputs[size_t(row_ - 1)].label : std::string();
    scaleutil::LoadRich(Rich(kEditor), label.c_str(), 0);
    busy_ = false;
    editing_ = row_ != 0;
    EnableItem(kEditor, row_ != 0);
    if (row_ != old) ShowInputs();
    if (row_)
        // A label with formatting or text variables is edited in the editor
        // only: its plain cell would lose them.
        ShowLabelKind(label.find('\xFF') != std::string::npos);
    else
        SetItemText(kCaption, "Bin Label:");
    UpdateMoves();
}

void CRsDlg_Outputs::ShowLabelKind(bool formatted) {
    // Callers make sure that row_ is not 0. The cell is locked for a formatted label so that the
    // editor stays the only place to change it, and the caption tells the user which way applies.
    if (pui::GridCtl* g = grid_.Grid()) {
        g->SetCellKind(row_, kColLabel,
                       formatted ? pui::GridCtl::CellKind::ReadOnly : pui::GridCtl::CellKind::Edit);
        g->SetCellColours(row_, kColLabel, 0,
                          formatted ? scaleutil::FaceColour()
                                    : pui::GetSysColour(pui::SysColour::Window));
    }
    SetItemText(kCaption, RptDlg_Fmt(formatted ? "Edit label for output bin %d:"
                                               : "Extended edit for label of output bin %d:",
                                     row_));
}

void CRsDlg_Outputs::ShowInputs() {
    if (!sh_ || !row_) {
        SetItemText(kInputs, "");
        return;
    }
    std::string text;
    bool any = false;
    // NextRowOfOutput moves pos on to the next row that feeds this output; pos counts from 1, so
    // the row itself is at pos - 1.
    for (int pos = 0; sh_->NextRowOfOutput(row_, &pos);) {
        const std::string& l = sh_->rows[size_t(pos - 1)].label;
        if (!any) {
            text = RptDlg_Fmt("Output %d has input(s): ", row_) + l;
            any = true;
            continue;
        }
        text += "; ";
        // The separator is already counted at this point. With 990 characters so far and a label
        // of 20, the sum of 1010 exceeds 1000, so the label is replaced by the "etc" mark and the
        // listing stops. The first label is added without this test.
        if (text.size() + l.size() > size_t(kInputsTextMax)) {
            text += "...etc...";
            break;
        }
        text += l;
    }
    SetItemText(kInputs, text);
}

void CRsDlg_Outputs::UpdateMoves() {
    // No Answer stays last, so only rows 1 to e - 1 take part in moves. With e = 5, Up and First
    // work on rows 2 to 4 and Down and Last on rows 1 to 3; row 5 enables none of them.
    const int e = sh_ ? sh_->NoAnswerPos() : 0;
    EnableItem(kUp, !tooMany_ && row_ >= 2 && row_ <= e - 1);
    EnableItem(kFirst, !tooMany_ && row_ >= 2 && row_ <= e - 1);
    EnableItem(kDown, !tooMany_ && row_ >= 1 && row_ <= e - 2);
    EnableItem(kLast, !tooMany_ && row_ >= 1 && row_ <= e - 2);
}

void CRsDlg_Outputs::EditorChanged() {
    pui::GridCtl* g = grid_.Grid();
    if (busy_ || !g || !row_ || g->IsReadOnly()) return;
    const std::string raw = scaleutil::ReadRich(Rich(kEditor), 0);
    // The cell follows the editor as plain text while the user types. The list entry itself is
    // written only when StoreLabel runs. Setting the cell under busy_ keeps LabelCellChanged from
    // loading the plain text back over the formatted one.
    const std::string plain = Trimmed(scaleutil::PlainOf(raw.c_str(), kLabelMax), kLabelMax);
    busy_ = true;
    g->SetValue(row_, kColLabel, plain);
    busy_ = false;
    if (raw.find('\r') == std::string::npos && raw.find('\n') == std::string::npos) return;
    // Enter: the label is kept without its line end and the next output's
    // label comes into the editor.
    if (row_ < sh_->NoAnswerPos()) {
        const int next = row_ + 1;
        // The cell move is made under busy_ so that its message does not select the row a second
        // time. The explicit SelectRow then stores the old label, trimmed of its line end, and
        // loads the next.
        busy_ = true;
        g->SetCurrentCell(next, kColLabel);
        busy_ = false;
        SelectRow(next, kColLabel);
    } else {
        // No Answer has no next row. SelectRow on the same row does not store, so the label is
        // stored first; the reload then takes the line end out of the editor.
        StoreLabel();
        SelectRow(row_, kColLabel);
    }
    GotoItem(kEditor);
}

void CRsDlg_Outputs::LabelCellChanged(int row) {
    // Typing in the cell is carried into the editor, from which StoreLabel later takes it. Only
    // the selected row can be mirrored, as the editor holds no other label.
    if (row != row_ || !sh_) return;
    const std::string t = grid_.GetCellText(row, kColLabel).substr(0, kLabelMax);
    busy_ = true;
    scaleutil::LoadRich(Rich(kEditor), t.c_str(), 0);
    busy_ = false;
}

void CRsDlg_Outputs::Move(int id) {
    if (!sh_ || !row_) return;
    // The label has to reach its entry before the sheet reorders the list. Clearing editing_ and
    // row_ afterwards keeps the selection made in Refill from storing the same text into whichever
    // entry now has the old position.
    StoreLabel();
    const int n = row_;
    editing_ = false;
    row_ = 0;
    Refill(sh_->MoveOutputButton(id, n));
}

void CRsDlg_Outputs::CodeChosen() {
    if (!rs_ || !sh_) return;
    const int sel = Item(kCode).GetCurSel();
    if (sel < 0) return;
    // Turns the list position into a code: with multiple answers position 1 is code 4 and position
    // 0 is code 0; otherwise position and code are the same.
    SetCode(rs_, sh_->MultiAnswer() ? (sel == 1 ? 4 : 0) : sel);
    FillValues();
}

// Writes the page back to the rescale and the sheet. It returns false only if checks is set and an
// own value is not a number; by then the name, the flags, the earlier outputs and this output's
// legend are already written.
bool CRsDlg_Outputs::StoreOutputs(bool checks) {
    if (!rs_ || !sh_) return true;
    MORVELL_UTIL* u = App_GetUtil();
    const std::string name = PtcTypedText(RptDlg_ItemText(this, kName, kLabelMax));
    // ShoStrCpy gets the address of the pointer, so the pointer it leaves is written back to the
    // rescale.
    char* held = rs_->name;
    u->ShoStrCpy(&held, name.c_str());
    rs_->name = held;
    pui::GridCtl* g = grid_.Grid();
    // The grid holds the list as the page last showed it: after Answer
    // Mapping changed the list (or without the grid, over too many outputs)
    // its rows are no longer the list's entries.
    const bool current = !tooMany_ && g && g->GetRowCount() == sh_->NoAnswerPos();
    if (current) StoreLabel();
    const int code = Rescale_ValueKind(rs_);
    // Name and flags do not depend on the grid's rows, so they are stored before the test of
    // current ends the method for an outdated grid.
    if (rs_->source == RESCALE_SRC_RATING) {
        rs_->flags &= ~RESCALE_REVERSE;
        if (IsItemChecked(kReverse)) rs_->flags |= RESCALE_REVERSE;
    }
    rs_->flags &= ~RESCALE_LOW_BEST;
    if (code >= 1 && code <= 3 && IsItemChecked(kLowBest)) rs_->flags |= RESCALE_LOW_BEST;
    if (!current) return true;
    for (int k = 1; k <= sh_->NoAnswerPos(); ++k) {
        RS_OUTPUT& o = sh_->outputs[size_t(k - 1)];
        if (sh_->AutoLegends()) {
            // Zero bytes stand for a legend that is left to the automatic rule.
            o.legend[0] = o.legend[1] = 0;
        } else {
            // Leading part only: after trimming, the first two characters are kept and missing
            // ones become zero, so "A" is stored as 'A' and 0.
            const std::string t = Trimmed(grid_.GetCellText(k, kColLegend), 24).substr(0, 2);
            o.legend[0] = t.size() > 0 ? t[0] : 0;
            o.legend[1] = t.size() > 1 ? t[1] : 0;
        }
        // With codes 0 to 3 the value follows from the position, so the entry's own value is left
        // as it is.
        if (code != 4) continue;
        const std::string v = Trimmed(grid_.GetCellText(k, kColValue), 24);
        if (v.empty()) {
            o.stat = Scale_NoValue();
            continue;
        }
        bool number = false;
        const float f = RptDlg_ReadFloat(v, &number);
        if (checks && (!number || IsNoValue(f))) {
            Note(RptDlg_Fmt("The statistical value for output bin %d must be a number, or blank "
                            "to be ingnored in means.",
                            k)
                     .c_str());
            return false;
        }
        // Reached with a non-number only when checks is off; the entry then counts as having no
        // value instead of stopping the store.
        o.stat = number ? f : Scale_NoValue();
    }
    return true;
}
