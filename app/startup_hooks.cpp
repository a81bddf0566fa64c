#include "app/startup_hooks.h"

#include "answers/formsel.h"
#include "answers/sdf.h"
#include "answers_ui/dent_split.h"
#include "answers_ui/ent_session.h"
#include "answers_ui/formsel_dlg.h"
#include "app/filehist_dlg.h"
#include "app/objtree.h"
#include "app/richedit.h"
#include "app/savenotice.h"
#include "app/view_registry.h"
#include "app/zqapp.h"
#include "app/zqdoc.h"
#include "app/zqview.h"
#include "appstate/appglob.h"
#include "appstate/objkind.h"
#include "editing/edit_tree.h"
#include "editing/insmulti_dlg.h"
#include "editing/scale_dlg.h"
#include "editing/txsty_dlg.h"
#include "interchange/exp_map.h"
#include "interchange/exp_pml.h"
#include "interchange/pml_install.h"
#include "interchange_ui/opentype_dlg.h"
#include "platform/base/files.h"
#include "platform/ui/ui.h"
#include "project/doc.h"
#include "project/docaccess.h"
#include "project/docformat.h"
#include "project/doclist.h"
#include "project/docnotice.h"
#include "project/docops.h"
#include "project/docview.h"
#include "project/projchange.h"
#include "project/project.h"
#include "project/projfile.h"
#include "project/sdfile.h"
#include "project/webrpt_help.h"
#include "project/webtheme.h"
#include "publish_ui/collect_scrn.h"
#include "publish_ui/docdlg_web.h"
#include "questionnaire/grid_autogrp.h"
#include "questionnaire/languages.h"
#include "questionnaire/qst_ansarea.h"
#include "questionnaire/qst_edit.h"
#include "questionnaire/qst_fields.h"
#include "questionnaire/qst_file.h"
#include "questionnaire/qst_gridedit.h"
#include "questionnaire/qst_roles.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/qst_tilehooks.h"
#include "questionnaire/qstlabel.h"
#include "questionnaire/scale_edit.h"
#include "render/fmt_driver.h"
#include "render/gfx_layout.h"
#include "render/gra_edit.h"
#include "render/page_paint.h"
#include "render/pagefurn.h"
#include "render/pic_clip.h"
#include "render/qstnr_flow.h"
#include "render/scale_hooks.h"
#include "render/tile_paint.h"
#include "render/tree_hooks.h"
#include "render/view_zoom.h"
#include "report/edit_kinds.h"
#include "report/rpt_mgr.h"
#include "report/rpton.h"
#include "report/tally.h"
#include "report_dialogs/banner_dlg.h"
#include "report_dialogs/fillset_dlg.h"
#include "report_dialogs/qgroup_sheet.h"
#include "report_dialogs/rescale_sheet.h"
#include "report_render/fig_tableops.h"
#include "report_render/figclip.h"
#include "tiles/tile_access.h"
#include "tiles/tile_clip.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_paste.h"
#include "tiles/tile_prophooks.h"
#include "tiles/tile_ref.h"
#include "tiles/tile_rpt.h"
#include "tiles/tile_select.h"
#include "tiles/tile_stream.h"
#include "tiles/txsty.h"
#include "util/paint.h"
#include "webgen/web_page.h"
#include "webgen/web_rptpages.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

DOCUMENT* Doc(int n) {
    return Proj_GetDoc(App_DocList(), n);
}

pui::Wnd* ViewOf(int n) {
    DOCUMENT* d = Doc(n);
    return d ? static_cast<pui::Wnd*>(d->viewWnd) : nullptr;
}

// Bit 0 web-survey settings, bit 1 disk/kiosk settings.
int Medium(int n) {
    DOCUMENT* d = Doc(n);
    if (!d || !d->qstnr) return 0;
    return (d->qstnr->web ? 1 : 0) | (d->qstnr->kiosk ? 2 : 0);
}

void InstallProjectHooks() {
    PROJ_HOOKS h{};
    h.closeDocWindows = [](void*) {
        if (CZQApp* app = ZQApp_Get()) app->CloseDocWindows();
    };
    ObjTree_FillProjHooks(&h);
    // The formatting driver: report suspension, the changed kinds, the
    // refresh after undo and redo.
    Fmt_FillProjHooks(&h);
    // The registry of open views: emptied for a new project; after an undo
    // or redo the views of documents that went are closed and documents that
    // came back get windows again.
    h.resetViewRegistry = View_ResetRegistry;
    h.refreshAfterUndo = [](void* list, uint32_t kinds, int stale) {
        View_ReconcileRegistry(View_GetRegistry());
        Fmt_RefreshAfterUndo(list, kinds, stale);
    };
    Proj_SetHooks(&h);
}

void InstallProjectFileHooks() {
    PROJFILE_HOOKS f{};
    // Whatever command saved it (File > Save As, or the save that answer
    // entry, an import or a publish asks for first), the project is the
    // file it was saved as.
    f.addRecentFile = [](const char* path) {
        if (CZQApp* app = ZQApp_Get())
            app->ProjectSavedAs(path);
        else
            ZQApp_NoteSavedPath(path);
    };
    f.askDataWarn = [](void* window) {
        return App_AskFileDataWarn(static_cast<pui::Wnd*>(window));
    };
    f.showFileHistory = [](void* window) {
        CHistDlg dlg("File History", static_cast<pui::Wnd*>(window), 0);
        dlg.DoModal();
    };
    // The answer types of the written questions an opened file left untyped.
    f.askWrittenTypes = OpenType_AskTypes;
    ProjFile_SetHooks(&f);
    // A save stores each open window's placement, taken from its frame.
    Doc_SetFramePlacementHook([](const DOCUMENT* d, DOC_PLACEMENT* out) {
        if (!d || !d->frame) return 0;
        auto* frame = static_cast<pui::ChildFrame*>(d->frame);
        pui::Placement p = frame->GetPlacement();
        const int v[10] = {p.flags, p.showCmd, p.minX, p.minY,  p.maxX,
                           p.maxY,  p.left,    p.top,  p.right, p.bottom};
        for (int i = 0; i < 10; i++)
            out->v[i] = v[i];
        return 1;
    });
}

// The document windows' side of the document list's operations; the
// scroll bars come with the view. The formatting driver lays the documents
// out and refreshes the object tree after each run.
void InstallFormatHooks() {
    DOC_FORMAT_HOOKS f = DocFmt_Hooks();
    f.formatDocs = Fmt_RunFormatDocs;
    f.invalidateView = [](DOCUMENT* d, int, const DOC_VIEW_RECT*) {
        if (d && d->viewWnd) static_cast<pui::Wnd*>(d->viewWnd)->Invalidate();
    };
    f.isWindow = [](void* wnd) { return pui::IsWindow(static_cast<pui::Wnd*>(wnd)); };
    f.closeViewFrame = [](void* viewWnd) {
        DOC_LIST* l = App_DocList();
        for (int n = 0; viewWnd && Proj_NextDoc(l, &n, 0);) {
            DOCUMENT* d = Proj_GetDoc(l, n);
            if (d->viewWnd == viewWnd && d->frame) {
                static_cast<pui::ChildFrame*>(d->frame)->Close();
                return;
            }
        }
    };
    DocFmt_SetHooks(&f);
    FMT_TREE_HOOKS t{};
    t.refresh = ObjTree_RefreshNow;
    Fmt_SetTreeHooks(&t);
}

// The counts of the object limits: the managers that exist count their
// objects; the component kinds whose managers come later count through
// their edit registration once they have one.
void InstallCountHooks() {
    OBJ_COUNT_HOOKS c{};
    c.managerCount = [](uint32_t kind, int* count) {
        PROJECT* p = Proj_Get();
        switch (kind) {
        case OBJ_DOCS: {
            DOC_LIST* l = App_DocList();
            *count = l ? l->count : 0;
            return l != nullptr;
        }
        case OBJ_TXSTY: {
            auto* l = p ? static_cast<TXSTY_LIST*>(p->slot[PS_TXSTY]) : nullptr;
            *count = l ? l->count : 0;
            return l != nullptr;
        }
        case OBJ_QST: {
            QST_STORE* s = Qst_ProjectStore();
            *count = s ? Qst_Count(s) : 0;
            return s != nullptr;
        }
        default: {
            if (Rpt_ManagerCount(kind, count) || FormSel_ManagerCount(kind, count)) return true;
            const EDIT_KIND_OPS* ops = Edit_KindOps(kind);
            if (!ops || !ops->count) return false;
            *count = ops->count();
            return true;
        }
        }
    };
    c.docTileCount = [](const void* document, int pageGraphics, int* count, int* owner) {
        auto* d = static_cast<const DOCUMENT*>(document);
        const TILE_LIST* l = d ? (pageGraphics ? d->pageGraphics : d->body) : nullptr;
        if (!l) return false;
        *count = l->count;
        *owner = l->owner;
        return true;
    };
    App_SetObjCountHooks(&c);
}

void InstallTileHooks() {
    // The selections of the tile lists show in the object tree's marks.
    TILE_DOC_HOOKS dh{};
    dh.markTreeStale = [] { ObjTree_MarkStale(App_DocList()); };
    Tile_SetDocHooks(&dh);

    // The tile frames' invalidation reaches the zoom geometry.
    TILE_VIEW_HOOKS v{};
    v.invalidateRect = View_InvalidateTileRect;
    Tile_SetViewHooks(&v);
    // The document operations reach the zoom geometry: the origin and the
    // page arrangement; the rest keeps what is installed.
    DOC_FORMAT_HOOKS fh = DocFmt_Hooks();
    fh.updateOrigin = View_UpdateOrigin;
    fh.pageRectToView = View_PageRectToScroll;
    DocFmt_SetHooks(&fh);
    // The scroll bars of the documents' views.
    View_InstallScrollHooks();
    TILE_LAYOUT_HOOKS lay{};
    lay.columnEdges = [](int doc, int section, int32_t page, int column, int32_t* left,
                         int32_t* right) {
        *left = *right = 0;
        if (DOCUMENT* d = Doc(doc)) Fmt_GetColumnSpan(d, section, page, column, left, right);
    };
    lay.invalidateView = [](int doc) {
        if (pui::Wnd* w = ViewOf(doc)) w->Invalidate();
    };
    lay.shownPages = View_ShownPages;
    Tile_SetLayoutHooks(&lay);
}

void InstallQuestionnaireHooks() {
    QST_EDIT_HOOKS e{};
    // Where else the questionnaire import's new grids go.
    e.askInsertRules = InsMulti_Ask;
    Qst_SetEditHooks(&e);
}

// The object pickers list the report managers' objects, and the edit
// operations reach the question groups.
void InstallReportHooks() {
    Rpt_InstallEditKinds();
    FormSel_InstallHooks();
    // The tally engine: the written-answer lists of the question store and
    // the object pickers, the answer writer's pools.
    Tally_InstallHooks();
    // The report tables and line lists inside figure tiles: their grids and
    // items are copied and freed with the tile.
    Tile_SetFigTableOps(FigDraw_TableOps());
}

// Answer entry's hooks.
void InstallAnswerHooks() {
    Ent_InstallHooks();
}

} // namespace

void StartupHooks_Install() {
    StartupHooks_RegisterManagers();
    // A holder without its utility object ends the program through this
    // box, not a line on a console the user never sees.
    MORVELL_UTIL::SetFatalExitHook([](const char* caption, const char* text) {
        pui::MessageBox(nullptr, text, caption, pui::kMbOk | pui::kMbIconWarning);
    });
    InstallProjectHooks();
    InstallProjectFileHooks();
    InstallFormatHooks();
    InstallCountHooks();
    InstallTileHooks();
    // The graphic layout measures graphic tiles; pictures serve the tile
    // clipboard, the web themes and the survey data files.
    Gfx_InstallHooks();
    Pic_InstallHooks();
    InstallQuestionnaireHooks();
    InstallReportHooks();
    // The edit operations where the tile paste waits for them.
    Edit_InstallHooks();
    {
        // Report figure tiles travel with their figures; a copy offers the
        // figure's text and picture.
        TILE_CLIP_HOOKS clip = Tile_ClipHooks();
        FigClip_FillClipHooks(&clip);
        Tile_SetClipHooks(&clip);
        TILE_PASTE_HOOKS paste = Tile_PasteHooks();
        FigClip_FillPasteHooks(&paste);
        Tile_SetPasteHooks(&paste);
    }
    Style_InstallEditor();
    Scale_InstallEditor();
    // The rescale sheet, for the object tree and Edit > Modify.
    Rescale_InstallEditor();
    // The banner editor, for the object tree and Edit > Modify.
    Banner_InstallEditor();
    // The Form Selects dialog, for the object tree and Edit > Modify.
    FormSel_InstallEditor();
    // The fill set dialog, for the object tree and Edit > Modify.
    Fill_InstallEditor();
    CGS_Install();
    InstallAnswerHooks();
    // The export writers of the tagged format, database files and SQL
    // tables and tagged files opened as projects.
    ExpPml_InstallHooks();
    // Formatted text in rich edits on a text style's base format (the
    // document properties pages, the view's in-place text).
    App_InstallRichEdit();
    // The document properties sheet behind Edit > Modify, the object tree and
    // the document view's header and footer bands.
    // The web look pages of the sheet: HTML Page, Web Page, Buttons, Header
    // and Footer.
    DocDlgWeb_Install();
    // The disk/kiosk pages of the sheet: Buttons, Screens and Frame/Dialogs.
    DocDlgKiosk_Install();
}

// The table as its getter gives it (by reference or by pointer).
#define ZQ_TABLE(T, header, get)                                                                   \
    STARTUP_TABLE {                                                                                \
#T, header, sizeof(T), []() -> const void* { return &get(); }                              \
    }
#define ZQ_TABLE_AT(T, header, get)                                                                \
    STARTUP_TABLE {                                                                                \
#T, header, sizeof(T), []() -> const void* { return get(); }                               \
    }

const std::vector<STARTUP_TABLE>& StartupHooks_Tables() {
    static const std::vector<STARTUP_TABLE> tables = {
        ZQ_TABLE(OBJ_COUNT_HOOKS, "appstate/objkind.h", App_ObjCountHooks),
        ZQ_TABLE(PROJ_HOOKS, "project/project.h", Proj_Hooks),
        ZQ_TABLE(PROJFILE_HOOKS, "project/projfile.h", ProjFile_Hooks),
        ZQ_TABLE(DOC_FORMAT_HOOKS, "project/docformat.h", DocFmt_Hooks),
        ZQ_TABLE(SDF_WRITE_HOOKS, "project/sdfile.h", Sdf_WriteHooks),
        ZQ_TABLE(WEB_PIC_OPS, "project/webtheme.h", Web_PicOps),
        ZQ_TABLE(TILE_PROP_HOOKS, "tiles/tile_prophooks.h", Tile_PropHooks),
        ZQ_TABLE(TILE_DOC_HOOKS, "tiles/tile_listops.h", Tile_DocHooks),
        ZQ_TABLE(TILE_VIEW_HOOKS, "tiles/tile_select.h", Tile_ViewHooks),
        ZQ_TABLE_AT(TILE_LAYOUT_HOOKS, "tiles/tile_select.h", Tile_LayoutHooks),
        ZQ_TABLE(TILE_CLIP_HOOKS, "tiles/tile_stream.h", Tile_ClipHooks),
        ZQ_TABLE(TILE_PASTE_HOOKS, "tiles/tile_paste.h", Tile_PasteHooks),
        ZQ_TABLE(TILE_FIGTABLE_OPS, "tiles/tile_rpt.h", Tile_FigTableOps),
        ZQ_TABLE(QST_EDIT_HOOKS, "questionnaire/qst_edit.h", Qst_EditHooks),
        ZQ_TABLE(PAINT_ENTRY_HOOKS, "render/tile_paint.h", Paint_EntryHooks),
        ZQ_TABLE(FMT_TREE_HOOKS, "render/tree_hooks.h", Fmt_TreeHooks),
        ZQ_TABLE(SCALE_PAINT_LOOKUPS, "render/scale_hooks.h", Scale_PaintLookups),
        ZQ_TABLE(GRA_EDIT_HOOKS, "render/gra_edit.h", Gra_EditHooks),
    };
    return tables;
}
