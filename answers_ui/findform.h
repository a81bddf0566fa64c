// Finding forms in answer entry: three navigators beside the answer-entry
// frame that list form numbers (a click makes that form current), and the
// Find Duplicates dialog that sets up the duplicate search.
//   Selection Navigator (1331): the forms a form select passes (with "All
//     Forms" every live form).
//   Same Navigator (1332): the forms whose answer to the current question
//     equals the current form's.
//   Duplicates Navigator (1333): sets of forms equal on every compared
//     question, each set led by its first form.
// The navigators live once per program; the frame makes their windows,
// hidden, when it opens and destroys them with itself. Each follows the
// current form (message 1058) and marks saved forms with "*" (1042).
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"

struct QST_RCD;
struct SCALE_RCD;

// What the three navigators share: the list of forms, marking, following
// the current form, going to a clicked form and closing.
class CDEntNavigator : public pui::Dialog {
public:
    int ListId() const { return listId_; }

protected:
    CDEntNavigator(int templateId, int listId);
    // Adds a line with form n, selected when n is the current form.
    void AddForm(const char* format, int n);
    void MarkSaved(int n);
    int FollowCurrent();
    void GotoClicked();
    // Loads the current form again (other forms were read meanwhile).
    static void ReloadCurrent();
    void OnCancel() override;
    virtual void OnShow() = 0;

    int listId_;
};

class CDEntFindSel : public CDEntNavigator {
public:
    CDEntFindSel();
    int16_t formSel = 0;
    void FillForms();

protected:
    bool OnInitDialog() override;
    void OnShow() override;

private:
    void RunSelDlg(int mode);
};

class CDEntFindSame : public CDEntNavigator {
public:
    CDEntFindSame();
    int qstNum = 0;
    int other = 0;
    const QST_RCD* qst = nullptr;
    const SCALE_RCD* scale = nullptr;
    int empty = 0;
    uint8_t value[32] = {};
    std::string text; // at most 10,000 characters
    void FillForms();

protected:
    void OnShow() override;

private:
    bool ByText() const;
};

class CDEntFindDups : public CDEntNavigator {
public:
    CDEntFindDups();
    int ignoreEmpty = 1;
    int16_t formSel = 0;
    // Questions not compared: question q is bit (q - 1) mod 8 of byte
    // (q - 1) div 8, so every question of the store (2000) has its bit.
    enum : int { kNotComparedBytes = 250 };
    uint8_t notCompared[kNotComparedBytes] = {};

    bool IsCompared(int q) const;
    void SetCompared(int q, bool on);
    void Describe();
    void FindDuplicates();
    bool FormsMatch(int a, int b);
    bool QuestionMatches(int q, int a, int b);

protected:
    void OnShow() override;
};

class CDEntSetDups : public pui::Dialog {
public:
    CDEntSetDups(pui::Wnd* parent, CDEntFindDups* navigator);

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void RunSelDlg(int mode);
    CDEntFindDups* nav_;
};

// The steps of the duplicate search's progress: forms x ((forms - 1) / 2).
int64_t DEnt_DupPairs(int forms);

// The program's navigators.
CDEntFindSel& DEnt_SelNavigator();
CDEntFindSame& DEnt_SameNavigator();
CDEntFindDups& DEnt_DupsNavigator();
// The frame's operations: navigator `which` (1 Selection, 2 Same,
// 3 Duplicates; others are not made here) made hidden over the frame, and
// its window destroyed (false: not one of these); Find Duplicates modal
// over the frame.
pui::Wnd* DEnt_MakeNavigator(int which, pui::Wnd* frame);
bool DEnt_DestroyNavigator(pui::Wnd* navigator);
void DEnt_RunFindDups(pui::Wnd* frame);
