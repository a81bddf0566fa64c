// The pick list of answer entry: the pane under the edit pane that lists
// the answers the current position may take (the boxes of a checkbox or
// forced-rank scale, the steps of a rating, or the answers given before to a
// written, number or date/time question and to the Other text). Picking
// entries puts their answer into the edit pane's answer box; a double-click
// also commits it and steps on. While the user types, the edit pane has the
// list mark the entries the typed text names.
#pragma once

#include <cstdint>

#include "platform/ui/dialog.h"

class CDEntAnsView : public pui::Dialog {
public:
    enum : int {
        kTitle = 2605,
        kSingleList = 3456, // the list for single answers
        kMultiList = 3457,  // for several answers: kSingleList | list-mode bit
        kRefresh = 2602,
        kNoList = 2606,
    };
    // The command of the frame that rebuilds the lists of answers given
    // before.
    enum : int { kCmdRefreshLists = 32775 };

    CDEntAnsView();
    ~CDEntAnsView() override;

    // Takes the margins of the lists and the button from the form as it was
    // laid out; the frame calls it once the panes are made.
    void MeasureLayout();
    // The selected entries become the answer box's text.
    void PickSelection();
    // The list the current question uses.
    int ListInUse() const;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    intptr_t OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

private:
    void Refresh();
    void Mark(const char* text);
    void LayOut(int cx, int cy);

    int margin_ = -1, listTop_ = -1, freeBelow_ = -1, buttonLeft_ = -1, buttonRise_ = -1;
};
