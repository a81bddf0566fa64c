// The commands of the main frame: its own (undo and redo, the bars, help,
// exit) and those of the Edit, Insert, Document and Database menus.
#include "app/appglob.h"
#include "app/childfrm.h"
#include "app/docwnd.h"
#include "app/filehist_dlg.h"
#include "app/mainfrm.h"
#include "app/prefdlg.h"
#include "app/pwddlg.h"
#include "app/zqapp.h"
#include "app/zqdoc.h"
#include "editing/pagelist_dlg.h"
#include "editing/skips_dlg.h"
#include "platform/base/files.h"
#include "project/docaccess.h"
#include "project/docops.h"
#include "project/projchange.h"
#include "project/projhist.h"
#include "project/project.h"
#include "project/undo.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/skip_notice.h"

#include <algorithm>
#include <cstdio>

namespace {

FRAME_OP_HOOKS g_ops{};

// Edit reminder bits of the refusals of Delete Document.
enum : uint32_t {
    kRemindAutoReport = 256,
    kRemindOnlyQstnr = 1024,
    kRemindMasterQstnr = 2048,
};

bool DLocked() {
    return Proj_IsChangeLocked(Proj_Access(Proj_Get()), 2);
}

struct IMPORT_CMD {
    int command, type, variant, batch;
    const char* caption;
};
constexpr IMPORT_CMD kImports[] = {
    {32838, 3, 0, 0, "Comma Delimited ASCII Import"},
    {32844, 3, 1, 0, "Tab Delimited ASCII Import"},
    {32836, 1, 0, 0, "Typewell Import"},
    {32840, 5, 0, 0, "SQL Database Import"},
    {32845, 6, 0, 0, "Access Database Import"},
    {32841, 2, 0, 0, "Zentriq Database Import"},
    {32842, 8, 0, 0, "PML Import"},
    {32843, 9, 0, 0, "Diskvane Import"},
    {33022, 10, 0, 0, "Optiread Import"},
    {33084, 9, 0, 1, "Diskvane Import"},
    {33085, 1, 0, 1, "Typewell Import"},
    {33086, 7, 0, 1, "Wexform Import"},
};
struct EXPORT_CMD {
    int command, kind, variant;
    const char* caption;
};
constexpr EXPORT_CMD kExports[] = {
    {32848, 1, 0, "Comma Delimited ASCII Export"},
    {32849, 1, 1, "Tab Delimited ASCII Export"},
    {32851, 6, 0, "Access Database Export"},
    {32852, 5, 0, "Export to SQL Database"},
    {32853, 3, 0, "SDE Export"},
    {33038, 4, 1, "PML 2.0 Export"},
    {33037, 4, 0, "PML 3.0 Export"},
};

} // namespace

void MainFrame_SetOpHooks(const FRAME_OP_HOOKS* hooks) {
    g_ops = hooks ? *hooks : FRAME_OP_HOOKS{};
}

const std::vector<int>& CMainFrame::LaterCommands() {
    // Each comes with the part of the program it reaches: printing and the
    // document view (preview, zoom, page set-up), the editing dialogs, answer
    // entry, the report model and dialogs, publishing, spell checking, the
    // preferences, password and history dialogs.
    static const std::vector<int> kLater = {
        57605, 57606, 32981, 32831, 33042, 32982, 32983, 32984, 32985, 32986, 32987, 32975,
        33125, 32955, 33032, 32883, 57635, 57634, 57637, 33102, 32884, 32979, 32980, 32902,
        32903, 32904, 33069, 32886, 33096, 33097, 32882, 32885, 32933, 32932, 32937, 32936,
        32921, 32922, 32924, 32925, 32934, 33043, 33044, 33045, 33046, 33072, 33047, 33050,
        33049, 33048, 32923, 32928, 32929, 32927, 33082, 33064, 32857, 32866, 32864, 32865,
        33122, 33123, 33093, 33094, 33120, 32861, 33099, 33111, 33105, 33041, 32873, 32837,
    };
    return kLater;
}

void CMainFrame::RegisterFrameCommands() {
    for (int id : LaterCommands())
        OnUpdateCmd(id, [](pui::CmdUI& ui) { ui.Enable(false); });

    OnCmd(57643, [] { Undo_Undo(Undo_GetStack()); });
    OnUpdateCmd(57643, [](pui::CmdUI& ui) {
        char text[64];
        ui.Enable(Undo_UndoMenuText(Undo_GetStack(), text));
        ui.SetText(text);
    });
    OnCmd(57644, [] { Undo_Redo(Undo_GetStack()); });
    OnUpdateCmd(57644, [](pui::CmdUI& ui) {
        char text[64];
        ui.Enable(Undo_RedoMenuText(Undo_GetStack(), text));
        ui.SetText(text);
    });

    OnCmd(32970, [this] {
        if (TimedSaveReminder()) return;
        APP_OPTIONS* o = App_GetOptions();
        const bool shown = IsDockBarShown(kObjTreeBarId);
        if (shown)
            o->flags &= ~uint32_t(APP_OPT_OBJ_TREE);
        else
            o->flags |= APP_OPT_OBJ_TREE;
        ShowDockBar(kObjTreeBarId, !shown);
    });
    OnUpdateCmd(32970, [this](pui::CmdUI& ui) { ui.SetCheck(IsDockBarShown(kObjTreeBarId)); });
    OnCmd(32990, [this] {
        if (TimedSaveReminder()) return;
        APP_OPTIONS* o = App_GetOptions();
        const bool show = !TabsShown();
        if (show)
            o->flags |= APP_OPT_DOC_TABS;
        else
            o->flags &= ~uint32_t(APP_OPT_DOC_TABS);
        ShowTabs(show);
    });
    OnUpdateCmd(32990, [this](pui::CmdUI& ui) { ui.SetCheck(TabsShown()); });
    OnCmd(59393, [this] {
        if (TimedSaveReminder()) return;
        ShowStatusBar(!IsStatusBarShown());
    });
    OnUpdateCmd(59393, [this](pui::CmdUI& ui) { ui.SetCheck(IsStatusBarShown()); });

    // Help: the pages of the help folders beside the program.
    struct HELP_CMD {
        int command;
        void (*open)(int);
        int topic;
    };
    static const HELP_CMD kHelp[] = {
        {57667, App_HelpTopic, 0}, {57671, App_HelpTopic, 0},   {33112, App_WebHelpTopic, 0},
        {33114, App_HelpTopic, 3}, {33115, App_HelpTopic, 778}, {33124, App_HelpPage, 0},
    };
    for (const HELP_CMD& h : kHelp)
        OnCmd(h.command, [this, h] {
            if (TimedSaveReminder()) return;
            h.open(h.topic);
        });

    OnCmd(32911, [this] {
        if (TimedSaveReminder()) return;
        Pref_RunSheet(this);
    });
    OnCmd(32954, [this] {
        if (TimedSaveReminder()) return;
        CHistDlg dlg("File History", this, 0);
        dlg.DoModal();
        FileHist_SetNoDocWindows(false);
    });
    OnCmd(32869, [this] {
        if (TimedSaveReminder()) return;
        OpenViewDlg dlg(
            App_DocList(), [this](int doc) { OpenDocWindow(doc); }, this);
        dlg.DoModal();
    });
    // Edit > Lock Changes: questionnaires, the database, reports.
    for (int kind = 1; kind <= 3; ++kind) {
        const int command = 32901 + kind;
        OnCmd(command, [this, kind] {
            if (TimedSaveReminder()) return;
            PROJ_ACCESS* a = Proj_Access(Proj_Get());
            if (Proj_AskPassword(kind)) Proj_SetLock(a, kind, Proj_GetLock(a, kind) ? 0 : 1);
        });
        OnUpdateCmd(command, [kind](pui::CmdUI& ui) {
            ui.Enable(!App_IsAnsEntryOpen());
            ui.SetCheck(Proj_GetLock(Proj_Access(Proj_Get()), kind) ? 1 : 0);
        });
    }

    OnCmd(57664, [this] {
        std::string text =
            std::string(CZQApp::kProduct) + " " + CZQApp::kVersion + "\r\n" + App_GetBuildText();
        pui::MessageBox(this, text, "About Zentriq", pui::kMbOk | pui::kMbIconInformation);
    });
    OnCmd(57665, [this] { Close(); });
}

void CMainFrame::RegisterMenuCommands() {
    OnCmd(32867, [this] { DeleteDocument(); });
    OnUpdateCmd(32867, [this](pui::CmdUI& ui) { ui.Enable(ActiveDoc() != nullptr); });

    // Document > Skip Patterns and Edit Page List.
    OnCmd(33039, [this] {
        int n = 0;
        if (ActiveDoc(&n)) Skip_RunDocDlg(this, n);
    });
    OnUpdateCmd(33039, [this](pui::CmdUI& ui) {
        const DOCUMENT* d = ActiveDoc();
        const int kind = Doc_Kind(d) == DOC_QSTNR ? 1 : 3;
        ui.Enable(d && !Proj_IsChangeLocked(Proj_Access(Proj_Get()), kind) && d->body &&
                  d->body->count > 0);
    });
    OnCmd(33104, [this] {
        if (TimedSaveReminder()) return;
        int n = 0;
        if (ActiveDoc(&n)) Page_RunListDlg(this, n);
    });
    OnUpdateCmd(33104, [this](pui::CmdUI& ui) {
        ui.Enable(Doc_IsPagedSurvey(ActiveDoc()) &&
                  !Proj_IsChangeLocked(Proj_Access(Proj_Get()), 1));
    });

    for (const IMPORT_CMD& c : kImports) {
        OnCmd(c.command, [this, c] { RunImport(c.type, c.variant, c.batch, c.caption); });
        OnUpdateCmd(c.command, [](pui::CmdUI& ui) { ui.Enable(g_ops.runImport != nullptr); });
    }
    for (const EXPORT_CMD& c : kExports) {
        OnCmd(c.command, [this, c] { RunExport(c.kind, c.variant, c.caption); });
        OnUpdateCmd(c.command, [](pui::CmdUI& ui) { ui.Enable(g_ops.runExport != nullptr); });
    }

    // Typewell publish: questions must exist; the skips must be sound; the
    // project is saved first (any change counts) and the undo stack cleared.
    OnCmd(32871, [this] {
        if (Qst_Count(Qst_ProjectStore()) == 0) {
            pui::MessageBox(this,
                            "There are no scaled questions in the survey yet to accept answers.",
                            "Typewell Publish", pui::kMbOk | pui::kMbIconWarning);
            return;
        }
        if (Skip_CheckBeforeStart(App_DocList(), this, 0, "publish for Typewell")) return;
        if (!SaveFirstCheck(true)) return;
        Undo_Clear(Undo_GetStack());
        int n = 0;
        ActiveDoc(&n);
        g_ops.publish(this, 32871, n);
    });
    OnUpdateCmd(32871, [](pui::CmdUI& ui) { ui.Enable(g_ops.publish != nullptr); });
    for (int command : {32860, 33098}) {
        OnCmd(command, [this, command] {
            int n = 0;
            if (!ActiveDoc(&n) || !SaveFirstCheck(false)) return;
            g_ops.publish(this, command, n);
        });
        OnUpdateCmd(command, [this](pui::CmdUI& ui) {
            ui.Enable(g_ops.publish != nullptr && Doc_Kind(ActiveDoc()) == DOC_RPT);
        });
    }
}

bool CMainFrame::SaveFirstCheck(bool anyChange) {
    CZQDoc* doc = ZQDoc_Get();
    const bool named = doc && !doc->GetPathName().empty();
    if (named && !Proj_IsChanged(anyChange ? 0 : 11)) return true;
    return Proj_SaveForOperation(this, 0);
}

void CMainFrame::RunImport(int type, int variant, int batch, const char* caption) {
    if (TimedSaveReminder()) return;
    if (DLocked()) {
        pui::MessageBox(this, "The Database is locked.", "Import",
                        pui::kMbOk | pui::kMbIconWarning);
        return;
    }
    if (Qst_Count(Qst_ProjectStore()) == 0) {
        pui::MessageBox(this, "There are no questions in this project to import data into.",
                        "Import", pui::kMbOk);
        return;
    }
    if (Skip_CheckBeforeStart(App_DocList(), this, 0, "import")) return;
    if (Proj_IsChanged(11) && !Proj_SaveForOperation(this, 0)) return;
    if (g_ops.runImport) g_ops.runImport(this, type, variant, batch, caption);
}

void CMainFrame::RunExport(int kind, int variant, const char* caption) {
    if (TimedSaveReminder()) return;
    if (Proj_IsChanged(11) && !Proj_SaveForOperation(this, 0)) return;
    if (g_ops.runExport) g_ops.runExport(this, kind, variant, caption);
}

void CMainFrame::DeleteDocument() {
    int n = 0;
    DOCUMENT* d = ActiveDoc(&n);
    if (!d) return;
    DOC_LIST* l = App_DocList();
    const bool qstnr = Doc_Kind(d) == DOC_QSTNR;
    uint32_t refusal = 0;
    if (!qstnr && d->rpt && (d->rpt->flags & (RPT_EXSUMM | RPT_DATA_TABLE)))
        refusal = kRemindAutoReport;
    else if (qstnr && Proj_CountQstnrs(l) <= 1)
        refusal = kRemindOnlyQstnr;
    else if (qstnr && Proj_CurQstnrIndex(l) == n)
        refusal = kRemindMasterQstnr;
    if (refusal) {
        pui::Beep();
        Edit_Remind(App_GetOptions(), refusal, this, 0);
        return;
    }
    const char* name = d->name ? d->name : "";
    char text[600];
    if (qstnr && Proj_QstnrHasForms(l, n)) {
        std::snprintf(text, sizeof text,
                      "You have asked to delete the questionnaire %d: %s from this project.  "
                      "However there are database forms using it so it cannot be deleted until "
                      "those forms are removed.",
                      n, name);
        pui::MessageBox(this, text, "Document Delete", pui::kMbOk | pui::kMbIconWarning);
        return;
    }
    const char* kind = qstnr ? "questionnaire" : "report";
    std::snprintf(text, sizeof text,
                  "You have asked to delete the %s %s from this project.  If you just want to hide "
                  "it temporarily, then cancel here and close the tabbed window instead.\r\n\r\nOK "
                  "to delete the %s?",
                  kind, name, kind);
    if (pui::MessageBox(this, text, "Document Delete", pui::kMbOkCancel | pui::kMbIconQuestion) !=
        pui::kIdOk)
        return;
    Undo_Push(Undo_GetStack(), "Document Delete");
    Proj_CloseDeleteDoc(l, n);
}
