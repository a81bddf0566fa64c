// The report labels dialog: every question's report label and the 42 report
// labels of the project in one list, each editable in a rich box on the text
// palette and resettable to its default; a label's text can become the
// user's own default ("Make Default", written to the settings store at
// once). The question store and the label set change only on OK, under one
// undo step "Report Label Edits".
#pragma once

#include "platform/ui/ui.h"

#include <cstdint>
#include <string>
#include <vector>

class CRptLblDlg : public pui::Dialog {
public:
    enum : int {
        kTemplateId = 1392,
        kList = 4226,
        kEditor = 4229,
        kCaption = 4227,
        kText = 4230,
        kMakeDefault = 4905,
        kReset = 4906,
        kResetAll = 5321,
        kHelpTopic = 280,
    };
    explicit CRptLblDlg(pui::Wnd* parent);

    int QuestionCount() const { return qCount_; }
    int Current() const { return cur_; }
    const std::string& EntryText(int e) const { return texts_[size_t(e)]; }
    // A question's default name: its grid cell's label when it stands in a
    // grid, else its text as one plain line of at most 200 characters.
    static std::string DefaultName(int q);

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnHelp() override;
    void OnDestroy() override;

private:
    bool IsQuestion(int e) const { return e >= 0 && e < qCount_; }
    int LabelNo(int e) const { return e - qCount_ + 1; }
    std::string RowText(int e, const std::string& plain) const;
    void WriteRow(int e);
    void Select(int e);
    void TakeBack();
    void ResetEntry(int e);
    void ResetOne();
    void ResetAll();
    void MakeDefault();
    void Typed();

    int qCount_ = 0;
    std::vector<std::string> texts_; // formatted texts, questions then labels
    std::vector<bool> reset_;        // per question: reset in this dialog
    int cur_ = -1;
    bool busy_ = false;
};

// Edit > Report Labels...: the dialog, modally, inside a project update.
int RptLbl_RunDialog(pui::Wnd* parent);
