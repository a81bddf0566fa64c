/*
 * Pairs imported questions and grid columns with project scales and hands the pairs back to the
 * import record at the end. OnInitDialog turns the record into steps_, and every move ends in
 * ShowStep, which fills the scale list and the descriptions for steps_[cur_]. The selection in the
 * list reaches its step through KeepChoice, which Next, Last and OnOK call before they go on. In
 * skip mode the moves stay between firstOpen_ and lastOpen_, which FindOpenSteps computes. Choices
 * stay in the steps until OnOK applies them, while scales made or modified in the editor go to the
 * project's list at once.
 */
#include "interchange_ui/imp_qstsc_dlg.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "appstate/appglob.h"
#include "editing/scale_dlg.h"
#include "interchange/imp_scale.h"
#include "platform/ui/seam.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_edit.h"
#include "questionnaire/scale_list.h"
#include "resources/gdix_icons.h"

namespace {

constexpr int kHelpText = 22, kHelpXml = 20;
// The highest list data that is looked up as a scale number. ShowSelected describes anything above
// it as not applicable.
constexpr int kNotApplicable = 999;

// Null when there is no project store; FillList and RunEditor then count no scales. The list is
// fetched anew at each use because the editor can change it while the dialog is open.
SCALE_LIST* Scales() {
    QST_STORE* s = Qst_ProjectStore();
    return s ? s->scales : nullptr;
}

} // namespace

CImpQstScDlg::CImpQstScDlg(pui::Wnd* parent, QSTNR_IMPORT* imp, DOCUMENT* doc, int slot)
    : Dialog(kTemplate, parent), imp_(imp), doc_(doc), slot_(slot) {
    On(pui::Notify::Clicked, kSkip, [this] { ApplySkip(); });
    On(pui::Notify::Clicked, kNext, [this] { Next(); });
    On(pui::Notify::Clicked, kLast, [this] { Last(); });
    On(pui::Notify::SelChange, kScales, [this] { ShowSelected(); });
    // The numbers are the scale editor's modes: 5 copies the selected scale, 1 inserts a new one
    // and 2 modifies the selected one.
    On(pui::Notify::Clicked, kCopy, [this] { RunEditor(5); });
    On(pui::Notify::Clicked, kInsert, [this] { RunEditor(1); });
    On(pui::Notify::Clicked, kModify, [this] { RunEditor(2); });
    On(pui::Notify::Clicked, kHelp, [this] { App_HelpPage(TextForm() ? kHelpText : kHelpXml); });
}

// Finds the imported definition of a step: the item's own scale for a question, the entry in
// colScales for a grid column. Any index out of range gives null, so callers must expect a step
// without a definition.
IMPORTED_SCALE* CImpQstScDlg::ScaleOf(const STEP& s) const {
    if (!imp_ || s.item < 0 || s.item >= imp_->itemCount) return nullptr;
    const QSTNR_IMPORT_ITEM& it = imp_->items[s.item];
    const int index = s.column < 0                             ? it.scale
                      : it.colScales && s.column < it.colCount ? it.colScales[s.column]
                                                               : -1;
    return index >= 0 && index < imp_->scaleCount ? &imp_->scales[index] : nullptr;
}

bool CImpQstScDlg::OnInitDialog() {
    Item(kCopy).SetImage(GDIx_iconCamera());
    Item(kInsert).SetImage(GDIx_iconInsV());
    Item(kModify).SetImage(GDIx_iconModH());
    steps_.clear();
    // Items without a tile get no step. The columns of a grid are pushed one after another from
    // column 0, and OnOK relies on that when it gathers a grid's choices.
    for (int i = 0; imp_ && i < imp_->itemCount; ++i) {
        const QSTNR_IMPORT_ITEM& it = imp_->items[i];
        if (it.kind == QIMP_QUESTION && it.tile > 0)
            steps_.push_back({i, -1, 0, 0});
        else if (it.kind == QIMP_GRID && it.tile > 0)
            for (int c = 0; c < it.colCount; ++c)
                steps_.push_back({i, c, 0, 0});
    }
    if (TextForm()) {
        ShowItem(kImpLabel, false);
        ShowItem(kImpInfo, false);
        ShowItem(kSkip, false);
        SetText("Text Questionnaire Import Scale Setting");
    } else {
        for (STEP& s : steps_) {
            int single = 0;
            // A definition that fits exactly one project scale gets it as its choice with changed
            // left at 0, so the step counts as settled from the start.
            if (const IMPORTED_SCALE* sc = ScaleOf(s))
                if (ImpScale_FindMatches(sc, doc_, slot_, nullptr, &single) == 1) s.choice = single;
        }
        SetText("XML Questionnaire Import Scale Matchup");
    }
    cur_ = 0;
    // The box is checked in the text form as well, where it is hidden. No step has a choice yet
    // there, so skipping passes over nothing.
    CheckItem(kSkip, 1);
    ApplySkip();
    return true;
}

// Both ends stay -1 when every step is settled. With steps settled, open, settled, open they
// become 1 and 3.
void CImpQstScDlg::FindOpenSteps() {
    firstOpen_ = lastOpen_ = -1;
    for (int i = 0; i < int(steps_.size()); ++i)
        if (!Settled(steps_[size_t(i)])) {
            if (firstOpen_ < 0) firstOpen_ = i;
            lastOpen_ = i;
        }
}

void CImpQstScDlg::ApplySkip() {
    skip_ = IsItemChecked(kSkip) != 0;
    if (skip_) FindOpenSteps();
    ShowStep(0);
}

// Moves by -1, 0 or 1 from the current step and shows the step it lands on. The target is first
// held inside the list and then, in skip mode, inside the open range.
void CImpQstScDlg::ShowStep(int move) {
    const bool none = steps_.empty() || (skip_ && firstOpen_ < 0);
    const bool xml = !TextForm();
    for (int id : {kItemText, kScales, kDefLabel, kScaleDef, kCopy, kInsert, kModify, kListLabel})
        ShowItem(id, !none);
    if (xml) {
        ShowItem(kImpLabel, !none);
        ShowItem(kImpInfo, !none);
    }
    // Leaving here keeps steps_[cur_] from being read when the list is empty.
    if (none) {
        SetItemText(kStepLabel, "All tiles matched scales unambiguously");
        return;
    }
    const int count = int(steps_.size());
    int c = cur_ < 0 ? 0 : cur_ + move;
    if (c < 0) c = 0;
    if (c >= count) c = count - 1;
    if (skip_) {
        if (c < firstOpen_) c = firstOpen_;
        if (c > lastOpen_) c = lastOpen_;
        // Settled steps are passed over in the direction of the move. If only steps 1 and 4 of
        // five are open, a move of 1 from step 1 tries 2 and 3 and stops at 4.
        const int dir = move > 0 ? 1 : -1;
        while (c >= firstOpen_ && c <= lastOpen_ && Settled(steps_[size_t(c)]))
            c += dir;
        if (c < firstOpen_ || c > lastOpen_) {
            // Nothing open that way: the nearest open step the other way.
            c = cur_ < 0 ? firstOpen_ : cur_;
            while (c >= firstOpen_ && c <= lastOpen_ && Settled(steps_[size_t(c)]))
                c -= dir;
            if (c < firstOpen_ || c > lastOpen_) c = firstOpen_;
        }
    }
    cur_ = c;
    const STEP& s = steps_[size_t(cur_)];
    if (s.column < 0) {
        SetItemText(kStepLabel, "For Question:");
    } else {
        // Columns count from 0 in the record and from 1 on screen, so column 0 reads "For Grid
        // Column 1:".
        char t[60];
        std::snprintf(t, sizeof t, "For Grid Column %d:", s.column + 1);
        SetItemText(kStepLabel, t);
    }
    FillList();
    const QSTNR_IMPORT_ITEM& it = imp_->items[s.item];
    std::string text = it.text ? it.text : "";
    if (s.column >= 0 && it.colLabels && it.colLabels[s.column])
        text += std::string("\r\nColumn: ") + it.colLabels[s.column];
    SetItemText(kItemText, text);
    if (xml) ImpScale_Describe(ScaleOf(s), &Item(kImpInfo));
    ShowSelected();
}

// Each entry carries its scale number as data, because its position differs from the number once
// the matches are put on top.
void CImpQstScDlg::FillList() {
    pui::Control& list = Item(kScales);
    list.ResetContent();
    const STEP& s = steps_[size_t(cur_)];
    SCALE_LIST* scales = Scales();
    const int count = scales ? scales->count : 0;
    auto name = [&](int n) {
        const SCALE_RCD* r = Scale_GetRecord(scales, n);
        return std::string(r && r->name ? r->name : "");
    };
    int select = -1;
    if (TextForm()) {
        for (int n = 1; n <= count; ++n) {
            const int at = list.AddString(name(n), n);
            if (n == s.choice) select = at;
        }
        const int at = list.AddString("Text tile - no scale", kQImpTextTileChoice);
        if (s.choice == kQImpTextTileChoice) select = at;
        SetItemText(kListLabel, "Assign Scale:");
    } else {
        const IMPORTED_SCALE* sc = ScaleOf(s);
        // One bit per scale number: scale 10 is bit 2 of byte 1. For 20 scales this makes 28 / 8 +
        // 1 = 4 bytes, and scale 20 lies in byte 2.
        std::vector<uint8_t> bits(size_t(count + 8) / 8 + 1, 0);
        const int matches = sc ? ImpScale_FindMatches(sc, doc_, slot_, bits.data(), nullptr) : 0;
        auto matched = [&](int n) { return (bits[size_t(n / 8)] & (1u << (n % 8))) != 0; };
        // The first pass adds the matches with a star, the second the rest, so each group stays in
        // order of scale number.
        for (int pass = 0; pass < 2; ++pass)
            for (int n = 1; n <= count; ++n) {
                if (matched(n) != (pass == 0)) continue;
                const int at = list.AddString((pass == 0 ? "* " : "  ") + name(n), n);
                if (n == s.choice) select = at;
            }
        SetItemText(kListLabel,
                    matches > 0 ? "Assign Scale (* are best matches):" : "Assign Scale:");
    }
    list.SetCurSel(select);
}

void CImpQstScDlg::ShowSelected() {
    pui::Control& list = Item(kScales);
    const int sel = list.GetCurSel();
    const intptr_t data = sel >= 0 ? list.GetItemData(sel) : 0;
    SCALE_LIST* scales = Scales();
    const SCALE_RCD* r =
        data > 0 && data <= kNotApplicable ? Scale_GetRecord(scales, int(data)) : nullptr;
    if (r) {
        Scale_SetDescriptionText(r, &Item(kScaleDef), slot_, kScDescriptionLines);
    } else {
        SetItemText(kScaleDef, data > kNotApplicable ? "Not applicable" : "");
    }
    // Scales numbered up to scales->fixed and those flagged kScProtected can be neither copied nor
    // modified here. Inserting does not depend on the selection and stays available.
    const bool editable = r && scales && data > scales->fixed && !(r->flags & kScProtected);
    EnableItem(kCopy, editable);
    EnableItem(kModify, editable);
}

// Stores the list selection in the current step. Without a selection the former choice stands.
void CImpQstScDlg::KeepChoice() {
    if (cur_ < 0 || cur_ >= int(steps_.size())) return;
    pui::Control& list = Item(kScales);
    const int sel = list.GetCurSel();
    const intptr_t data = sel >= 0 ? list.GetItemData(sel) : 0;
    if (data <= 0) return;
    STEP& s = steps_[size_t(cur_)];
    // Once set, the mark stays, even if the user returns to the first scale. Settled is then
    // false, so the step can still be reached in skip mode.
    if (s.choice != int(data)) s.changed = 1;
    s.choice = int(data);
}

// At the last step, or the last open one in skip mode, this does nothing; the selection there is
// stored by OnOK.
void CImpQstScDlg::Next() {
    if (steps_.empty() || cur_ >= int(steps_.size()) - 1) return;
    if (skip_ && (firstOpen_ < 0 || cur_ >= lastOpen_)) return;
    KeepChoice();
    ShowStep(1);
}

// Goes one step back, with the same limits as Next at the other end.
void CImpQstScDlg::Last() {
    if (cur_ <= 0) return;
    if (skip_ && (firstOpen_ < 0 || cur_ <= firstOpen_)) return;
    KeepChoice();
    ShowStep(-1);
}

void CImpQstScDlg::RunEditor(int mode) {
    if (cur_ < 0 || cur_ >= int(steps_.size())) return;
    SCALE_LIST* scales = Scales();
    pui::Control& list = Item(kScales);
    const int sel = list.GetCurSel();
    const int selected = sel >= 0 ? int(list.GetItemData(sel)) : 0;
    STEP& s = steps_[size_t(cur_)];
    int made = 0;
    if (mode == 1) {
        SCALE_RCD templ;
        Scale_InitRecord(&templ, -1, 0);
        if (TextForm())
            Scale_InitRecord(&templ, SC_CHECKBOX, 1);
        else
            ImpScale_MakeScale(ScaleOf(s), &templ);
        // The new scale gets the number after the last one: with 12 scales it is 13.
        made = Scale_RunEditDlg(this, 1, (scales ? scales->count : 0) + 1, nullptr, doc_, &templ);
        // An inserted scale took the record's parts into the list.
        if (made <= 0) Scale_FreeParts(&templ, -1);
    } else {
        if (selected < 1 || selected > kNotApplicable) return;
        made = Scale_RunEditDlg(this, mode, selected, nullptr, doc_, nullptr);
    }
    // Modifying keeps the scale's number, so only a scale made by insert or copy becomes the
    // step's new choice.
    if (made > 0 && mode != 2) {
        s.changed = s.choice != made ? 1 : s.changed;
        s.choice = made;
    }
    // The step may just have become open, so the range is computed again. In the text form every
    // choice comes with the changed mark, so no step there is ever settled.
    if (!TextForm() && skip_) FindOpenSteps();
    FillList();
    ShowSelected();
}

void CImpQstScDlg::OnOK() {
    KeepChoice();
    int unassigned = 0;
    // Only question steps are counted; a grid column without a scale raises no question.
    for (const STEP& s : steps_)
        if (s.column < 0 && s.choice == 0) ++unassigned;
    if (unassigned) {
        char text[400];
        std::snprintf(text, sizeof text,
                      "%d steps have not had scales assigned and their\r\nimported scale "
                      "information will be lost if you Finish now.\r\nAll the question tiles have "
                      "been imported.\r\n\r\nOk to finish?",
                      unassigned);
        if (pui::MessageBox(this, text, "Finish Import XML Scales",
                            pui::kMbOkCancel | pui::kMbIconWarning) != pui::kIdOk)
            return;
    }
    for (size_t i = 0; i < steps_.size(); ++i) {
        const STEP& s = steps_[i];
        if (s.column < 0) {
            QImp_ApplyQstScale(imp_, s.item, s.choice);
            continue;
        }
        // A grid is applied once, at its column 0, with the choices of all its columns in order.
        // Three columns at steps 3 to 5 are collected at step 3, and steps 4 and 5 are passed
        // over.
        if (s.column != 0) continue;
        std::vector<int> choices;
        for (size_t k = i; k < steps_.size() && steps_[k].item == s.item; ++k)
            choices.push_back(steps_[k].choice);
        QImp_ApplyGridScales(imp_, s.item, choices.data(), int(choices.size()));
    }
    EndDialog(pui::kIdOk);
}

// Any answer but Yes keeps the dialog open with its choices. Yes ends it with 0 and leaves the
// import record without them.
void CImpQstScDlg::OnCancel() {
    if (pui::MessageBox(this,
                        "If you Cancel now the imported scale information will be lost.\r\nThe "
                        "question tiles have already been imported.\r\nbut you can remove them "
                        "with Undo.\r\n\r\nYes to cancel scale matchup?",
                        "Cancel Import XML Scales",
                        pui::kMbYesNo | pui::kMbIconWarning) == pui::kIdYes)
        EndDialog(0);
}
