// Figure cloning ("Clone Figure", dialog 1366): copies of the one selected
// report figure for other questions. The user checks the questions in a
// grid; each copy is the same figure for its own question, inserted after
// the source in question order, all in one undo step "Clone Figures".
#pragma once

#include "app/dlg_grid.h"
#include "platform/ui/ui.h"
#include "tiles/tile_ref.h"

#include <vector>

struct DOCUMENT;
struct FIGURE;

class CFigClone : public pui::Dialog {
public:
    enum : int {
        kTemplateId = 1366,
        kHeading = 3942,
        kGrid = 3947,
        kSetAll = 3946,
        kClearAll = 3944,
        kNewPage = 3945,
        kHelpTopic = 250,
    };
    CFigClone(pui::Wnd* parent, DOCUMENT* doc);

    // Checks that the selection of the document can be cloned; false after
    // the refusal's message.
    bool CheckSelection();
    CDlgGridCntl& GridCntl() { return grid_; }
    // The copies made by the last OK.
    int Made() const { return made_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void Refuse(const char* text);
    void MarkAll(bool on);
    // Inserts one copy for each question; stops at a figure or tile limit.
    void Clone(const std::vector<int>& questions);

    pui::Wnd* parent_ = nullptr;
    DOCUMENT* doc_ = nullptr;
    int docNum_ = 0;
    int at_ = 0; // the source tile in the body list
    TILE_REF tile_{};
    FIGURE* fig_ = nullptr;
    int made_ = 0;
    CDlgGridCntl grid_;
};

// Insert > Clone Figures...: the selection of the document (the active one)
// is checked, then the dialog runs inside an update bracket.
void Fig_RunCloneDialog(pui::Wnd* parent, DOCUMENT* doc);
