// The insert-elsewhere question (dialog 1404): when a project has several
// questionnaires, whether a new question or grid tile also goes into the
// other questionnaires or the master one, and where the new tile stands
// among its neighbours so that the copies go to the same spot. The sheets
// that insert tiles make it while they validate and hand its rules to the
// apply of their edit set.
#pragma once

#include "platform/ui/ui.h"
#include "questionnaire/qst_edit.h"

class CInsMultiQ : public pui::Dialog {
public:
    explicit CInsMultiQ(pui::Wnd* parent);
    // 1 when the dialog must be shown; 0 when not (not eligible, or the
    // project's remembered choice applies and became the choice):
    // Qst_PrepInsertRules.
    int Prepare(QST_EDIT_SET* set, int mode, int doc);
    const QST_INSERT_RULES& Rules() const { return rules_; }
    int Choice() const { return rules_.choice; }

protected:
    bool OnInitDialog() override;

private:
    friend int InsMulti_Ask(QST_INSERT_RULES* rules);
    void Choose(int choice);
    QST_INSERT_RULES rules_{};
};

// The edit sets' askInsertRules (QST_EDIT_HOOKS): the dialog over prepared
// rules, for the callers without a sheet of their own (the questionnaire
// import); 1 with the choice in the rules, 0 cancelled.
int InsMulti_Ask(QST_INSERT_RULES* rules);
