// The graph colour fill set dialog (dialog 1401).
#include "report_dialogs/fillset_dlg.h"

#include "appstate/appglob.h"
#include "app/docwnd.h"
#include "appstate/objkind.h"
#include "editing/scale_util.h"
#include "project/docops.h"
#include "project/doclist.h"
#include "project/project.h"
#include "report/edit_kinds.h"
#include "report/fillset.h"
#include "util/ptc.h"

#include <cstdio>
#include <string>

namespace {

// Null when there is no edit set, so callers must test the result before they touch the name or
// the colours.
FILL_SET* Work(RPT_EDIT_SET* set) {
    return set ? static_cast<FILL_SET*>(set->work) : nullptr;
}

} // namespace

CClrFillDlg::CClrFillDlg(pui::Wnd* parent) : Dialog(kTemplateId, parent) {
    SetHelpTopic(kHelpTopic);
}

CClrFillDlg::~CClrFillDlg() {
    Drop();
}

int CClrFillDlg::Setup(int mode, int n) {
    FILL_SET_LIST* list = Fill_ProjectList();
    const int count = list ? list->count : 0;
    // A number outside 1 to the list count makes the title and the limit check treat the job as a
    // new set: with 3 sets, n 4 gives mode 1. A missing list counts as 0 sets, so then any n does.
    mode_ = (n < 1 || n > count) ? 1 : mode;
    source_ = n;
    Fill_BeginEdit(list, &set_, mode, n);
    return 1;
}

int CClrFillDlg::Target() const {
    return set_ ? set_->target : 0;
}

// Clearing the pointer lets Cancel, the limit check and the destructor each call this without
// ending the same edit set twice.
void CClrFillDlg::Drop() {
    if (set_) Fill_EndEdit(&set_);
    set_ = nullptr;
}

bool CClrFillDlg::OnInitDialog() {
    FILL_SET* w = Work(set_);
    char title[80];
    if (mode_ == 2)
        std::snprintf(title, sizeof title, "Editing Fill Set %d", Target());
    else if (mode_ == 5)
        std::snprintf(title, sizeof title, "Copy of Fill Set %d into %d", source_, Target());
    else
        std::snprintf(title, sizeof title, "New Fill Set %d", Target());
    SetItemText(kTitle, title);
    Item(kName).SetLimit(kNameMax);
    SetItemText(kName, w && w->name ? w->name : "");
    // Index 0 goes to the "na" control, which lies after the numbered ones: k 1 is control 4327
    // and k 15 is 4341, just before 4342. OnOK must use the same mapping.
    for (int k = 0; k < 16 && w; ++k) {
        Item(k ? kMainFirst + k - 1 : kMainNa).SetColour(w->fills.colourFirst[k]);
        Item(k ? kSideFirst + k - 1 : kSideNa).SetColour(w->fills.colourSecond[k]);
    }
    return true;
}

void CClrFillDlg::OnOK() {
    FILL_SET* w = Work(set_);
    std::string name = GetItemText(kName);
    if (name.size() > size_t(kNameMax)) name.resize(kNameMax);
    name = PtcTypedText(scaleutil::Trim(name));
    // A name of blanks alone is empty after the trim; the dialog then stays open with the edit set
    // untouched.
    if (name.empty()) {
        pui::MessageBox(this, "A name is required to save the color set", "Fill Colors",
                        pui::kMbIconWarning);
        GotoItem(kName);
        return;
    }
    if (!w) {
        EndDialog(pui::kIdCancel);
        return;
    }
    App_GetUtil()->ShoStrCpy(&w->name, name.c_str());
    for (int k = 0; k < 16; ++k) {
        w->fills.colourFirst[k] = Item(k ? kMainFirst + k - 1 : kMainNa).GetColour();
        w->fills.colourSecond[k] = Item(k ? kSideFirst + k - 1 : kSideNa).GetColour();
    }
    // Taken before the commit, because Target answers 0 once the edit set is gone.
    const int n = Target();
    if (Fill_CommitEdit(Fill_ProjectList(), &set_) == 0) saved_ = n;
    // Cleared whether or not the commit worked, so the destructor does not end the set again. The
    // dialog closes either way; a failed commit shows only in Saved staying 0.
    set_ = nullptr;
    EndDialog(pui::kIdOk);
}

void CClrFillDlg::OnCancel() {
    Drop();
    EndDialog(pui::kIdCancel);
}

void CClrFillDlg::OnHelp() {
    App_HelpTopic(kHelpTopic);
}

int Fill_RunEditor(pui::Wnd* parent, int mode, int n) {
    CClrFillDlg dlg(parent);
    dlg.Setup(mode, n);
    // The limit is tested after Setup, since Setup may have turned an edit of an unknown number
    // into a new set. An edit adds no set and skips the test.
    if (dlg.Mode() != 2 && App_CheckObjLimit(parent, OBJ_FILL_SET, nullptr, nullptr) == 1) {
        dlg.Drop();
        return 0;
    }
    DOC_LIST* l = App_DocList();
    const int level = Proj_BeginUpdate(l);
    dlg.DoModal();
    Proj_EndUpdate(l, level, parent, 0);
    return dlg.Saved();
}

namespace {
int RunFromTree(pui::Wnd* parent, int mode, int n, const char*) {
    return Fill_RunEditor(parent, mode, n);
}
} // namespace

void Fill_InstallEditor() {
    Edit_SetKindEditor(OBJ_FILL_SET, RunFromTree);
}
