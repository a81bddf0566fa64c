// The label grid and extended edit that the check-box and rank dialogs
// share.
#include "app/textpal.h"
#include "editing/scale_dlg.h"
#include "editing/scale_util.h"
#include "questionnaire/languages.h"

#include <cstdio>

using namespace scaleutil;

namespace {
// Keeps a label's text in step between a grid cell and the extended edit. Text typed in the
// extended edit shows in the grid at once, but reaches the label set on a line end or when
// StoreExtEdit runs; text typed in a cell goes to the label set first and then back into the
// extended edit. row_ is the row whose label the extended edit holds, or 0 for none. filling_ is
// set while the code itself changes controls, so that handlers ignore those changes.
enum : int { kColLabel = 1 };
constexpr int kLabelMax = 200;
} // namespace

CScDlg_Labels::CScDlg_Labels(int templateId, int kind, int helpTopic, CScEditor* editor,
                             pui::Wnd* parent)
    : CScDlg(templateId, kind, helpTopic, editor, parent) {
    On(pui::Notify::Changed, kScExtEdit, [this] { ExtEditChanged(); });
    // The palette takes up the control after this notice: the caption
    // follows from the event loop.
    On(pui::Notify::SetFocus, kScExtEdit, [this] { PostMessage(kMsgCaption); });
    On(pui::Notify::KillFocus, kScExtEdit, [this] { PostMessage(kMsgCaption); });
    OnMsg(kMsgCaption, [this](uintptr_t, intptr_t) {
        SetCaption();
        return intptr_t(0);
    });
    // The cell edit has to end before EnterKey moves the current cell. Returning 1 reports the key
    // as handled.
    OnMsg(GRID_MSG_KEY, [this](uintptr_t, intptr_t key) {
        if (filling_ || key != pui::kKeyEnter) return intptr_t(0);
        // The cell being typed into keeps its text.
        if (grid_.Grid()->IsEditing()) grid_.Grid()->EndEdit();
        EnterKey();
        return intptr_t(1);
    });
}

void CScDlg_Labels::AttachGrid(std::initializer_list<GRID_COL> cols) {
    RegisterLabelEdit(Rich(kScExtEdit), "");
    grid_.AttachToDlg(kScGrid, this, 0, 0, 1);
    grid_.Grid()->SetColCount(int(cols.size()));
    int col = 0;
    // Columns count from 1, and the first entry has to be the label column, since kColLabel is 1.
    for (const GRID_COL& c : cols)
        grid_.SetColumn(++col, c.header, c.align, c.kind);
}

std::vector<pui::RichCtl*> CScDlg_Labels::LabelEdits() {
    return {&Rich(kScExtEdit)};
}

int CScDlg_Labels::RowCount() const {
    return grid_.Grid() ? grid_.Grid()->GetRowCount() : 0;
}

bool CScDlg_Labels::PaletteOnExtEdit() {
    return TextPal_Get().IsCurrentEdit(&Rich(kScExtEdit));
}

void CScDlg_Labels::SetCaption() {
    char text[80];
    if (row_)
        std::snprintf(text, sizeof text, CaptionFormat(PaletteOnExtEdit()), row_);
    else
        std::snprintf(text, sizeof text, "%s", NoRowCaption());
    SetItemText(kScExtCaption, text);
    if (row_) RedrawRow(row_);
}

// Writes to the current row and language, so it has to run before either of them changes.
void CScDlg_Labels::StoreExtEdit() {
    LANG_TEXT_SET* set = LabelOf(row_);
    if (!set) return;
    const std::string text = ReadLabelEdit(Rich(kScExtEdit));
    // An unchanged empty label stays unset in the language.
    if (text.empty() && !Lang_GetText(set, ed_->CurLang(), 1)) return;
    Lang_SetText(set, ed_->CurLang(), text.c_str());
}

void CScDlg_Labels::LoadExtEdit() {
    LANG_TEXT_SET* set = LabelOf(row_);
    const char* t = set ? Lang_GetText(set, ed_->CurLang(), 1) : nullptr;
    LoadLabelEdit(Rich(kScExtEdit), t ? t : "");
    // With no label the box is empty and disabled, so no text can be typed that has no row to go
    // to.
    EnableItem(kScExtEdit, set != nullptr);
}

void CScDlg_Labels::SelectRow(int row) {
    // The old row's text has to be saved while row_ still points to it.
    if (row_ && row_ != row) StoreExtEdit();
    const int old = row_;
    row_ = row >= 1 && row <= RowCount() ? row : 0;
    LoadExtEdit();
    if (old && old != row_ && old <= RowCount()) RedrawRow(old);
    SetCaption();
}

void CScDlg_Labels::LabelCellStored(int row) {
    LANG_TEXT_SET* set = LabelOf(row);
    if (!set) return;
    const std::string text = grid_.Grid()->GetValue(row, kColLabel);
    if (text.empty() && !Lang_GetText(set, ed_->CurLang(), 1)) return;
    Lang_SetText(set, ed_->CurLang(), text.c_str());
    // Otherwise the extended edit would keep the old text, and the next StoreExtEdit would write
    // it over this one.
    if (row == row_) LoadExtEdit();
}

void CScDlg_Labels::ExtEditChanged() {
    if (filling_ || !row_) return;
    LANG_TEXT_SET* set = LabelOf(row_);
    if (!set) return;
    const std::string raw = ReadLabelEdit(Rich(kScExtEdit));
    const bool lineEnd = raw.find('\r') != std::string::npos || raw.find('\n') != std::string::npos;
    if (lineEnd) {
        // A typed line end moves on: the label keeps its text without it.
        Lang_SetText(set, ed_->CurLang(), OneLine(raw).c_str());
        // The reload takes the line end out of the box, which matters because SelectRow below
        // stores the box's text once more.
        LoadExtEdit();
    }
    const bool was = filling_;
    filling_ = true;
    // The cell can be read-only, as it is for a label with breaks, but still has to follow the
    // extended edit.
    const int saved = grid_.UnlockReadOnly();
    grid_.Grid()->SetValue(row_, kColLabel, OneLine(PlainOf(raw.c_str(), kLabelMax)));
    grid_.RestoreReadOnly(saved);
    filling_ = was;
    if (!lineEnd) return;
    if (row_ < RowCount()) {
        const int next = row_ + 1;
        // filling_ keeps the grid's notice from selecting the row, as SelectRow does so right
        // after.
        filling_ = true;
        grid_.Grid()->SetCurrentCell(next, kColLabel);
        filling_ = was;
        SelectRow(next);
    } else {
        LineEndAtLastRow();
    }
    GotoItem(kScExtEdit);
}

void CScDlg_Labels::LanguageChanged(int, int newSlot) {
    if (!SlotInUse(newSlot) || newSlot == ed_->CurLang()) return;
    // Storing first lets the fill below copy what was just typed. With the document in slot 0,
    // going from slot 1 to slot 2 fills unset texts, while going from 0 to 2 does not.
    StoreExtEdit();
    const int cur = ed_->CurLang(), doc = ed_->DocLang();
    // Between two languages that are not the document's, what is unset in
    // the new one starts as the old one's text.
    if (cur != doc && newSlot != doc)
        for (LANG_TEXT_SET* set : AllLabels())
            Lang_FillUnsetText(set, newSlot, cur);
    ed_->SetCurLang(newSlot);
    RedrawAll();
    LoadExtEdit();
}
