#include "app/startup_hooks.h"

#include "app/appglob.h"
#include "app/childfrm.h"
#include "app/docwnd.h"
#include "app/filehist_dlg.h"
#include "app/mainfrm.h"
#include "app/objtree.h"
#include "app/prefdlg.h"
#include "app/savenotice.h"
#include "app/zqapp.h"
#include "answers/ans_access.h"
#include "answers/ans_db.h"
#include "project/doc.h"
#include "project/docaccess.h"
#include "project/docformat.h"
#include "project/doclist.h"
#include "project/docnotice.h"
#include "project/docops.h"
#include "project/curqst.h"
#include "project/projchange.h"
#include "project/projfile.h"
#include "project/project.h"
#include "questionnaire/qst_edit.h"
#include "questionnaire/qst_fields.h"
#include "questionnaire/qst_file.h"
#include "questionnaire/qst_roles.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_edit.h"
#include "questionnaire/skip_notice.h"
#include "tiles/skip_check.h"
#include "tiles/tile_caption.h"
#include "tiles/tile_copy.h"
#include "tiles/tile_fig.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_multi.h"
#include "tiles/tile_prophooks.h"
#include "tiles/tile_select.h"
#include "tiles/txsty.h"

#include <cstring>
#include <string>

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

void CopyOut(char* out, size_t size, const char* text) {
    if (!out || size == 0) return;
    std::strncpy(out, text ? text : "", size - 1);
    out[size - 1] = 0;
}

void InstallProjectHooks() {
    PROJ_HOOKS h{};
    h.isAnsEntryOpen = App_IsAnsEntryOpen;
    h.autosaveMinutes = [] {
        return int((App_GetOptions()->flags & APP_OPT_AUTOSAVE_MASK) >> APP_OPT_AUTOSAVE_SHIFT);
    };
    h.msgBox = [](void* owner, const char* text, const char* caption, unsigned style) {
        return pui::MessageBox(static_cast<pui::Wnd*>(owner), text ? text : "",
                               caption ? caption : "", style);
    };
    h.closeDocWindows = [](void*) {
        if (CZQApp* app = ZQApp_Get()) app->CloseDocWindows();
    };
    h.clearFastPaint = [](int item) { App_GetUtil()->ClearFastPaint(item); };
    DocList_FillHooks(&h);
    ObjTree_FillProjHooks(&h);
    Proj_SetHooks(&h);
}

void InstallProjectFileHooks() {
    PROJFILE_HOOKS f{};
    f.appOptions = [] { return unsigned(App_GetOptions()->flags); };
    f.getDataFolder = [](char* out, size_t size) { CopyOut(out, size, App_GetDataDir()); };
    f.setDataFolder = [](const char* folder) {
        if (!folder || !*folder) return;
        std::string d = folder;
        if (d.back() != '/') d += '/';
        if (d.size() < size_t(APP_DIR_LEN))
            CopyOut(App_GetOptions()->dataDir, APP_DIR_LEN, d.c_str());
    };
    f.getProgramFolder = [](char* out, size_t size) { CopyOut(out, size, App_GetProgDir()); };
    f.addRecentFile = [](const char* path) {
        ZQApp_NoteSavedPath(path);
        if (CZQApp* app = ZQApp_Get()) app->AddToRecentFileList(path);
    };
    f.askDataWarn = [](void* window) {
        return App_AskFileDataWarn(static_cast<pui::Wnd*>(window));
    };
    f.buildText = [] {
        // "Build:  Mon d, yyyy at hh:mm" without its label.
        const char* t = App_GetBuildText();
        const char* label = "Build:  ";
        return std::strncmp(t, label, std::strlen(label)) == 0 ? t + std::strlen(label) : t;
    };
    f.showFileHistory = [](void* window) {
        CHistDlg dlg("File History", static_cast<pui::Wnd*>(window), 0);
        dlg.DoModal();
    };
    ProjFile_SetHooks(&f);
    // A save stores each open window's placement, taken from its frame.
    Doc_SetFramePlacementHook([](const DOCUMENT* d, DOC_PLACEMENT* out) {
        if (!d || !d->frame) return 0;
        auto* frame = static_cast<pui::ChildFrame*>(static_cast<CChildFrame*>(d->frame));
        pui::Placement p = frame->GetPlacement();
        const int v[10] = {p.flags, p.showCmd, p.minX, p.minY,  p.maxX,
                           p.maxY,  p.left,    p.top,  p.right, p.bottom};
        for (int i = 0; i < 10; i++)
            out->v[i] = v[i];
        return 1;
    });
    // The document tile-list operations and the project's save.
    ProjFile_InstallHooks();
}

// The document windows' side of the document list's operations; the
// formatting and the scroll bars come with the layout and the view.
void InstallFormatHooks() {
    DOC_FORMAT_HOOKS f = DocFmt_Hooks();
    f.invalidateView = [](DOCUMENT* d, int, const DOC_VIEW_RECT*) {
        if (d && d->viewWnd) static_cast<pui::Wnd*>(d->viewWnd)->Invalidate();
    };
    f.isWindow = [](void* wnd) { return pui::IsWindow(static_cast<pui::Wnd*>(wnd)); };
    f.closeViewFrame = [](void* viewWnd) {
        DOC_LIST* l = App_DocList();
        for (int n = 0; viewWnd && Proj_NextDoc(l, &n, 0);) {
            DOCUMENT* d = Proj_GetDoc(l, n);
            if (d->viewWnd == viewWnd && d->frame) {
                static_cast<pui::ChildFrame*>(static_cast<CChildFrame*>(d->frame))->Close();
                return;
            }
        }
    };
    f.beep = [](unsigned) { pui::Beep(); };
    DocFmt_SetHooks(&f);
}

// The object tree's and the preferences' side of the frame and the store.
void InstallTreeHooks() {
    OBJTREE_HOOKS t{};
    t.setActive = [](DOC_LIST* l, int doc) { DocWin_SetActive(l, doc); };
    t.showDoc = [](DOC_LIST*, int doc, int) {
        if (CMainFrame* f = MainFrame_Get()) f->OpenDocWindow(doc);
    };
    t.timedSaveTurn = [] {
        CMainFrame* f = MainFrame_Get();
        return f && f->TimedSaveReminder();
    };
    ObjTree_SetHooks(&t);

    PREF_HOOKS p{};
    p.beginUpdate = Proj_BeginUpdate;
    p.endUpdate = Proj_EndUpdate;
    p.setCurQstnr = Proj_SetCurQstnr;
    Pref_SetHooks(&p);
}

void InstallTileHooks() {
    TILE_PROP_HOOKS p{};
    p.qstCount = [](QST_STORE* s) { return Qst_Count(s); };
    p.autoNum = [](int doc) -> const AUTONUM* {
        DOCUMENT* d = Doc(doc);
        return d ? d->autoNum : nullptr;
    };
    p.langSlot = [](int doc) {
        DOCUMENT* d = Doc(doc);
        return d ? int(d->language) : 0;
    };
    p.textStyleCount = [] {
        auto* l = static_cast<TXSTY_LIST*>(Proj_Get()->slot[PS_TXSTY]);
        return l ? int(l->count) : 0;
    };
    Tile_SetPropHooks(&p);

    // The question store's own tile hooks first: they put back the default
    // compare hooks, to which the document kind is added below.
    Qst_InstallTileHooks();
    TILE_MULTI_HOOKS m{};
    m.docKind = Medium;
    m.qstScale = [](QST_STORE* s, int q) -> const SCALE_RCD* { return Qst_GetScale(s, q); };
    Tile_SetMultiHooks(&m);

    TILE_DOC_LINKS links{};
    links.pageGraphics = [](int doc) -> TILE_LIST* {
        DOCUMENT* d = Doc(doc);
        return d ? d->pageGraphics : nullptr;
    };
    links.bodyList = [](int doc) -> TILE_LIST* {
        DOCUMENT* d = Doc(doc);
        return d ? d->body : nullptr;
    };
    Tile_SetDocLinks(&links);

    TILE_VIEW_HOOKS v{};
    v.viewShown = [](int doc) {
        DOCUMENT* d = Doc(doc);
        return d && d->viewWnd && (d->viewFlags & DOC_VIEW_READY);
    };
    Tile_SetViewHooks(&v);
    TILE_LAYOUT_HOOKS lay{};
    lay.invalidateView = [](int doc) {
        if (pui::Wnd* w = ViewOf(doc)) w->Invalidate();
    };
    Tile_SetLayoutHooks(&lay);

    TILE_CAPTION_HOOKS cap{};
    cap.gridName = [](GRID_RCD* g) -> const char* { return g ? g->name : nullptr; };
    cap.reportFlags = [](int doc) {
        DOCUMENT* d = Doc(doc);
        return d && d->rpt ? int(d->rpt->flags & (RPT_EXSUMM | RPT_DATA_TABLE)) : 0;
    };
    Tile_SetCaptionHooks(&cap);
    // The figure list, the layout's question labels and the graphic code's deep
    // copies come with their own parts; until then the tile engine's defaults
    // (no figures, plain copies) serve.
    Tile_SetFigHooks(nullptr);
    Tile_SetCopyOps(nullptr);
}

void InstallQuestionnaireHooks() {
    QST_STORE_HOOKS s{};
    s.docCount = [] {
        DOC_LIST* l = App_DocList();
        return l ? int(l->count) : 0;
    };
    s.isQstnr = [](int doc) { return Doc_Kind(Doc(doc)) == DOC_QSTNR; };
    s.bodyList = [](int doc) -> TILE_LIST* {
        DOCUMENT* d = Doc(doc);
        return d ? d->body : nullptr;
    };
    s.pageGraphics = [](int doc) -> TILE_LIST* {
        DOCUMENT* d = Doc(doc);
        return d ? d->pageGraphics : nullptr;
    };
    s.activeDoc = [] {
        DOC_LIST* l = App_DocList();
        return l && l->activeDoc > 0 ? int(l->activeDoc) : 0;
    };
    s.curQstnr = [] {
        DOC_LIST* l = App_DocList();
        return l ? Proj_CurQstnrIndex(l) : 0;
    };
    s.markKindsChanged = [](uint32_t kinds) {
        if (DOC_LIST* l = App_DocList()) Proj_MarkKindsChanged(l, kinds);
    };
    Qst_SetStoreHooks(&s);

    QST_EDIT_HOOKS e{};
    e.docMedium = Medium;
    e.autoNumNoNumbering = [](int doc) {
        DOCUMENT* d = Doc(doc);
        return d && d->autoNum && (d->autoNum->flags & 4) != 0;
    };
    Qst_SetEditHooks(&e);

    SKIP_CHECK_HOOKS k{};
    k.isPaper = [](int doc) { return Doc_Kind(Doc(doc)) == DOC_QSTNR && Medium(doc) == 0 ? 1 : 0; };
    k.pageRole = [](int doc, int n) {
        DOCUMENT* d = Doc(doc);
        return d && Doc_GetPageList(d) ? Doc_PageRole(d, n) : 0;
    };
    k.docPageCount = [](int doc) {
        DOCUMENT* d = Doc(doc);
        return d ? int(d->pageCount) : 0;
    };
    Skip_InstallStoreHooks(&k);

    SKIP_NOTICE_HOOKS sn{};
    sn.nextQstnr = [](void* list, int* pos) {
        return Proj_NextDoc(static_cast<DOC_LIST*>(list), pos, DOC_QSTNR);
    };
    sn.bodyList = [](void* list, int n) -> TILE_LIST* {
        DOCUMENT* d = Proj_GetDoc(static_cast<DOC_LIST*>(list), n);
        return d ? d->body : nullptr;
    };
    sn.docName = [](void* list, int n) -> const char* {
        DOCUMENT* d = Proj_GetDoc(static_cast<DOC_LIST*>(list), n);
        return d && d->name ? d->name : "";
    };
    sn.isPaged = [](void* list, int n) {
        return Doc_IsPagedSurveyNum(static_cast<DOC_LIST*>(list), n) ? 1 : 0;
    };
    Skip_SetNoticeHooks(&sn);

    QST_ROLE_HOOKS r{};
    r.hasKiosk = [](int doc) { return (Medium(doc) & 2) ? 1 : 0; };
    Qst_SetRoleHooks(&r);

    // Import setups and export maps (the users of field-name sets) and the
    // scale edits' notices to rescales, form selects and the document views
    // come with the import/export, report and view parts.
    FldSet_SetInUseHook(nullptr);
    Scale_SetEditHooks(nullptr);
}

// The answer layer: it installs itself into the project, the question store
// and the document list; the frame's File History and the save's scale-fix
// notice ask it here.
void InstallAnswerHooks() {
    Ans_InstallHooks();
    FILEHIST_HOOKS fh{};
    fh.formCount = Ans_GetFormCount;
    FileHist_SetHooks(&fh);
    CFileDataWarn_SetScaleFixSource([](std::string* text) {
        char* report = nullptr;
        if (Ans_CheckDbEdits(Ans_ProjectDb(), &report) != 0 || !report) return false;
        if (text) *text = report;
        App_GetUtil()->ShoFree(&report);
        return true;
    });
}

} // namespace

void StartupHooks_Install() {
    InstallProjectHooks();
    InstallProjectFileHooks();
    InstallFormatHooks();
    InstallTreeHooks();
    InstallTileHooks();
    InstallQuestionnaireHooks();
    // The login password operations of the question store's password question.
    Qst_InstallLoginPwdOps();
    InstallAnswerHooks();
}
