// The Data Piping page of the Embedded Wexform sheet: every change goes
// straight into the sheet's settings copy.
#include <cstdio>
#include <string>

#include "appstate/appglob.h"
#include "publish_ui/embedded.h"
#include "publish_ui/pipe_dlg.h"
#include "resources/gdix_icons.h"
#include "webgen/web_config_pipes.h"

namespace {

// The controls of one list: the list, insert, edit, delete, copy, up, down.
struct LIST_IDS {
    int list, ins, mod, del, copy, up, down;
    const char* what; // "Pipe-In" or "Pipe-Out"
};
// The row number doubles as the list number that the methods compare with PIPE_LIST_IN, so the
// pipe-in row has to stay first and both rows keep their place.
const LIST_IDS kIds[2] = {{4687, 4689, 4691, 4693, 4695, 4738, 3316, "Pipe-In"},
                          {4699, 4702, 4704, 4706, 4708, 4739, 3317, "Pipe-Out"}};

enum : int { kStatusButton = 3318, kStatusDelete = 3319, kStatusText = 4767 };

} // namespace

bool CEmbdPipes::OnInitDialog() {
    // The handlers capture list by value, because the loop variable is gone by the time a button
    // is clicked.
    for (int list = 0; list < 2; list++) {
        const LIST_IDS& c = kIds[list];
        Item(c.ins).SetImage(GDIx_iconInsH());
        Item(c.mod).SetImage(GDIx_iconModH());
        Item(c.del).SetImage(GDIx_iconDelH());
        Item(c.copy).SetImage(GDIx_iconCamera());
        On(pui::Notify::Clicked, c.ins, [this, list] { Insert(list); });
        On(pui::Notify::Clicked, c.mod, [this, list] { Edit(list, PIPE_MODE_EDIT); });
        On(pui::Notify::Clicked, c.copy, [this, list] { Edit(list, PIPE_MODE_COPY); });
        On(pui::Notify::Clicked, c.del, [this, list] { Delete(list); });
        On(pui::Notify::Clicked, c.up, [this, list] { Move(list, -1); });
        On(pui::Notify::Clicked, c.down, [this, list] { Move(list, 1); });
        On(pui::Notify::SelChange, c.list, [this] { UpdateButtons(); });
    }
    On(pui::Notify::Clicked, kStatusButton, [this] { EditStatus(); });
    On(pui::Notify::Clicked, kStatusDelete, [this] { DeleteStatus(); });
    FillPipeInList(1);
    FillPipeOutList(1);
    ShowStatus();
    return true;
}

void CEmbdPipes::FillPipeInList(int n) {
    FillList(PIPE_LIST_IN, n);
}

void CEmbdPipes::FillPipeOutList(int n) {
    FillList(PIPE_LIST_OUT, n);
}

// n is the 1-based pipe number to select. With three pipes, n = 3 selects row 2, while 0 or 4
// falls outside the range and selects row 0.
void CEmbdPipes::FillList(int list, int n) {
    pui::Control& l = Item(kIds[list].list);
    DATA_PIPE* const* slots = list == PIPE_LIST_IN ? web_->pipeIn : web_->pipeOut;
    const int count = list == PIPE_LIST_IN ? web_->pipeInCount : web_->pipeOutCount;
    l.ResetContent();
    for (int i = 0; i < count; i++)
        l.AddString(Pipe_Slot(slots, i)->name);
    // The blank row after the last pipe gives Insert a row number equal to the pipe count. Edit,
    // Delete and Move reject that row through their range checks.
    l.AddString("");
    l.SetCurSel(n >= 1 && n <= count ? n - 1 : 0);
    UpdateButtons();
}

// Sets the buttons of both lists and of the status pipe from the settings copy, so one call after
// a change is enough. With three pipes, row 0 can only move down, row 2 only up, and the blank row
// 3 leaves just the insert button on.
void CEmbdPipes::UpdateButtons() {
    for (int list = 0; list < 2; list++) {
        const LIST_IDS& c = kIds[list];
        const int count = list == PIPE_LIST_IN ? web_->pipeInCount : web_->pipeOutCount;
        const int sel = Item(c.list).GetCurSel();
        const bool pipe = sel >= 0 && sel < count;
        // An empty list is disabled but its insert button stays on, so the first pipe can still be
        // added. Insert then turns a missing selection into position 0.
        EnableItem(c.list, count > 0);
        EnableItem(c.ins, true);
        for (int id : {c.mod, c.del, c.copy})
            EnableItem(id, pipe);
        EnableItem(c.up, pipe && sel > 0);
        EnableItem(c.down, pipe && sel < count - 1);
    }
    const bool status = Pipe_Status(web_) != nullptr;
    SetItemText(kStatusButton, status ? "Edit" : "Add");
    EnableItem(kStatusDelete, status);
}

void CEmbdPipes::Insert(int list) {
    const int sel = Item(kIds[list].list).GetCurSel();
    const int n = Pub_EditPipe(this, PIPE_MODE_INSERT, doc_, web_,
                               list == PIPE_LIST_IN ? "Insert Pipe-In" : "Insert Pipe-Out", list,
                               sel < 0 ? 0 : sel, list == PIPE_LIST_IN ? 0 : 1);
    // A positive result is used as the 1-based number of the pipe to select; zero or less leaves
    // the list as it was.
    if (n > 0) FillList(list, n);
}

// Serves both the edit and the copy button; mode picks the caption and is passed on. The list is
// filled again afterwards because a name or the number of pipes may differ.
void CEmbdPipes::Edit(int list, int mode) {
    const int count = list == PIPE_LIST_IN ? web_->pipeInCount : web_->pipeOutCount;
    const int sel = Item(kIds[list].list).GetCurSel();
    if (sel < 0 || sel >= count) return;
    const char* caption = mode == PIPE_MODE_EDIT
                              ? (list == PIPE_LIST_IN ? "Edit Pipe-In" : "Edit Pipe-Out")
                              : (list == PIPE_LIST_IN ? "Copy Pipe-In" : "Copy Pipe-Out");
    const int n = Pub_EditPipe(this, mode, doc_, web_, caption, list, sel, 0);
    if (n > 0) FillList(list, n);
}

void CEmbdPipes::Delete(int list) {
    DATA_PIPE** slots = list == PIPE_LIST_IN ? web_->pipeIn : web_->pipeOut;
    int16_t* count = list == PIPE_LIST_IN ? &web_->pipeInCount : &web_->pipeOutCount;
    const int sel = Item(kIds[list].list).GetCurSel();
    if (sel < 0 || sel >= *count) return;
    DATA_PIPE* p = Pipe_Slot(slots, sel);
    char text[96];
    std::snprintf(text, sizeof text, "You asked to delete %s %d: %s.  Ok?", kIds[list].what,
                  sel + 1, p->name);
    if (pui::MessageBox(this, text, kIds[list].what, pui::kMbOkCancel | pui::kMbIconQuestion) !=
        pui::kIdOk)
        return;
    // This works on a local copy of the pointer, so the slot keeps its old value until the steps
    // below overwrite it.
    Pipe_FreeHeld(&p);
    // Closes the gap so that the used slots stay contiguous. Deleting row 1 of four moves slots 2
    // and 3 down to 1 and 2, the count becomes 3, and slot 3 is cleared so that no pipe sits in
    // two slots.
    for (int i = sel; i + 1 < *count; i++)
        Pipe_SetSlot(slots, i, Pipe_Slot(slots, i + 1));
    --*count;
    Pipe_SetSlot(slots, *count, nullptr);
    // The same row number now holds the pipe that followed. After the last pipe is deleted the
    // number is past the count, and FillList selects the first row.
    FillList(list, sel + 1);
}

// Swaps the selected pipe with its neighbour, by being -1 or 1, and stops at both ends without
// wrapping. The selection follows the pipe: row 2 moved by -1 lands in row 1, which FillList gets
// as n = 2.
void CEmbdPipes::Move(int list, int by) {
    DATA_PIPE** slots = list == PIPE_LIST_IN ? web_->pipeIn : web_->pipeOut;
    const int count = list == PIPE_LIST_IN ? web_->pipeInCount : web_->pipeOutCount;
    const int sel = Item(kIds[list].list).GetCurSel();
    const int other = sel + by;
    if (sel < 0 || sel >= count || other < 0 || other >= count) return;
    DATA_PIPE* a = Pipe_Slot(slots, sel);
    Pipe_SetSlot(slots, sel, Pipe_Slot(slots, other));
    Pipe_SetSlot(slots, other, a);
    FillList(list, other + 1);
}

// There is a single status pipe, so its presence decides between editing and adding.
void CEmbdPipes::EditStatus() {
    const bool has = Pipe_Status(web_) != nullptr;
    const int n =
        Pub_EditPipe(this, has ? PIPE_MODE_EDIT : PIPE_MODE_INSERT, doc_, web_,
                     has ? "Edit Status Pipe-Out" : "Add Status Pipe-Out", PIPE_LIST_STATUS, 0, 4);
    if (n > 0) ShowStatus();
}

void CEmbdPipes::DeleteStatus() {
    DATA_PIPE* p = Pipe_Status(web_);
    if (!p) return;
    Pipe_FreeHeld(&p);
    // The pointer in the settings is cleared before ShowStatus reads it again.
    Pipe_SetStatus(web_, nullptr);
    ShowStatus();
}

// Ends with UpdateButtons because the Add or Edit caption and the delete button depend on whether
// a status pipe exists.
void CEmbdPipes::ShowStatus() {
    char text[256] = "";
    Web_DescribePipe(Pipe_Status(web_), 1, text, int(sizeof text));
    SetItemText(kStatusText, text);
    UpdateButtons();
}
