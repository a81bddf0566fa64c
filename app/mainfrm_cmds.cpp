// The commands of the main frame: its own (undo and redo, the bars, help,
// exit) and those of the Edit, Insert, Document and Database menus.
#include "answers_ui/dent_split.h"
#include "answers_ui/formsel_dlg.h"
#include "app/childfrm.h"
#include "app/docwnd.h"
#include "app/filehist_dlg.h"
#include "app/mainfrm.h"
#include "app/objtree.h"
#include "app/prefdlg.h"
#include "app/pwddlg.h"
#include "app/tools_cmds.h"
#include "app/view_print.h"
#include "app/zoom_dlg.h"
#include "app/zqapp.h"
#include "app/zqdoc.h"
#include "app/zqview.h"
#include "appstate/appglob.h"
#include "appstate/objkind.h"
#include "editing/anchor_dlg.h"
#include "editing/breaks_dlg.h"
#include "editing/docdlg.h"
#include "editing/edit_ops.h"
#include "editing/edit_paste.h"
#include "editing/edit_tree.h"
#include "editing/gra_sheet.h"
#include "editing/grid_merge_dlg.h"
#include "editing/grid_sheet.h"
#include "editing/pagelist_dlg.h"
#include "editing/qst_sheet.h"
#include "editing/scale_dlg.h"
#include "editing/skips_dlg.h"
#include "editing/txsty_dlg.h"
#include "interchange/qstnr_import.h"
#include "interchange/text_publish.h"
#include "interchange/xml_publish.h"
#include "interchange_ui/exp_sheet.h"
#include "interchange_ui/imp_sheet.h"
#include "interchange_ui/qstnr_import_cmd.h"
#include "interchange_ui/xml_pub_dlg.h"
#include "platform/base/files.h"
#include "project/docaccess.h"
#include "project/docops.h"
#include "project/docsettings.h"
#include "project/docview.h"
#include "project/projchange.h"
#include "project/project.h"
#include "project/projfile.h"
#include "project/projhist.h"
#include "project/undo.h"
#include "publish/inet.h"
#include "publish_ui/dqpub.h"
#include "publish_ui/dwnld_imp.h"
#include "publish_ui/pin_dlg.h"
#include "publish_ui/proj_server.h"
#include "publish_ui/rptwebpub.h"
#include "publish_ui/twtpl.h"
#include "publish_ui/websetup.h"
#include "publish_ui/wexpub30.h"
#include "questionnaire/qst_roles.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/skip_notice.h"
#include "render/page_paint.h"
#include "render/view_zoom.h"
#include "report/edit_kinds.h"
#include "report/qgroup_edit.h"
#include "report_dialogs/banner_dlg.h"
#include "report_dialogs/figclone.h"
#include "report_dialogs/figsheet.h"
#include "report_dialogs/fillset_dlg.h"
#include "report_dialogs/rescale_sheet.h"
#include "report_dialogs/rptlbl_dlg.h"
#include "report_dialogs/rpton_dlg.h"
#include "tiles/tile_auto.h"
#include "tiles/tile_caption.h"
#include "tiles/tile_clip.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_select.h"

#include <algorithm>
#include <cstdio>

namespace {

// Reads change lock 2, the one RunImport reports as a locked database. The project is looked up at
// each call, so the answer holds for whichever project is open when a command runs, not for the
// one open when the commands were registered.
bool DLocked() {
    return Proj_IsChangeLocked(Proj_Access(Proj_Get()), 2);
}

// One menu command of the import table. RunImport hands type, variant, batch and caption on to
// ImpSheet_Run unchanged, so a new import of a type the sheet already handles needs only a row
// here.
struct IMPORT_CMD {
    int command, type, variant, batch;
    const char* caption;
};
// Rows may share a type and differ in one number: 32838 and 32844 are both type 3 with variant 0
// and 1, and 32843 and 33084 are both type 9 with batch 0 and 1. RegisterMenuCommands picks out
// 32837 by its command number, so 33086, also type 7, goes straight to RunImport.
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
    {32837, 7, 0, 0, "Wexform Import"},
    {33084, 9, 0, 1, "Diskvane Import"},
    {33085, 1, 0, 1, "Typewell Import"},
    {33086, 7, 0, 1, "Wexform Import"},
};
// One menu command of the export table. RunExport passes kind, variant and caption on to
// ExpSheet_Run.
struct EXPORT_CMD {
    int command, kind, variant;
    const char* caption;
};
// The two PML rows share kind 4, and the variant does not rise with the format's version: 1 is PML
// 2.0 and 0 is PML 3.0.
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

// LoadFrame calls this once, after the bars exist and just before RegisterMenuCommands. The
// handlers run much later, so they look up the document, the project and the options afresh each
// time instead of capturing them. Many start with TimedSaveReminder, which is true only when the
// user has just saved; the command then ends and has to be chosen again. When the reminder is not
// due or is declined, the command goes on.
void CMainFrame::RegisterFrameCommands() {
    // Database > Answer Entry: the session and its frame.
    OnCmd(32831, [] { AnsEnt_Open(); });

    // Tools > Make PIN File: the once-per-run note, the timed-save reminder,
    // then the dialog.
    OnCmd(33042, [this] {
        // The note comes first, and a false answer from it ends the command before the reminder
        // gets its turn.
        if (!MakePin_NoteOnce(this) || TimedSaveReminder()) return;
        CMakePinFile dlg(this);
        dlg.DoModal();
    });

    // View > Zoom: the five fixed settings and the custom percentage, for the
    // active document or the answer-entry document.
    for (int id = 32982; id <= 32987; id++) {
        // The id is captured by value, because the loop variable changes and is gone by the time
        // the command runs.
        OnCmd(id, [this, id] {
            DOCUMENT* d = View_ZoomDoc();
            if (!d) return;
            if (id == 32987) {
                CZoomTo dlg(this);
                dlg.DoModal();
            } else {
                // Turns the command into a step from 1 to 5: 32982 gives 1 and 32986 gives 5. The
                // sixth command, 32987, has been taken by the custom dialog above, so a further
                // fixed setting needs a change to both the loop and that test.
                View_StepZoom(d, id - 32981);
            }
        });
        OnUpdateCmd(id, [](pui::CmdUI& ui) { ui.Enable(View_ZoomDoc() != nullptr); });
    }
    // The tool bar's Resize View: the zoom popup below its button.
    OnCmd(32975, [this] {
        if (TimedSaveReminder() || !View_ZoomDoc()) return;
        const pui::MenuResource* m = pui::FindMenu(212);
        // The popup is the first item of menu 212. A missing or empty resource ends the command
        // quietly, and the test has to come before items[0] is read.
        if (!m || m->items.empty()) return;
        const pui::Rect at = ToolButtonRect(0xE800, 32975);
        PopupMenu(m->items[0], at.left, at.bottom, true);
    });
    OnUpdateCmd(32975, [](pui::CmdUI& ui) { ui.Enable(View_ZoomDoc() != nullptr); });
    // Tools > Spell Check: the texts of the questionnaire being edited (answer
    // entry checks the answers in its own frame).
    OnCmd(32955, [this] {
        if (TimedSaveReminder()) return;
        DOCUMENT* d = ActiveDoc();
        // Makes the same tests as the update handler below. The document is fetched after the
        // reminder's dialog, so it is the one active once that has closed.
        if (Doc_Kind(d) == DOC_QSTNR && !Proj_IsChangeLocked(Proj_Access(Proj_Get()), 1))
            Spell_CheckQstnr(d, this);
    });
    OnUpdateCmd(32955, [this](pui::CmdUI& ui) {
        ui.Enable(Doc_Kind(ActiveDoc()) == DOC_QSTNR &&
                  !Proj_IsChangeLocked(Proj_Access(Proj_Get()), 1));
    });
    OnCmd(33032, [this] {
        if (TimedSaveReminder()) return;
        Spell_RunOptions(this);
    });
    // Help > Zentriq Web Site: the makers' users page in the browser.
    OnCmd(33125, [this] {
        if (TimedSaveReminder()) return;
        App_OpenWebSite();
    });
    // File > Print Preview: the active document between preview and editing.
    OnCmd(32981, [this] {
        if (TimedSaveReminder()) return;
        if (DOCUMENT* d = ActiveDoc(nullptr)) Doc_TogglePreview(d);
    });
    OnUpdateCmd(32981, [this](pui::CmdUI& ui) {
        DOCUMENT* d = ActiveDoc(nullptr);
        ui.Enable(!Doc_IsEditBlocked(d));
        // There may be no active document, so the mode is read only behind the null test. The
        // check mark shows that the document is in preview and that the command will take it back
        // to editing.
        ui.SetCheck(d && d->viewMode == VIEW_MODE_PREVIEW ? 1 : 0);
    });
    // Undo, like redo below, runs without the timed-save reminder.
    OnCmd(57643, [] { Undo_Undo(Undo_GetStack()); });
    OnUpdateCmd(57643, [](pui::CmdUI& ui) {
        char text[64];
        // One call gives both the enabled state and the menu text. It has to come before SetText,
        // since the buffer is uninitialised until the call has written to it.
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
        // The bar itself is asked, not the option bit. The bit and the bar are then both set to
        // the opposite, so they agree afterwards even if they differed before, and LoadFrame,
        // which reads the bit, shows the bar as it was last toggled.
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
        // Works as the object tree toggle does: the new state comes from the tabs themselves and
        // is written to the option bit that LoadFrame reads.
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
        // No option bit is written here, unlike the two toggles above.
        ShowStatusBar(!IsStatusBarShown());
    });
    OnUpdateCmd(59393, [this](pui::CmdUI& ui) { ui.SetCheck(IsStatusBarShown()); });

    // Help: the pages of the help folders beside the program.
    struct HELP_CMD {
        int command;
        // The function that opens the page. It is called with the row's topic, so functions of the
        // same signature can share one handler.
        void (*open)(int);
        int topic;
    };
    static const HELP_CMD kHelp[] = {
        {57667, App_HelpTopic, 0}, {57671, App_HelpTopic, 0},   {33112, App_WebHelpTopic, 0},
        {33114, App_HelpTopic, 3}, {33115, App_HelpTopic, 778}, {33124, App_HelpPage, 0},
    };
    // Each handler keeps its own copy of the row. Commands 57667 and 57671 have the same function
    // and topic and so do the same thing.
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
        // The Project page can set this flag for the File Open that follows. Clearing it once the
        // sheet has closed, whatever button ended it, keeps the choice to this one showing; left
        // set, later opens would go on formatting documents without windows.
        FileHist_SetNoDocWindows(false);
    });
    OnCmd(32869, [this] {
        if (TimedSaveReminder()) return;
        // The dialog gets the document list and a callback instead of the frame's own type. The
        // callback leads to OpenDocWindow, which activates a window the document already has and
        // creates one only when there is none.
        OpenViewDlg dlg(
            App_DocList(), [this](int doc) { OpenDocWindow(doc); }, this);
        dlg.DoModal();
    });
    // Edit > Lock Changes: questionnaires, the database, reports.
    for (int kind = 1; kind <= 3; ++kind) {
        // Kinds 1, 2 and 3 give commands 32902, 32903 and 32904. The kind is also the lock number
        // used throughout these commands: 1 for questionnaires, 2 for the database, 3 for reports.
        const int command = 32901 + kind;
        OnCmd(command, [this, kind] {
            if (TimedSaveReminder()) return;
            PROJ_ACCESS* a = Proj_Access(Proj_Get());
            // The password comes first, and a refusal leaves the lock as it was. The lock is read
            // only after that and then flipped: any nonzero state becomes 0, and 0 becomes 1.
            if (Proj_AskPassword(kind)) Proj_SetLock(a, kind, Proj_GetLock(a, kind) ? 0 : 1);
        });
        OnUpdateCmd(command, [kind](pui::CmdUI& ui) {
            // Locks cannot be changed from the menu while answer entry is open, though the check
            // mark still shows their state.
            ui.Enable(!App_IsAnsEntryOpen());
            ui.SetCheck(Proj_GetLock(Proj_Access(Proj_Get()), kind) ? 1 : 0);
        });
    }

    OnCmd(57664, [this] {
        std::string text =
            std::string(APP_PRODUCT) + " " + APP_VERSION + "\r\n" + App_GetBuildText();
        pui::MessageBox(this, text, "About Zentriq", pui::kMbOk | pui::kMbIconInformation);
    });
    OnCmd(57665, [this] { Close(); });
}

// Called by LoadFrame after RegisterFrameCommands. It also brings in the Edit and Insert commands
// and those that publish a questionnaire as text or XML. The publishing commands share a pattern:
// check the document, check its skips, have the project saved, then publish. A failed step ends
// the command before anything is published.
void CMainFrame::RegisterMenuCommands() {
    RegisterEditCommands();
    OnCmd(32867, [this] { DeleteDocument(); });
    OnUpdateCmd(32867, [this](pui::CmdUI& ui) { ui.Enable(ActiveDoc() != nullptr); });

    // Document > Properties and Copy Document (the document properties
    // sheet), New Questionnaire and Insert > Questionnaire.
    auto editable = [this](int* n) {
        const DOCUMENT* d = ActiveDoc(n);
        // A questionnaire is held by lock 1 and a document of another kind by lock 3. ActiveDoc
        // has written n by now, so n can be nonzero even when the lock makes the result null;
        // callers must go by the result.
        return d && !Proj_IsChangeLocked(Proj_Access(Proj_Get()), Doc_Kind(d) == DOC_QSTNR ? 1 : 3)
                   ? d
                   : nullptr;
    };
    // File > Page Setup: a document's page and printer settings are its
    // properties.
    for (int id : {32857, 57605})
        OnCmd(id, [this] {
            if (TimedSaveReminder()) return;
            int n = 0;
            // The number stays 0 and the sheet is not opened when no document is active. Page
            // Setup and Document Properties run the same call.
            if (ActiveDoc(&n)) DocDlg_Properties(this, n, 0);
        });
    OnCmd(32866, [this] {
        if (TimedSaveReminder()) return;
        int n = 0;
        if (ActiveDoc(&n)) DocDlg_Copy(this, n);
    });
    for (int id : {32857, 57605, 32866})
        OnUpdateCmd(id, [editable](pui::CmdUI& ui) {
            int n = 0;
            // The order matters: editable fills n, and DocDlg_CanRun is asked only when that gave
            // a document, so it never gets number 0 from here.
            ui.Enable(editable(&n) && DocDlg_CanRun(n));
        });
    for (int id : {32864, 32924}) {
        OnCmd(id, [this] { DocDlg_Insert(this, DOC_QSTNR); });
        OnUpdateCmd(id, [](pui::CmdUI& ui) {
            ui.Enable(!Proj_IsChangeLocked(Proj_Access(Proj_Get()), 1));
        });
    }
    // Document > New Report and Insert > Report.
    for (int id : {32865, 32925}) {
        OnCmd(id, [this] { DocDlg_Insert(this, DOC_RPT); });
        OnUpdateCmd(id, [](pui::CmdUI& ui) {
            ui.Enable(!Proj_IsChangeLocked(Proj_Access(Proj_Get()), 3));
        });
    }

    // Document > Skip Patterns and Edit Page List.
    OnCmd(33039, [this] {
        int n = 0;
        if (ActiveDoc(&n)) Skip_RunDocDlg(this, n);
    });
    OnUpdateCmd(33039, [this](pui::CmdUI& ui) {
        const DOCUMENT* d = ActiveDoc();
        const int kind = Doc_Kind(d) == DOC_QSTNR ? 1 : 3;
        // The document is tested before its body and the body before its count, so neither pointer
        // is followed while null. A document without tiles leaves the command disabled.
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
    // Insert > Breaks: the page list of a paged survey, else the breaks of
    // the selected tile.
    OnCmd(32885, [this] {
        // Whether breaks can go in is tested before the reminder, so the user is not asked about
        // saving for a command that cannot run.
        if (!Edit_CanInsertBreaks(App_DocList()) || TimedSaveReminder()) return;
        int n = 0;
        // This call also fills n, which the page list needs; it cannot be swapped for a form that
        // leaves the number out.
        if (Doc_IsPagedSurvey(ActiveDoc(&n)))
            Page_RunListDlg(this, n);
        else
            Brk_RunDialog(this);
    });
    OnUpdateCmd(32885, [](pui::CmdUI& ui) { ui.Enable(Edit_CanInsertBreaks(App_DocList()) != 0); });
    // Edit > Anchor Graphic: a new anchor is then placed with the mouse,
    // starting from the middle of the view.
    OnCmd(32886, [this] {
        DOC_LIST* l = App_DocList();
        if (!Edit_CanAnchorGraphic(l, 0)) return;
        DOCUMENT* d = ActiveDoc();
        // The level returned here must go back to Proj_EndUpdate below. There is no return between
        // the two, so cancelling the dialog still closes the update.
        const int level = Proj_BeginUpdate(l);
        int result = 0;
        {
            CAnchorDlg dlg(this);
            result = dlg.DoModal();
        }
        // The inner block has destroyed the dialog by now, so the update ends only once the dialog
        // object is gone.
        Proj_EndUpdate(l, level, this, 0);
        if (result == 1 && d && d->viewWnd) {
            Invalidate();
            // The placing is posted, not called, so the view takes it up from the message queue
            // after this command has returned. It needs a document with a window and a dialog
            // result of 1.
            static_cast<pui::Wnd*>(d->viewWnd)->PostMessage(uint32_t(CZQView::kCmdPlaceAnchor));
        }
    });
    OnUpdateCmd(32886,
                [](pui::CmdUI& ui) { ui.Enable(Edit_CanAnchorGraphic(App_DocList(), 1) != 0); });
    // Document > Web Survey Setup: the setup of the active questionnaire's
    // web survey.
    // Publish Questionnaire > Wexform Browser Preview and Wexform Upload: the
    // same with the preview or the publish started at once.
    for (const auto& [command, action] :
         {std::pair{33105, 0}, std::pair{33111, 1}, std::pair{33099, 2}}) {
        // The action is copied into a variable of its own, as C++17 does not let a lambda capture
        // a structured binding by name. It is 0 for the setup alone, 1 for the preview and 2 for
        // the upload.
        OnCmd(command, [this, action = action] {
            if (TimedSaveReminder()) return;
            int n = 0;
            DOCUMENT* d = ActiveDoc(&n);
            if (Doc_Kind(d) != DOC_QSTNR || !Doc_WebSettings(d)) return;
            Pub_RunWebSetup(this, n, action);
        });
        // The transfers of the setup work while questionnaire changes are
        // locked.
        OnUpdateCmd(command, [this](pui::CmdUI& ui) {
            const DOCUMENT* d = ActiveDoc();
            ui.Enable(Doc_Kind(d) == DOC_QSTNR && Doc_WebSettings(d));
        });
    }

    for (const IMPORT_CMD& c : kImports) {
        // The row is copied into the handler. For 32837 a true result from the server's download
        // ends the command there; on false, or with the database locked, the ordinary import below
        // runs.
        OnCmd(c.command, [this, c] {
            // Wexform data: the survey's server is offered first (a locked
            // database goes to the import's own refusal).
            if (c.command == 32837 && !DLocked() && Pub_WexformImportDownload(this)) return;
            RunImport(c.type, c.variant, c.batch, c.caption);
        });
    }
    for (const EXPORT_CMD& c : kExports) {
        OnCmd(c.command, [this, c] { RunExport(c.kind, c.variant, c.caption); });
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
        // A nonzero result stops the publish. Document number 0 is passed here, where the Wexform
        // and Diskvane publishes pass the number of the active questionnaire.
        if (Skip_CheckBeforeStart(App_DocList(), this, 0, "publish for Typewell")) return;
        if (!SaveFirstCheck(true)) return;
        // Cleared only once the save check has passed, so giving up at the save keeps the undo
        // history.
        Undo_Clear(Undo_GetStack());
        Pub_RunTypewellPublish(this);
    });
    // Enabled at all times; a project without questions gets the handler's message instead of a
    // greyed command.
    OnUpdateCmd(32871, [](pui::CmdUI& ui) { ui.Enable(true); });
    // Wexform publish of the 3.0 site: a questionnaire with web-survey
    // settings, sound skips, ASP pages of an earlier publish cleared from a
    // perl site's content folder, and the save first.
    OnCmd(33041, [this] {
        int n = 0;
        DOCUMENT* d = ActiveDoc(&n);
        if (Doc_Kind(d) != DOC_QSTNR) return;
        WEB_SETTINGS* w = Doc_WebSettings(d);
        if (!w) {
            const bool screen = !d || (d->qstnr && d->qstnr->kiosk);
            pui::MessageBox(this,
                            std::string("This is ") + (screen ? "a screen" : "a paper") +
                                " document.  A questionnaire must be designed into Wexform web "
                                "pages, starting with the Document | Properties menu to switch "
                                "media.",
                            "Wexform Publish", pui::kMbOk);
            return;
        }
        if (Skip_CheckBeforeStart(App_DocList(), this, n, "publish for Wexform")) return;
        // Only this survey mode, the one the messages below call perl, looks for old pages. The
        // others go straight on to the save.
        if (Web_SurveyMode(w) == 3) {
            const char* folder = w->notices ? PACKEDSTR::GetStr(w->notices, 0) : nullptr;
            std::vector<pbase::DirEntry> found;
            const std::string content = pbase::PathFromStored(folder ? folder : "") + "content";
            // The folder is tested before the listing, so that no search runs on a path made from
            // a missing folder name. No match, or a listing that fails, passes on to the save
            // without a question.
            if (folder && *folder && pbase::ListDir(content, "*.asp", found) && !found.empty()) {
                const int answer = pui::MessageBox(
                    this,
                    "ASP files were found in the perl target folder.\r\nWould you like to clear "
                    "them out first (recommended)?",
                    "perl Publish", pui::kMbYesNoCancel);
                // Cancel ends the publish, Yes erases the files, and No publishes with them left
                // in place.
                if (answer == pui::kIdCancel) return;
                if (answer == pui::kIdYes)
                    for (const pbase::DirEntry& e : found) {
                        const std::string path = pbase::PathJoin(content, e.name);
                        // A folder whose name matches the pattern is passed over. The first file
                        // that cannot be erased ends the publish, and those erased before it stay
                        // erased.
                        if (e.isDir || pbase::DeleteFile(path)) continue;
                        pui::MessageBox(this, "Unable to erase " + path + ",\r\nso ending publish",
                                        "perl Publish", pui::kMbOk);
                        return;
                    }
            }
        }
        if (!SaveFirstCheck(false)) return;
        Pub_RunWexPublish30(this, d);
    });
    OnUpdateCmd(33041, [this](pui::CmdUI& ui) { ui.Enable(Doc_Kind(ActiveDoc()) == DOC_QSTNR); });
    // Diskvane template: a questionnaire designed as screens, with tiles and
    // sound skips, its screens question in place and the project saved.
    OnCmd(32861, [this] {
        int n = 0;
        DOCUMENT* d = ActiveDoc(&n);
        if (Doc_Kind(d) != DOC_QSTNR) return;
        // The medium is checked before the number of questions, so a paper or html document gets
        // the message about switching media even when it is empty.
        if (!d->qstnr || !d->qstnr->kiosk) {
            const bool html = d->qstnr && d->qstnr->web;
            std::string text = std::string("This is ") + (html ? "an html" : "a paper") +
                               " document.  A questionnaire must be designed into Diskvane "
                               "screens, starting with the Document | Properties menu to "
                               "switch media.";
            // Locked designs (as a publish offers to lock them) keep
            // Document | Properties off until they are unlocked.
            if (Proj_IsChangeLocked(Proj_Access(Proj_Get()), 1))
                text += "\r\n\r\nQuestionnaire designs are locked now, so Document | Properties "
                        "is off: unlock them first with Edit | Lock Changes | Questionnaires.";
            pui::MessageBox(this, text, "Diskvane Publish", pui::kMbOk);
            return;
        }
        if (!d->body || d->body->count <= 0) {
            pui::MessageBox(this, "Diskvane questionnaire has no questions to publish.",
                            "Diskvane Publish", pui::kMbOk);
            return;
        }
        if (Skip_CheckBeforeStart(App_DocList(), this, n, "publish for Diskvane")) return;
        // The result is not used; the call is made for its effect on the question store. It comes
        // before the save check, so that a change it makes there can be counted and saved ahead of
        // the publish.
        Qst_GetScreensQst(Qst_ProjectStore());
        if (!SaveFirstCheck(false)) return;
        Pub_RunDiskvanePublish(this, d);
    });
    OnUpdateCmd(32861, [this](pui::CmdUI& ui) { ui.Enable(ActiveDoc() != nullptr); });
    RegisterPublishQstnrCommands();
    // Publish Report > Web Html and Printable Images.
    for (int command : {32860, 33098}) {
        // Both commands need an active report and a passed save check. Printable Images, 33098,
        // passes 1 to the publish and Web Html, 32860, passes 0.
        OnCmd(command, [this, command] {
            DOCUMENT* d = ActiveDoc();
            if (Doc_Kind(d) != DOC_RPT || !SaveFirstCheck(false)) return;
            Pub_RunReportWebPub(this, d, command == 33098 ? 1 : 0);
        });
        OnUpdateCmd(command,
                    [this](pui::CmdUI& ui) { ui.Enable(Doc_Kind(ActiveDoc()) == DOC_RPT); });
    }
}

// ---- Publishing a questionnaire as text or XML ----

namespace {

// Gives the XML publish dialog its starting value for "selected only". A selection of handles does
// not count as selected tiles, and a document without a body has none.
bool HasSelectedTiles(const DOCUMENT* d) {
    return d && d->body && d->body->selCount > 0 && !Tile_IsHandleSel(d->body);
}

} // namespace

// Proposes a file beside the project, or in the data folder while the project has no path. An
// empty result means cancelled, and the callers must test for it before they publish.
std::string CMainFrame::AskPublishPath(bool xml) {
    pui::FileDialogArgs a;
    a.save = true;
    a.filter = xml ? "XML File (.xml)|*.xml||" : "Text File (.txt)|*.txt||";
    a.defaultExt = xml ? "xml" : "txt";
    a.flags = pui::kHideReadOnly | pui::kOverwritePrompt | pui::kPathMustExist;
    CZQDoc* doc = ZQDoc_Get();
    const std::string project = doc ? doc->GetPathName() : std::string();
    if (!project.empty()) {
        a.initialFolder = pbase::PathFolder(project);
        std::string base = pbase::PathName(project);
        // Cuts the extension off so that the new one can take its place. With ".zq5" as the
        // extension, 4 characters, the 10 of "Survey.zq5" are cut to 6 and the proposal becomes
        // "Survey.xml". A name with no extension is kept whole.
        base.resize(base.size() - pbase::PathExtension(base).size());
        a.fileName = base + (xml ? ".xml" : ".txt");
    } else {
        a.initialFolder = App_GetDataDir();
    }
    if (!pui::FileDialog(this, a)) return std::string();
    // The dialog writes the user's choice back over the proposed name in the same field.
    return a.fileName;
}

void CMainFrame::RegisterPublishQstnrCommands() {
    // Shared by the text and XML publish commands, each of which keeps its own copy. The import
    // commands at the end use a different test, because an empty questionnaire can be imported
    // into but a locked one cannot.
    auto enabled = [this](pui::CmdUI& ui) {
        const DOCUMENT* d = ActiveDoc();
        ui.Enable(Doc_Kind(d) == DOC_QSTNR && d->body && d->body->count > 0);
    };
    // Text File and Text to Clipboard.
    for (int command : {33093, 33094}) {
        OnCmd(command, [this, command] {
            DOCUMENT* d = ActiveDoc();
            if (Doc_Kind(d) != DOC_QSTNR) return;
            std::string path;
            // Only Text File, 33093, asks for a path, and an empty one means cancelled. For the
            // clipboard command the left side is false, so nothing is asked, the path stays empty,
            // and the null passed below stands for the clipboard.
            if (command == 33093 && (path = AskPublishPath(false)).empty()) return;
            const int rc = Doc_PublishText(d, command == 33093 ? path.c_str() : nullptr);
            if (rc) Proj_FileErrorBox(this, path.c_str(), "publishing text file", rc, 0);
        });
        OnUpdateCmd(command, enabled);
    }
    OnCmd(33120, [this] {
        DOCUMENT* d = ActiveDoc();
        if (Doc_Kind(d) != DOC_QSTNR) return;
        QSTNR_IMPORT ctx;
        Imp_InitQstnrImportOpts(&ctx);
        const std::string path = AskPublishPath(true);
        if (path.empty()) return;
        CXmlPubQst dlg(this);
        // Set before the dialog runs, so the choice starts out matching the selection. What is
        // published is the value the dialog leaves behind, read again after OK.
        dlg.selectedOnly = HasSelectedTiles(d) ? 1 : 0;
        if (dlg.DoModal() != pui::kIdOk) return;
        char message[200] = {};
        const int rc = XmlPub_Publish(&ctx, d, dlg.selectedOnly, dlg.byPages, dlg.choice,
                                      path.c_str(), message, sizeof message);
        // The order decides which single box appears: an error code first, then a message the
        // publish wrote, then the reminder for translations, then plain success. The last two are
        // held back while an internal error is pending, since the watchdog will report that and
        // end the program.
        if (rc)
            Proj_FileErrorBox(this, path.c_str(), "publishing XML questionnaire", rc, 0);
        else if (message[0])
            pui::MessageBox(this, message, "Publish", pui::kMbOk);
        else if (!Util_PendingErr() && dlg.choice == XMLPUB_TRANSLATION)
            pui::MessageBox(this,
                            "Reminder: translation import will require an exact match.\r\nBefore "
                            "making any changes please save a copy of this project\r\nfor each "
                            "language translation to be imported.",
                            "Publish XML", pui::kMbOk | pui::kMbIconInformation);
        else if (!Util_PendingErr())
            pui::MessageBox(this, path + " published successfully.", "Publish",
                            pui::kMbOk | pui::kMbIconInformation);
    });
    OnUpdateCmd(33120, enabled);
    // Document > Import Questionnaire: Text File and XML File.
    OnCmd(33122, [this] { QImp_RunTextCommand(this, ActiveDoc()); });
    OnCmd(33123, [this] { QImp_RunXmlCommand(this, ActiveDoc()); });
    for (int command : {33122, 33123})
        OnUpdateCmd(command, [this](pui::CmdUI& ui) {
            ui.Enable(Doc_Kind(ActiveDoc()) == DOC_QSTNR &&
                      !Proj_IsChangeLocked(Proj_Access(Proj_Get()), 1));
        });
}

// ---- Edit commands ----

namespace {

// The Insert command of a tree kind, run in place of Edit > Modify on the
// kind's folder.
int InsertCommandOf(uint32_t kind) {
    // These numbers must match the commands registered in RegisterEditCommands, because EditModify
    // runs the result and CanEditModify asks for its state. 0 means the kind has no Insert
    // command, and Edit > Modify then does nothing on its folder.
    switch (kind) {
    case OBJ_TXSTY:
        return 32921;
    case OBJ_SCALE:
        return 32922;
    case OBJ_BANNER:
        return 32929;
    case OBJ_FORM_SEL:
        return 32923;
    case OBJ_RESCALE:
        return 32928;
    case OBJ_QGROUP:
        return 32927;
    case OBJ_FILL_SET:
        return 33082;
    default:
        return 0;
    }
}

// The insertion point rule of the Insert commands: the document of the kind
// in the tile view, with an empty body, a selected tile or a selected page.
bool InsertionPoint(const DOCUMENT* d, int kind) {
    if (!d || d->viewMode != 2 || Doc_Kind(d) != kind) return false;
    // A missing body counts as an empty one, and testing it first protects the reads after it. In
    // a body of five tiles with neither a tile nor a page selected there is no insertion point.
    return !d->body || d->body->count == 0 || d->body->selCount > 0 || Tile_IsPageSelected(d->body);
}

// Documents are counted from the project's list, with 0 when there is none, and other kinds by
// Edit_KindCount. The Modify methods use the count as the upper bound of a selected number: with 4
// scales, 1 to 4 are objects, while 0 and 5 lead to the Insert command.
int TreeKindCount(uint32_t kind) {
    if (kind == OBJ_DOCS) return App_DocList() ? App_DocList()->count : 0;
    return Edit_KindCount(kind);
}

// The clipboard's contents when it holds the program's full block.
bool PrivateClip(pui::ClipData* clip) {
    // The tests run left to right: the format must be registered, then present, and only then are
    // the contents fetched. On false, clip must not be relied on.
    return Clip_FullFormat() && pui::ClipboardHas(Clip_FullFormat()) && pui::ClipboardGet(*clip);
}

} // namespace

// Registers the Edit and Insert commands. The update handlers ask the same kind of question as the
// commands but change nothing. Commands that insert objects into the tree follow the lock of their
// side: 1 for styles and scales, 3 for rescales, fills, banners, form selections and groups.
void CMainFrame::RegisterEditCommands() {
    // Edit > Inline Question (or Figure) Tiles and Page Graphic Tiles: the
    // view modes of an editable document other than the automatic reports.
    auto viewModeDoc = [this]() -> DOCUMENT* {
        DOCUMENT* d = ActiveDoc();
        if (!d || Doc_IsEditBlocked(d)) return nullptr;
        // Either of the two bits is enough to rule a report out. The null result makes the view
        // mode commands do nothing and greys them in the menu.
        if (Doc_Kind(d) == DOC_RPT && d->rpt && (d->rpt->flags & (RPT_EXSUMM | RPT_DATA_TABLE)))
            return nullptr;
        return d;
    };
    OnCmd(32979, [this, viewModeDoc] {
        if (TimedSaveReminder()) return;
        if (DOCUMENT* d = viewModeDoc()) Doc_SetViewModeCmd(d, DOC_VIEW_INLINE);
    });
    OnUpdateCmd(32979, [viewModeDoc](pui::CmdUI& ui) {
        const DOCUMENT* d = viewModeDoc();
        ui.Enable(d != nullptr);
        ui.SetCheck(d && d->viewMode == DOC_VIEW_INLINE ? 1 : 0);
    });
    // A web questionnaire has no page graphics: the reminder says so, once.
    constexpr uint32_t kRemindWebPageGraphics = 128;
    OnCmd(32980, [this, viewModeDoc] {
        if (TimedSaveReminder()) return;
        DOCUMENT* d = viewModeDoc();
        if (!d) return;
        // A web questionnaire gets the reminder in place of the switch, so its view mode is left
        // alone.
        if (Doc_WebSettings(d))
            Edit_Remind(App_GetOptions(), kRemindWebPageGraphics, this, 1);
        else
            Doc_SetViewModeCmd(d, DOC_VIEW_PAGE_GRAPHICS);
    });
    OnUpdateCmd(32980, [viewModeDoc](pui::CmdUI& ui) {
        const DOCUMENT* d = viewModeDoc();
        // For a web questionnaire the command stays enabled until the options record this reminder
        // as shown; choosing it before then is how the user gets to see the explanation. Other
        // documents do not depend on that bit.
        const bool on = d && !(Doc_WebSettings(d) &&
                               (App_GetOptions()->remindersShown & kRemindWebPageGraphics));
        ui.Enable(on);
        // The test of "on" also guards the pointer, as "on" is false whenever there is no
        // document.
        ui.SetCheck(on && d->viewMode == DOC_VIEW_PAGE_GRAPHICS ? 1 : 0);
    });
    struct DEL_CMD {
        int command, op;
    };
    static const DEL_CMD kDelCutCopy[] = {
        {32884, EDIT_DELETE}, {57635, EDIT_CUT}, {57634, EDIT_COPY}};
    for (const DEL_CMD& c : kDelCutCopy) {
        OnCmd(c.command, [this, c] {
            if (TimedSaveReminder()) return;
            DOC_LIST* l = App_DocList();
            pui::ClipData data;
            // The operation runs first for all three commands. Its data goes to the clipboard only
            // when it succeeded and was a cut or a copy, so Delete leaves what the clipboard held
            // before.
            if (l && Edit_DelCutCopy(l, c.op, this, &data) && c.op != EDIT_DELETE)
                pui::ClipboardSet(data);
        });
        OnUpdateCmd(c.command, [c](pui::CmdUI& ui) {
            DOC_LIST* l = App_DocList();
            ui.Enable(l && Edit_CanDelCutCopy(l, c.op, 0, nullptr, nullptr) != 0);
        });
    }
    // The two paste commands differ only in this flag: 57637 passes 0 and 33102 passes 1. The
    // command and its update handler use the same value, so the menu answers for the paste that
    // would really run.
    for (int same = 0; same <= 1; ++same) {
        const int command = same ? 33102 : 57637;
        OnCmd(command, [this, same] {
            if (TimedSaveReminder()) return;
            DOC_LIST* l = App_DocList();
            pui::ClipData clip;
            if (l && PrivateClip(&clip))
                Edit_DoPasteDrop(l, &clip, nullptr, EDIT_PASTE, same, this);
        });
        OnUpdateCmd(command, [same](pui::CmdUI& ui) {
            DOC_LIST* l = App_DocList();
            pui::ClipData clip;
            // Edit_PasteDrop serves here as the question whether the paste is possible; the
            // pasting itself is done by Edit_DoPasteDrop in the command above.
            ui.Enable(l && PrivateClip(&clip) &&
                      Edit_PasteDrop(l, &clip, nullptr, EDIT_PASTE, 0, same, 0, nullptr, nullptr,
                                     nullptr, nullptr) != 0);
        });
    }
    OnCmd(32882, [this] {
        if (TimedSaveReminder()) return;
        InsertButton();
    });
    OnUpdateCmd(32882, [](pui::CmdUI& ui) {
        DOC_LIST* l = App_DocList();
        // The active tree has a value of its own in activeDoc, apart from the document numbers
        // from 1 up, and the button works for either.
        ui.Enable(l && (l->activeDoc >= 1 || l->activeDoc == DOC_ACTIVE_TREE) &&
                  Edit_PasteDrop(l, nullptr, nullptr, EDIT_INSERT_NEW, 0, 0, 0, nullptr, nullptr,
                                 nullptr, nullptr) != 0);
    });
    OnCmd(32883, [this] {
        if (TimedSaveReminder()) return;
        EditModify();
    });
    OnUpdateCmd(32883, [this](pui::CmdUI& ui) { ui.Enable(CanEditModify()); });
    OnCmd(32921, [this] {
        if (TimedSaveReminder()) return;
        int n = 0;
        // Called only to fill n. With no active document n is 0, and the style dialog still opens.
        ActiveDoc(&n);
        Style_RunEditDlg(this, 1, 0, n);
    });
    OnUpdateCmd(
        32921, [](pui::CmdUI& ui) { ui.Enable(!Proj_IsChangeLocked(Proj_Access(Proj_Get()), 1)); });
    OnCmd(32922, [this] {
        if (TimedSaveReminder()) return;
        Scale_RunEditDlg(this, 1, 0, nullptr, ActiveDoc());
    });
    OnUpdateCmd(
        32922, [](pui::CmdUI& ui) { ui.Enable(!Proj_IsChangeLocked(Proj_Access(Proj_Get()), 1)); });
    OnCmd(32928, [this] {
        if (TimedSaveReminder()) return;
        Rescale_RunSheet(this, 1, 0, 0);
    });
    OnUpdateCmd(
        32928, [](pui::CmdUI& ui) { ui.Enable(!Proj_IsChangeLocked(Proj_Access(Proj_Get()), 3)); });
    // Insert > Graph Color Fills...: always a new set.
    OnCmd(33082, [this] {
        if (TimedSaveReminder()) return;
        Fill_RunEditor(this, 1, 0);
    });
    OnUpdateCmd(
        33082, [](pui::CmdUI& ui) { ui.Enable(!Proj_IsChangeLocked(Proj_Access(Proj_Get()), 3)); });
    OnCmd(32929, [this] {
        if (TimedSaveReminder()) return;
        Banner_RunEditor(this, BANNER_DLG_INSERT, 0);
    });
    OnUpdateCmd(
        32929, [](pui::CmdUI& ui) { ui.Enable(!Proj_IsChangeLocked(Proj_Access(Proj_Get()), 3)); });
    OnCmd(32923, [this] {
        if (TimedSaveReminder()) return;
        FormSel_RunDlg(this, FORMSEL_DLG_INSERT, 0);
    });
    OnUpdateCmd(
        32923, [](pui::CmdUI& ui) { ui.Enable(!Proj_IsChangeLocked(Proj_Access(Proj_Get()), 3)); });
    OnCmd(33069, [this] {
        if (TimedSaveReminder()) return;
        RptLbl_RunDialog(this);
    });
    OnUpdateCmd(
        33069, [](pui::CmdUI& ui) { ui.Enable(!Proj_IsChangeLocked(Proj_Access(Proj_Get()), 1)); });
    OnCmd(32927, [this] {
        if (TimedSaveReminder()) return;
        QGroup_RunSheet(this, "Insert Group", 1, 0);
    });
    OnUpdateCmd(
        32927, [](pui::CmdUI& ui) { ui.Enable(!Proj_IsChangeLocked(Proj_Access(Proj_Get()), 3)); });
    OnCmd(32933, [this] {
        DOC_LIST* l = App_DocList();
        // Checks the place for the new question once more, now with the frame passed along, and
        // opens no sheet on a zero result. The grid and inline graphic commands below begin with
        // the same check.
        if (!l || !Edit_PasteDrop(l, nullptr, nullptr, EDIT_INSERT_NEW, 1, 0, 1, nullptr, nullptr,
                                  nullptr, this))
            return;
        // The 1 asks for an insert; EditModify opens the same sheet with 2 to edit a question that
        // exists.
        Qst_RunSheet(this, "Insert New Question", 1, true);
    });
    OnUpdateCmd(32933,
                [this](pui::CmdUI& ui) { ui.Enable(InsertionPoint(ActiveDoc(), DOC_QSTNR)); });
    // Insert > Grid of Questions.
    OnCmd(32932, [this] {
        DOC_LIST* l = App_DocList();
        if (!l || !Edit_PasteDrop(l, nullptr, nullptr, EDIT_INSERT_NEW, 1, 0, 1, nullptr, nullptr,
                                  nullptr, this))
            return;
        Grid_RunSheet(this, "Insert Grid", 1, 0, 1);
    });
    OnUpdateCmd(32932,
                [this](pui::CmdUI& ui) { ui.Enable(InsertionPoint(ActiveDoc(), DOC_QSTNR)); });
    // Insert > Page Text/Graphic and Insert > Inline Text/Graphic.
    OnCmd(32936, [this] {
        if (TimedSaveReminder()) return;
        Gra_RunPageSheet(this, "Place New Page Graphic", 1, true);
    });
    OnUpdateCmd(32936, [this](pui::CmdUI& ui) {
        DOCUMENT* d = ActiveDoc();
        ui.Enable(d && d->pageGraphics && (d->viewMode == 1 || d->viewMode == 2));
    });
    OnCmd(32937, [this] {
        DOC_LIST* l = App_DocList();
        if (!l || !Edit_PasteDrop(l, nullptr, nullptr, EDIT_INSERT_NEW, 1, 0, 1, nullptr, nullptr,
                                  nullptr, this))
            return;
        const DOCUMENT* d = ActiveDoc();
        Gra_RunInlineSheet(this, "Insert Inline Text/Graphic", 1, d && Doc_Kind(d) == DOC_RPT,
                           false);
    });
    OnUpdateCmd(32937, [this](pui::CmdUI& ui) {
        ui.Enable(InsertionPoint(ActiveDoc(), DOC_QSTNR) || InsertionPoint(ActiveDoc(), DOC_RPT));
    });
    // Insert > Figure... and the figure kinds of popup 213: the figure sheet
    // as a wizard, with no type or the kind's type.
    struct FIG_CMD {
        int command, type;
    };
    // The types do not follow the command numbers: 33072 is type 5, while 33050, 33049 and 33048
    // run backwards as 7, 8 and 9. The type therefore has to come from the table and cannot be
    // reckoned from the command.
    static const FIG_CMD kFigCmds[] = {{32934, 0}, {33043, 1}, {33044, 2}, {33045, 3}, {33046, 4},
                                       {33072, 5}, {33047, 6}, {33050, 7}, {33049, 8}, {33048, 9}};
    for (const FIG_CMD& c : kFigCmds) {
        OnCmd(c.command, [this, c] { Fig_RunSheet(this, 1, c.type, 1); });
        OnUpdateCmd(c.command, [this](pui::CmdUI& ui) {
            ui.Enable(InsertionPoint(ActiveDoc(), DOC_RPT) &&
                      !Proj_IsChangeLocked(Proj_Access(Proj_Get()), 3));
        });
    }
    // Document > Report On: the active report's filter and repeat.
    OnCmd(32873, [this] {
        DOCUMENT* d = ActiveDoc();
        if (d && Doc_Kind(d) == DOC_RPT) RptOn_RunDlg(this, d);
    });
    OnUpdateCmd(32873, [this](pui::CmdUI& ui) {
        const DOCUMENT* d = ActiveDoc();
        ui.Enable(d && Doc_Kind(d) == DOC_RPT && !Proj_IsChangeLocked(Proj_Access(Proj_Get()), 3));
    });
    // Insert > Clone Figures...: copies of the selected figure for other
    // questions.
    OnCmd(33064, [this] { Fig_RunCloneDialog(this, ActiveDoc()); });
    OnUpdateCmd(
        33064, [](pui::CmdUI& ui) { ui.Enable(!Proj_IsChangeLocked(Proj_Access(Proj_Get()), 3)); });
    OnCmd(33096, [this] {
        if (TimedSaveReminder()) return;
        Edit_RunMergeGrid(this);
    });
    OnUpdateCmd(33096, [](pui::CmdUI& ui) { ui.Enable(Edit_CanMergeGrid()); });
    OnCmd(33097, [this] {
        if (TimedSaveReminder()) return;
        Edit_RunSplitGrid(this);
    });
    OnUpdateCmd(33097, [](pui::CmdUI& ui) { ui.Enable(Edit_CanSplitGrid()); });
}

// Edit_PasteDrop reports through kind what would be inserted at the current place, and that picks
// the popup. Its return value is not used: kind starts at 0, and a kind the switch does not list
// opens nothing.
void CMainFrame::InsertButton() {
    DOC_LIST* l = App_DocList();
    if (!l) return;
    uint32_t kind = 0;
    Edit_PasteDrop(l, nullptr, nullptr, EDIT_INSERT_NEW, 0, 0, 0, nullptr, nullptr, &kind, this);
    int menu = 0;
    switch (kind) {
    case OBJ_SCALE:
    case OBJ_QSTNR_TILE:
        menu = 211;
        break;
    case OBJ_BANNER:
    case OBJ_FORM_SEL:
    case OBJ_RESCALE:
    case OBJ_QGROUP:
    case OBJ_RPT_TILE:
        menu = 213;
        break;
    case OBJ_TXSTY:
    case OBJ_PAGE_TILE:
        // Text styles and page tiles occur with questionnaires and reports alike, so the kind of
        // the document that last had a window decides: 213 for a report, 211 otherwise.
        menu = Doc_Kind(Proj_GetDoc(l, l->lastWindowed)) == DOC_RPT ? 213 : 211;
        break;
    default:
        return;
    }
    const pui::MenuResource* m = pui::FindMenu(menu);
    if (!m || m->items.empty()) return;
    // Below the button, at its left edge.
    pui::Rect at = ToolButtonRect(0xE800, 32882);
    PopupMenu(m->items[0], at.left, at.bottom, true);
}

// Tells the menu whether Edit > Modify has something to open, and must be kept in step with
// EditModify: both walk the tree branch, then the selected tile, in the same order. A kind of tile
// added to one needs its line in the other.
bool CMainFrame::CanEditModify() {
    DOC_LIST* l = App_DocList();
    if (!l) return false;
    if (l->activeDoc == DOC_ACTIVE_TREE) {
        const OBJ_TREE_SEL& sel = ObjTree_GetSel();
        if (sel.count != 1) return false;
        const int n = sel.numbers[0];
        if (n == 0 || n > TreeKindCount(sel.kind)) {
            const int insert = InsertCommandOf(sel.kind);
            // On a folder the answer is that of the kind's Insert command, so a lock that greys
            // the insert greys Modify too.
            return insert && QueryCommand(insert).enabled;
        }
        return Edit_TreeHasEditor(sel.kind, EDIT_EDIT) &&
               Edit_CanTreeCmd(l, EDIT_EDIT, -1, 0, 0, this) != 0;
    }
    int doc = 0;
    DOCUMENT* d = ActiveDoc(&doc);
    // Modes 1 and 2 are the two that have tiles to edit. While a layout is still pending the
    // command is off, whatever is selected.
    if (!d || (d->viewMode != 1 && d->viewMode != 2) || (d->viewFlags & EDIT_VIEW_FORMAT_PENDING))
        return false;
    int page = 0;
    const int t = Doc_GetNthSelTile(d, 1, nullptr, &page);
    TILE_LIST* list = d->viewMode == 1 ? d->pageGraphics : d->body;
    TILE_REF r;
    // A selected page is not a tile to edit, and a number below 1 means that no tile is selected.
    // The reference r may be read only after Tile_GetRef has succeeded.
    if (page || t < 1 || !Tile_GetRef(list, &r, t, nullptr)) return false;
    if (d->viewMode == 1) return true;
    int sameW = 0, w = 0, sameD = 0, down = 0, mixedAuto = 0;
    // The call fills five results, of which only mixedAuto is used here.
    Tile_AnalyseMixedSel(list, &sameW, &w, &sameD, &down, &mixedAuto);
    if (list->selCount > 1 && mixedAuto) return true; // it says why not
    // A tile managed by the document properties has no editor of its own, so the answer is whether
    // that sheet can run.
    if (Tile_GetAutoType(&r)) return DocDlg_CanRun(doc);
    const int kind = Tile_GetKind(&r);
    // The range test relies on the order of the tile kinds: the grid kind must come first and the
    // boxes kind last, with only kinds that can be edited together in between. The figure test
    // further down relies on its kinds' order in the same way.
    if (kind >= TILE_KIND_GRID && kind <= TILE_KIND_QST_BOXES && list->selCount > 1) return true;
    if (kind == TILE_KIND_GRID) return true;
    if (kind == TILE_KIND_INLINE || kind == TILE_KIND_RPT_GRAPHIC) return true;
    if (kind == TILE_KIND_QST || kind == TILE_KIND_QST_BOXES) return true;
    if (kind >= TILE_KIND_FIG_TEXT && kind <= TILE_KIND_FIG_LINE) return true;
    return false;
}

// Opens the editor for the first selected object. In the tree exactly one object must be selected;
// on a folder the kind's Insert command runs instead. In a document, the tests go from the special
// cases to the single kinds, and the first that fits decides.
void CMainFrame::EditModify() {
    DOC_LIST* l = App_DocList();
    if (!l) return;
    if (l->activeDoc == DOC_ACTIVE_TREE) {
        const OBJ_TREE_SEL& sel = ObjTree_GetSel();
        if (sel.count != 1) return;
        const uint32_t kind = sel.kind;
        const int n = sel.numbers[0];
        if (n == 0 || n > TreeKindCount(kind)) {
            if (const int insert = InsertCommandOf(kind)) RunCommand(insert);
            return;
        }
        if (!Edit_CanTreeCmd(l, EDIT_EDIT, -1, 1, 0, this)) return;
        Edit_RunTreeEditor(kind, 2, n, kind == OBJ_QGROUP ? "Edit Group" : nullptr, this);
        return;
    }
    int doc = 0;
    DOCUMENT* d = ActiveDoc(&doc);
    if (!d || (d->viewMode != 1 && d->viewMode != 2)) return;
    int page = 0;
    const int t = Doc_GetNthSelTile(d, 1, nullptr, &page);
    TILE_LIST* list = d->viewMode == 1 ? d->pageGraphics : d->body;
    TILE_REF r;
    if (t < 1 || !Tile_GetRef(list, &r, t, Qst_ProjectStore())) return;
    const bool report = Doc_Kind(d) == DOC_RPT;
    if (d->viewMode == 1) {
        if (!report) Gra_RunPageSheet(this, "Edit Page Graphic", 2, false);
        return;
    }
    if (page) return;
    int sameW = 0, w = 0, sameD = 0, down = 0, mixedAuto = 0;
    Tile_AnalyseMixedSel(list, &sameW, &w, &sameD, &down, &mixedAuto);
    // This comes before the test for managed tiles. Otherwise a mixed selection whose first tile
    // is a title would open the document properties and pass over the ordinary tiles without a
    // word.
    if (list->selCount > 1 && mixedAuto) {
        pui::MessageBox(this,
                        "Cannot edit normal tiles together with ones managed by the document "
                        "properties dialog (like titles or footers).",
                        "Tile Edit", pui::kMbOk);
        return;
    }
    if (Tile_GetAutoType(&r)) {
        DocDlg_Properties(this, doc, 0);
        return;
    }
    const int kind = Tile_GetKind(&r);
    // Several selected question tiles go to the shared editor. The test must stay ahead of the
    // single kinds, or a selection that begins with a grid would open the grid's own sheet.
    if (kind >= TILE_KIND_GRID && kind <= TILE_KIND_QST_BOXES && list->selCount > 1) {
        Edit_RunMixedTile(this, doc);
    } else if (kind == TILE_KIND_GRID) {
        Grid_RunSheet(this, "Edit Question Grid", 2, 0, 0);
    } else if (kind == TILE_KIND_INLINE) {
        Gra_RunInlineSheet(this, "Edit Inline Text/Graphic", 2, false, false);
    } else if (kind == TILE_KIND_QST || kind == TILE_KIND_QST_BOXES) {
        char caption[40];
        // The buffer has room for any number: 15 characters of text, at most 11 for an int with
        // its sign, and the terminator make 27 of 40.
        std::snprintf(caption, sizeof caption, "Edit Question Q%d", Tile_GetQstNum(&r));
        Qst_RunSheet(this, caption, 2, false);
    } else if (kind >= TILE_KIND_FIG_TEXT && kind <= TILE_KIND_FIG_LINE) {
        Fig_RunSheet(this, 2, 0, 0);
    } else if (kind == TILE_KIND_RPT_GRAPHIC) {
        Gra_RunInlineSheet(this, "Edit Inline Text/Graphic", 2, true, false);
    }
}

// A project without a path is sent to the save even when unchanged, because publishing needs it to
// have a file. A named one is saved only when it has changes: with anyChange true every change
// counts, otherwise only the narrower set that 11 selects.
bool CMainFrame::SaveFirstCheck(bool anyChange) {
    CZQDoc* doc = ZQDoc_Get();
    const bool named = doc && !doc->GetPathName().empty();
    if (named && !Proj_IsChanged(anyChange ? 0 : 11)) return true;
    // The result is the save's own, so a save that is cancelled or fails stops the caller.
    return Proj_SaveForOperation(this, 0);
}

// The checks run from the cheapest refusal to the one that writes: the lock, the questions, the
// skips, then the save. The import sheet opens only when all have passed, so a refused import
// leaves the project file unwritten by these checks.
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
    // With no change of this set the save is skipped and the import goes on. With one, the import
    // depends on the save succeeding.
    if (Proj_IsChanged(11) && !Proj_SaveForOperation(this, 0)) return;
    ImpSheet_Run(this, type, variant, batch, caption);
}

// Needs neither an open database lock nor a check of the skips; only the save stands before the
// sheet.
void CMainFrame::RunExport(int kind, int variant, const char* caption) {
    if (TimedSaveReminder()) return;
    if (Proj_IsChanged(11) && !Proj_SaveForOperation(this, 0)) return;
    ExpSheet_Run(this, kind, variant, caption);
}

void CMainFrame::DeleteDocument() {
    int n = 0;
    if (!ActiveDoc(&n)) return;
    DOC_LIST* l = App_DocList();
    std::string question;
    // The result has three meanings. Above 0 it is the number of a reminder, which is shown after
    // a beep. Below 0 the command ends with no further message from here. At 0 the deletion may go
    // ahead, and the text of the question to put to the user has been filled in.
    const int refusal = Edit_DocDeleteCheck(l, n, 1, this, &question);
    if (refusal > 0) {
        pui::Beep();
        Edit_Remind(App_GetOptions(), uint32_t(refusal), this, 0);
        return;
    }
    if (refusal < 0) return;
    if (pui::MessageBox(this, question, "Document Delete",
                        pui::kMbOkCancel | pui::kMbIconQuestion) != pui::kIdOk)
        return;
    // Pushed after the user has agreed, so that cancelling adds no undo step, and before the
    // document goes, so that the step is recorded while the document is still there.
    Undo_Push(Undo_GetStack(), "Document Delete");
    Proj_CloseDeleteDoc(l, n);
}
