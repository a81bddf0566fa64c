// What the grid sheet's pages share among themselves: the labels of the
// working grid's entries in one language, the answer-area bits of a column,
// the entry styles in the order each scale category offers them, and the
// warning box of the sheet. Not for other folders.
#pragma once

#include "appstate/appglob.h"
#include "editing/scale_util.h"
#include "platform/ui/ui.h"
#include "questionnaire/languages.h"
#include "questionnaire/qst_ansarea.h"
#include "questionnaire/qst_edit.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "tiles/tile_rcd.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace gridsheet {

constexpr int kLabelMax = 200;
constexpr int kRptLineMax = 98;
constexpr int kShownLabelMax = 100;
constexpr const char* kCaption = "Question Grid";
// The final checks' refusals of a grid without a labelled question row and
// without a scale column.
constexpr const char* kNoRowsText =
    "There are no question labels to be saved. A grid must have at least one labeled question.";
constexpr const char* kNoColsText =
    "There are no scaled columns to be saved. A grid must have at least one scale.";

inline QST_STORE* QStore() {
    return Qst_ProjectStore();
}
inline const SCALE_LIST* Scales() {
    QST_STORE* s = QStore();
    return s ? s->scales : nullptr;
}
// The depth of the error stack (what a step adds is taken back with
// scaleutil::DropErrors).
inline int Depth() {
    return App_GetUtil()->ErrStat_HowMany();
}

inline void Warn(pui::Wnd* owner, const std::string& text, const char* caption = kCaption) {
    pui::MessageBox(owner, text, caption, pui::kMbOk | pui::kMbIconWarning);
}

inline int Layout(const ANS_AREA& a) {
    return int(a.flags & ANS_F_LAYOUT);
}
inline bool HasBoxes(const ANS_AREA& a) {
    return (a.flags & ANS_F_BOX_LAYOUT) != 0;
}
inline int LabelStyle(const BOX_LAYOUT& b) {
    return int((b.flags & BOX_F_LABEL_STYLE) >> 12);
}
// Labels above the boxes (bit 5 of a grid column's area) for the box-label
// styles that put them there.
inline void SetLabelsAbove(GRID_EDIT_COL* c) {
    const int s = LabelStyle(c->box);
    const bool above = HasBoxes(c->ans) && s >= 2 && s <= 6;
    c->ans.flags =
        uint16_t(above ? c->ans.flags | ANS_F_RIGHT_OF_TEXT : c->ans.flags & ~ANS_F_RIGHT_OF_TEXT);
}

// A label's plain text in the slot (empty when the slot holds none), at most
// n characters.
inline std::string LabelText(const LANG_TEXT_SET* set, int slot, int n = kLabelMax) {
    return set && !Lang_IsTextUnset(set, slot) ? scaleutil::PlainOf(Lang_GetText(set, slot, 1), n)
                                               : std::string();
}
// The same on one line, as the lists show labels.
inline std::string LabelLine(const LANG_TEXT_SET* set, int slot, int n = kLabelMax) {
    return scaleutil::OneLine(LabelText(set, slot, n));
}
// A text made into one plain line of a report label.
inline std::string RptLine(const std::string& text) {
    char line[kRptLineMax + 2] = "";
    Qst_TextToPlainLine(Qst_ProjectStore(), line, text.c_str(), kRptLineMax);
    return line;
}
// Stores a label and its one-line report form in the slot, unless the label
// reads as before (its formatting and its report label are then kept).
inline void PutLabel(LANG_TEXT_SET* label, LANG_TEXT_SET* rpt, int slot, const std::string& text) {
    if (!label || !rpt) return;
    if (!Lang_IsTextUnset(label, slot) && LabelText(label, slot) == text) return;
    Lang_SetText(label, slot, text.c_str());
    Lang_SetText(rpt, slot, RptLine(text).c_str());
}

// Entry layout codes in the order each scale category offers them: check-box
// and rating scales first, every other scale second.
constexpr int kBoxFirstOrder[17] = {4, 8, 12, 13, 11, 10, 5, 6, 3, 2, 1, 9, 7, 14, 15, 16, 17};
constexpr int kWrittenFirstOrder[17] = {1, 2, 3, 16, 15, 14, 17, 9, 7, 4, 5, 6, 8, 10, 11, 12, 13};
inline const int* EntryOrder(int scaleKind) {
    return scaleKind == SC_CHECKBOX || scaleKind == SC_RATING ? kBoxFirstOrder : kWrittenFirstOrder;
}

} // namespace gridsheet

namespace gridsheet {

// The number a field begins with; "auto", an empty field and other words
// read as 0.
inline long FieldNumber(const std::string& text) {
    const std::string t = scaleutil::Trim(text);
    char* end = nullptr;
    const long v = std::strtol(t.c_str(), &end, 10);
    return end == t.c_str() ? 0 : v;
}

} // namespace gridsheet
