/*
 * Makes the document copy a dialog edits, and runs the dialog inside an update bracket.
 */
#include "editing/workdoc.h"

#include "app/docwnd.h"
#include "project/docops.h"

int Edit_CopyDoc(int docIndex, DOCUMENT* work) {
    *work = DOCUMENT{};
    if (Proj_CopyDocInto(App_DocList(), work, docIndex, 1, 0) != 0) return 0;
    work->owner = int16_t(docIndex);
    // A copy without a body counts as failed.
    return work->body ? 1 : 0;
}

void Edit_RunInUpdate(pui::TopWnd& dlg, pui::Wnd* parent, int scroll) {
    DOC_LIST* l = App_DocList();
    const int level = Proj_BeginUpdate(l);
    dlg.DoModal();
    if (level > 0) Proj_EndUpdate(l, level, parent, scroll);
}
