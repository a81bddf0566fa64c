// Replace Answers (1016): one question's chosen answers replaced by another
// answer in every form of answer entry's survey data file. The question is
// the one of the current position; the user selects the answers to replace
// (boxes, rating values or the written answers given so far, and
// "[no answer]") and picks or types the new one. Protected, voided and
// deleted forms, forms whose tile a skip passes over and forms whose
// questionnaire lacks the question are left alone and counted.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/dialog.h"

struct QST_RCD;
struct SCALE_RCD;
struct ANS_VALUE_LIST;

class CAnsReplace : public pui::Dialog {
public:
    explicit CAnsReplace(pui::Wnd* parent);
    ~CAnsReplace() override;

    // Set by the command before the dialog runs.
    int textAns = 0;  // answers compared and stored as text
    int typeMode = 0; // the new answer is typed instead of picked
    int qstNum = 0;
    const QST_RCD* qst = nullptr;
    const SCALE_RCD* scale = nullptr;
    int kind = 0;
    // The distinct answers given so far; null: collected from the forms.
    ANS_VALUE_LIST* writAns = nullptr;
    int otherText = 0; // the current position is the Other text

    // Item data of the "[no answer]" line.
    enum : int { kNoAnswer = 0xFFFF };

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void ShowTypeMode();
    void AddLine(const std::string& listText, const std::string& comboText, int data,
                 const std::string& full);
    // 1 when the run went through (or failed, closing answer entry): the
    // dialog ends; 0 when it stays.
    int Replace();
    // The whole text of each list line, for text answers.
    std::vector<std::string> full_;
    ANS_VALUE_LIST* ownList_ = nullptr;
};

// The frame's Answer Replace: the dialog for the question of the current
// position.
void AnsRpl_RunDlg(pui::Wnd* frame);
