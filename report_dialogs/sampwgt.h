// The sample weights dialog of a form select: one to three single-answer
// checkbox questions and, per answer position, a target percent (from which
// the weights are worked out against the answers of the forms the select
// passes) or a weight typed directly. OK hands the select a new weighting
// list.
#pragma once

#include "app/dlg_grid.h"
#include "platform/ui/ui.h"

#include <cstdint>
#include <vector>

struct FORM_SEL;

class CSampWgtDlg : public pui::Dialog {
public:
    enum : int {
        kTemplateId = 1408,
        kGrid = 4467,
        kTarget = 4465,
        kDirect = 4466,
        kHelpTopic = 13,
        kSets = 3,
    };
    explicit CSampWgtDlg(pui::Wnd* parent);

    // The select whose weights are set, and the number of the listed select
    // it is a working copy of (0 none): the percents of its passing forms
    // come from the working copy's rule.
    void SetSelect(FORM_SEL* s, int editing = 0);

    void SetupSet(int question, int set); // set 1 to 3
    void Refill();
    // 1 when the weights were handed to the form select.
    int CheckAndSave();

    int Mode() const { return direct_; }
    int Shown() const { return shown_; }
    int Positions(int set) const { return int(sets_[size_t(set - 1)].weight.size()); }
    int Question(int set) const { return sets_[size_t(set - 1)].question; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnHelp() override;

private:
    struct SET {
        int16_t question = 0;
        // One per answer position with the extras (n/a, Other): the
        // percent of the passing forms that gave it, the target and the
        // weight, in double until they are stored.
        std::vector<double> sample;
        std::vector<double> target;
        std::vector<double> weight;
    };
    static int ListId(int set);
    static int RadioId(int set);
    void FillLists();
    void QuestionChosen(int set);
    void Show(int set);
    void ModeChosen(int direct);
    void CellEdited(int row, int col);
    void ShowTotal();
    void Note(const char* text);

    CDlgGridCntl grid_;
    bool busy_ = false;
    FORM_SEL* sel_ = nullptr;
    int editing_ = 0;
    uint32_t direct_ = 0;
    int16_t shown_ = 0;
    SET sets_[kSets];
};
