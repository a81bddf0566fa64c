/*
 * Keeps the life of an answer-entry session, from the checks before it starts to the merge of its
 * forms at the end. Ent_Start builds the session in the application's holder, opens a temporary
 * survey data file and settles passwords and the questionnaire; Ent_OpenFirstForm then makes the
 * entry copies and goes to a form. Moving on means Ent_FinishForm first, which commits and writes,
 * then Ent_GotoForm, which loads the next form and tells the view. Any file error ends the whole
 * session, so after a call that can fail the session pointer may be gone; Ent_Session tells
 * whether one is still open.
 */
#include "answers_ui/ent_session.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "answers/ans_access.h"
#include "answers/ans_db.h"
#include "answers/formsel.h"
#include "answers/sdf.h"
#include "answers_ui/dent_split.h"
#include "answers_ui/ent_dlgs.h"
#include "answers_ui/prtdata.h"
#include "answers_ui/sde_progress.h"
#include "app/docwnd.h"
#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "platform/base/codec.h"
#include "platform/base/files.h"
#include "platform/ui/ui.h"
#include "project/doc.h"
#include "project/docformat.h"
#include "project/doclist.h"
#include "project/docops.h"
#include "project/projchange.h"
#include "project/project.h"
#include "project/projfile.h"
#include "project/projutil.h"
#include "project/sdfile.h"
#include "questionnaire/grid_tile.h"
#include "questionnaire/qst_anspos.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/skip_notice.h"
#include "render/fmt_driver.h"
#include "render/fmt_progress.h"
#include "render/scale_hooks.h"
#include "render/tile_paint.h"
#include "render/view_zoom.h"
#include "tiles/tile_access.h"

using namespace projutil;

namespace {

// Each function passes its own one of these when it reports through Report, Refuse, Fail or Leave,
// so the values must stay distinct.
constexpr uint16_t kSrcNew = 0x6A01;
constexpr uint16_t kSrcFirstForm = 0x6A02;
constexpr uint16_t kSrcGoto = 0x6A03;
constexpr uint16_t kSrcReadInfo = 0x6A04;
constexpr uint16_t kSrcRequired = 0x6A05;
constexpr uint16_t kSrcStep = 0x6A06;
constexpr uint16_t kSrcRanks = 0x6A07;

// Holds 12 characters and the end mark; App_SetSessionId cuts longer IDs to fit. It is not part of
// the session, so an ID given once serves later sessions of the same run.
char gSessionId[13];

MORVELL_UTIL* U() {
    MORVELL_UTIL* u = App_GetUtil();
    return u ? u : MORVELL_UTIL::Registered();
}

// The project or the entry options changed since the session started.
bool SessionChanged(const ENTRY_SESSION* s) {
    return Proj_IsChanged(0) || !(s->startPrefs == Proj_Prefs());
}

// The application state owns the slot; the session in it is null when no answer entry is running.
ENTRY_SESSION** Holder() {
    return reinterpret_cast<ENTRY_SESSION**>(App_GetAnsEntryPtr());
}

DOC_LIST* Docs() {
    return App_DocList();
}

int Ask(pui::Wnd* owner, const char* text, const char* caption, uint32_t style) {
    return pui::MessageBox(owner, text, caption, style);
}

// Message boxes belong to the entry frame once it exists. Before that, as during Ent_Start, the
// main frame takes its place.
pui::Wnd* Owner(const ENTRY_SESSION* s) {
    if (s && s->split) return s->split;
    return App_GetMainFrame();
}

// Windows that are null or already destroyed are passed over, so callers may send before the panes
// exist and while they are closing.
void Send(pui::Wnd* w, uint32_t msg, uintptr_t wp = 0, intptr_t lp = 0) {
    if (w && pui::IsWindow(w)) w->SendMessage(msg, wp, lp);
}

void RefreshPanes(ENTRY_SESSION* s) {
    Send(s->editPane, WM_DENT_REFRESH);
    Send(s->pickPane, WM_DENT_REFRESH);
}

uint16_t Options() {
    return Proj_Prefs().entryOptions;
}

// Makes room for one int16_t per entry, at least one: 5 documents need 10 bytes. An existing block
// that is large enough is kept, but its whole content is zeroed either way. Null comes back when
// memory ran out, and the caller checks for a pending error.
int16_t* GrowBlock(MORVELL_UTIL* u, int16_t* block, int entries) {
    const long want = long(entries > 0 ? entries : 1) * 2;
    if (!block) {
        block = AllocBlk<int16_t>(u, want);
    } else if (Size(u, block) < want) {
        block = ReSizeBlk(u, block, want);
    }
    if (block) std::memset(block, 0, size_t(Size(u, block)));
    return block;
}

// The formatter and the view go by a questionnaire's number: the entry copy
// carries its questionnaire's and stands in its slot while it is formatted.
void FormatEntryCopy(DOCUMENT* d) {
    DOC_LIST* l = Docs();
    if (!d || !l || !l->entryDocs || !l->docs) return;
    for (int n = 1; n <= l->count; n++) {
        if (l->entryDocs[n - 1].doc != d) continue;
        // The owner number is set even when no formatting is due, because the view depends on it
        // as well.
        d->owner = int16_t(n);
        if (!Fmt_DocNeedsFormat(d)) return;
        // The list's own document has to go back into the slot right after formatting; otherwise
        // the project would hold the entry copy as its questionnaire.
        DOCUMENT* own = l->docs[n - 1].doc;
        l->docs[n - 1].doc = d;
        Fmt_FormatDoc(d, 1);
        l->docs[n - 1].doc = own;
        return;
    }
}

} // namespace

int Ent_LayOutCopy(DOCUMENT* d, int zoom) {
    // The copy is formatted even when no view shows it. The layout below needs the copy to belong
    // to the session's form view, and 0 tells Ent_GotoForm that it was not done.
    FormatEntryCopy(d);
    ENTRY_SESSION* s = Ent_Session();
    DOC_LIST* l = Docs();
    if (!d || !l || !s || !s->formView || d->viewWnd != s->formView) return 0;
    // entryCur counts from 0 while document numbers count from 1, hence the added one.
    if (View_UpdateDocRect(l, l->entryCur + 1, 1, 0, 0, 0, 0, 1)) return 0;
    d->zoom = int16_t(zoom);
    if (View_ApplyZoom(d, zoom) != 0) return 0;
    d->viewFlags |= DOC_VIEW_READY;
    return 1;
}

ENTRY_SESSION* Ent_Session() {
    return *Holder();
}

const char* App_GetSessionId() {
    return gSessionId;
}

void App_SetSessionId(const char* id) {
    std::snprintf(gSessionId, sizeof gSessionId, "%s", id ? id : "");
}

// ---- session memory ----

void Ent_NewSession(ENTRY_SESSION** holder) {
    // When memory runs out the error is reported and *holder is left as it was, so callers look at
    // *holder and not at a return value.
    MORVELL_UTIL* u = U();
    if (!holder) return;
    auto* s = new (std::nothrow) ENTRY_SESSION{};
    if (!s) {
        Report(u, kSrcNew, 0xD012);
        return;
    }
    s->mu.Initialize(u);
    *holder = s;
}

void Ent_FreeSession(ENTRY_SESSION** holder) {
    // Frees whatever the session has come to own, so it also serves a start that broke off
    // halfway. It does not look at the windows; Ent_ReleaseSession is the way to free a session
    // that may still have some.
    if (!holder || !*holder) return;
    ENTRY_SESSION* s = *holder;
    MORVELL_UTIL* u = U();
    // The typed forms stay in the temporary file after a file error or a
    // merge that did not go through; otherwise the file goes with the
    // session.
    SURVEY_DATA_FILE** f = Proj_GetSessionDataFile();
    // The file is closed before its path is deleted on the next line.
    if (*f) Ans_SdfClose(f, 0);
    // tempPath is empty until Ent_OpenTempFile has made a file, and again after EndSession has
    // deleted it.
    if (s->tempPath[0] && !s->keepTemp) pbase::DeleteFile(s->tempPath);
    s->state &= uint16_t(~ENT_ST_PWD_OFF);
    if (s->skips) s->skips = FreeBlk(u, s->skips);
    if (s->savedTiles) s->savedTiles = FreeBlk(u, s->savedTiles);
    if (s->savedParts) s->savedParts = FreeBlk(u, s->savedParts);
    if (QST_STORE* st = Qst_ProjectStore()) Qst_FreeAllWritAnsLists(st);
    if (DOC_LIST* l = Docs()) {
        Proj_FreeEntryDocs(l);
        DocWin_ShowSideWindows(l, 0);
    }
    AnsEnt_ShowIdleStatus();
    delete s;
    *holder = nullptr;
}

void Ent_EndWithProgram() {
    ENTRY_SESSION** h = Holder();
    if (!*h) return;
    // The program ends with the session still open (its frame's close did not
    // run the session's end): forms typed or changed stay in the temporary
    // file, which the next open of the project offers to merge, and the
    // session goes with the program instead of outliving it.
    ENTRY_SESSION* s = *h;
    // Has to be decided before the freeing, which deletes the temporary file unless keepTemp is
    // set.
    s->keepTemp = SessionChanged(s);
    s->split = s->editPane = s->pickPane = s->formView = nullptr;
    Ent_FreeSession(h);
}

void Ent_ReleaseSession(ENTRY_SESSION** holder) {
    if (!holder || !*holder) return;
    ENTRY_SESSION* s = *holder;
    // As long as one window pointer is set the session stays, since that window still works with
    // it. The session goes only when the last of them has been cleared.
    if (s->split || s->editPane || s->pickPane || s->formView) return;
    Ent_FreeSession(holder);
    DOC_LIST* l = Docs();
    // Once the entry copies are freed, the project's own questionnaires are marked and formatted
    // again for the normal windows.
    for (int n = 0; l && Proj_NextDoc(l, &n, DOC_QSTNR);) {
        DOCUMENT* d = Proj_GetDoc(l, n);
        if (d && d->body && (!d->qstnr || d->qstnr->flags == 0)) Qst_MarkRandomOrderTiles(d->body);
    }
    if (l) Fmt_FormatDocs(l, App_GetMainFrame(), 0, 0);
    if (pui::Wnd* m = App_GetMainFrame()) {
        m->Invalidate();
        m->SetFocus();
    }
}

DOCUMENT* Ans_GetEntryDoc(ENTRY_SESSION* s) {
    return s ? Proj_GetEntryDoc(Docs()) : nullptr;
}

// ---- questionnaires ----

int Ent_QstnrTakesAns(int n) {
    // One tile that is not inline is enough. A document of another kind, or one without a body,
    // takes no answers.
    DOCUMENT* d = Proj_GetDoc(Docs(), n);
    if (Doc_Kind(d) != DOC_QSTNR || !d->body) return 0;
    for (int t = 1; t <= d->body->count; ++t)
        if (Tile_GetKindAt(d->body, t) != TILE_KIND_INLINE) return 1;
    return 0;
}

int Ent_NextQstnrDoc(int n) {
    // Walks the questionnaires after n and skips those that take no answers. If documents 2 and 5
    // qualify, 0 gives 2, 2 gives 5 and 5 gives 0, so a loop starts with 0 and ends on 0.
    DOC_LIST* l = Docs();
    int i = n > 0 ? n : 0;
    while (l && Proj_NextDoc(l, &i, DOC_QSTNR))
        if (Ent_QstnrTakesAns(i)) return i;
    return 0;
}

// ---- starting ----

int Ent_CheckStart(ENTRY_SESSION* s, pui::Wnd* parent) {
    // The checks run from cheap to costly, and each one that fails has the start given up. Saving
    // comes before formatting, so a refused save costs no formatting.
    if (!s) return 0;
    QST_STORE* st = Qst_ProjectStore();
    if (!st || Qst_Count(st) == 0) {
        Dlg_MsgBox(parent, 0, "%s", "Database", pui::kMbIconWarning,
                   pui::LoadString(12491).c_str());
        return 0;
    }
    if (Ent_NextQstnrDoc(0) == 0) {
        Dlg_MsgBox(parent, 0, "%s", "Database", pui::kMbIconWarning,
                   pui::LoadString(12487).c_str());
        return 0;
    }
    if (Skip_CheckBeforeStart(Docs(), parent, 0, "answer entry") != 0) return 0;
    Ent_ClearSkipWarnings();
    const bool unchanged = !Proj_IsChanged(PROJ_CHG_STRUCT | PROJ_CHG_CONTENT | PROJ_CHG_OLD_REV);
    // A database without a file path, or with changes of these kinds, is saved first, because the
    // temporary file is made next to the database and its forms are merged into it later.
    if (!(unchanged && Ans_GetDataFilePath(Ans_ProjectDb()))) {
        if (!Proj_SaveForOperation(parent, 0)) return 0;
    }
    Fmt_FormatDocs(Docs(), parent, 0, 0);
    // Formatting returns nothing used here; a failure shows up as a pending error, which refuses
    // the start.
    return Pending(U()) ? 0 : 1;
}

int Ent_OpenTempFile(ENTRY_SESSION* s, pui::Wnd* parent) {
    if (!s) return 0;
    MORVELL_UTIL* u = U();
    const char* folder = Ans_GetDataFileFolder(Ans_ProjectDb());
    std::string dir = folder && *folder ? folder : ".";
    if (dir.back() != '/') dir += '/';
    // The name is taken by creating the file exclusively: two sessions never
    // share one, whatever else makes files there meanwhile.
    std::string path;
    for (int i = 0; i < 32000 && path.empty(); ++i) {
        std::string name = dir + "Tmp" + std::to_string(i) + ".sde";
        pbase::File f;
        if (f.Open(name, pbase::OpenMode::CreateNew))
            path = name;
        else if (!pbase::PathExists(name))
            break;
    }
    const char* project = Ans_GetDataFilePath(Ans_ProjectDb());
    if (path.empty() || path.size() >= sizeof s->tempPath) {
        Proj_FileErrorBox(parent, project ? project : dir.c_str(), "answer entry startup", 15, 0);
        return 0;
    }
    // Recorded before the file is written and opened, so that when either step fails
    // Ent_FreeSession, called from Ent_Start, knows which file to delete.
    std::snprintf(s->tempPath, sizeof s->tempPath, "%s", path.c_str());
    int rc = Proj_WriteSurveyDataFile(Proj_Get(), parent, SDF_KIND_SESSION, path.c_str(), 0,
                                      nullptr, nullptr);
    if (!rc) {
        int damaged = 0;
        rc = Ans_SdfOpen(parent, path.c_str(), 2, Proj_GetSessionDataFile(), &damaged, nullptr,
                         nullptr);
    }
    if (rc) {
        // The pending errors are cleared before the box, which gets the code directly; left
        // standing, they would make later steps refuse to run.
        u->ErrStat_Clear(3);
        Proj_FileErrorBox(parent, project ? project : path.c_str(), "answer entry startup", rc, 0);
        return 0;
    }
    // Opening the file takes the entry settings its records carry: the
    // session's changes count from here.
    s->startPrefs = Proj_Prefs();
    return 1;
}

int Ent_Start() {
    ENTRY_SESSION** h = Holder();
    // A session still in the holder is freed first, so there is never more than one.
    if (*h) Ent_FreeSession(h);
    Ent_NewSession(h);
    ENTRY_SESSION* s = *h;
    if (!s) return 0;
    pui::Wnd* parent = App_GetMainFrame();
    s->startPrefs = Proj_Prefs();
    s->zoom = 3;
    // Every refusal after this point goes through stop, so the temporary file and the session do
    // not outlive a start that was given up.
    auto stop = [h] {
        Ent_FreeSession(h);
        return 0;
    };
    if (!Ent_CheckStart(s, parent)) return stop();
    if (!Ent_OpenTempFile(s, parent)) return stop();
    // Must be taken before any form is added: Ent_IsProtected treats forms up to this number as
    // prior forms.
    s->formsAtStart = Ans_GetFormCount();

    QST_STORE* st = Qst_ProjectStore();
    PWD_QST* pwd = st ? st->pwd : nullptr;
    // Both flags are needed: only an active test whose passwords come from a file has something to
    // look for or load here.
    if (pwd && (pwd->flags & (PWD_ACTIVE | PWD_FROM_FILE)) == (PWD_ACTIVE | PWD_FROM_FILE)) {
        const char* file = pwd->text ? pwd->text : "";
        if (!pbase::FileExists(file)) {
            char text[1400];
            std::snprintf(text, sizeof text,
                          "The password file %s for Q%d does not exist.\r\n\r\nGo ahead with "
                          "answer entry after disabling password test?",
                          file, pwd->question > 0 ? int(pwd->question) : -1);
            if (Ask(parent, text, "Passwords", pui::kMbYesNo | pui::kMbIconQuestion) != pui::kIdYes)
                return stop();
            // Only this session goes without the test: the stored settings
            // keep it on, so no save during the session writes it off.
            s->state |= ENT_ST_PWD_OFF;
            if (SURVEY_DATA_FILE* f = Ans_SdfSession()) f->noPwdTest = true;
        } else if (!Ent_LoadPwdValues(s, pwd, parent)) {
            return stop();
        }
    }

    // A session ID marks the forms made in it; "Other people's forms" needs
    // one to tell the user's own forms from the others.
    if ((Options() & ENT_OPT_OTHERS) && !gSessionId[0]) {
        // Asked only while no ID is known. Cancelling ends the start, since the option could not
        // be applied without one.
        CSessionID dlg(parent);
        if (dlg.DoModal() != pui::kIdOk) return stop();
        App_SetSessionId(dlg.id);
    }
    Ans_SdfSetOriginator(Ans_SdfSession(), gSessionId);
    s->state |= ENT_ST_ONE_QSTNR;

    const int first = Ent_NextQstnrDoc(0);
    // With a single usable questionnaire there is nothing to choose, so it is taken without
    // asking. Otherwise the state bit is dropped and the dialog decides; its Cancel gives 0 and
    // ends the start.
    if (Ent_NextQstnrDoc(first) == 0) {
        s->newFormQstnr = int16_t(first);
    } else {
        s->state &= uint16_t(~ENT_ST_ONE_QSTNR);
        CNewFormQstnr dlg(parent, s);
        const int chosen = dlg.DoModal();
        if (chosen <= 0) return stop();
        s->newFormQstnr = int16_t(chosen);
    }
    DocWin_ShowSideWindows(Docs(), 1);
    return 1;
}

int Ent_LoadPwdValues(ENTRY_SESSION* s, PWD_QST* pwd, pui::Wnd* parent) {
    // Nothing to load counts as success, so callers need not test the flags themselves.
    if (!pwd || (pwd->flags & (PWD_ACTIVE | PWD_FROM_FILE)) != (PWD_ACTIVE | PWD_FROM_FILE))
        return 1;
    int32_t bad = 0;
    const int rc = Qst_LoadPwdValues(pwd, 0, 0, 0, &bad);
    // Only a positive result or a pending error is a failure. When just the pending error shows,
    // the box gets code 1, because it needs a non-zero one.
    if (rc > 0 || Pending(U())) {
        U()->ErrStat_Clear(3);
        Proj_FileErrorBox(parent, pwd->text ? pwd->text : "", "index password file",
                          rc > 0 ? rc : 1, 0);
        return 0;
    }
    // Loaded values switch the test back on in both places where Ent_Start may have turned it off,
    // the session state and the data file.
    if (s) s->state &= uint16_t(~ENT_ST_PWD_OFF);
    if (SURVEY_DATA_FILE* f = Ans_SdfSession()) f->noPwdTest = false;
    return 1;
}

int Ent_OpenFirstForm(ENTRY_SESSION* s, int firstOpen) {
    MORVELL_UTIL* u = U();
    if (!s) return Report(u, kSrcFirstForm, 0xD003), 0;
    if (!Ans_SdfSession()) return Report(u, kSrcFirstForm, 0xD011), 0;
    DOC_LIST* l = Docs();
    if (firstOpen) {
        pui::Wnd* view = s->formView ? s->formView : Owner(s);
        // The first opening makes the entry copies and one saved position per document. The copies
        // are made only if none exist, and the position blocks must be there before Ent_GotoForm,
        // which fails without them.
        if (l && !l->entryDocs) DocList_MakeEntryCopies(l, view);
        const int docs = l ? l->count : 0;
        s->savedTiles = GrowBlock(u, s->savedTiles, docs);
        s->savedParts = GrowBlock(u, s->savedParts, docs);
        if (Pending(u)) return 0;
    }
    Ent_RebuildAnsLists(s);
    const int count = Ans_GetFormCount();
    // The default is the new form after the last one. On a later opening the current form is kept
    // if it still makes sense: with 20 forms, 7 stays 7, -1 becomes 1 and 25 becomes 21.
    int n = count + 1;
    if (!firstOpen && s->curForm) {
        const int f = s->curForm;
        if (f <= 0)
            n = 1;
        else if (f <= count + 1)
            n = f;
    }
    s->curForm = 0;
    if (int rc = Ent_GotoForm(s, n)) {
        // This closes the session, so a caller that gets 0 must not go on using s.
        Ent_FileError(s, rc);
        return 0;
    }
    return 1;
}

void Ent_RebuildAnsLists(ENTRY_SESSION* s) {
    QST_STORE* st = Qst_ProjectStore();
    DOC_LIST* l = Docs();
    if (!s || !st || !l) return;
    // The lists matter only for answers that are typed in. The search stops at the first such
    // question, and without one the progress dialog is not shown at all.
    bool any = false;
    for (int q = 1; q <= Qst_Count(st) && !any; ++q) {
        const SCALE_RCD* sc = Qst_GetScale(st, q);
        const int k = Scale_Kind(sc);
        any = k == SC_WRITTEN || k == SC_NUMBERS || k == SC_DATETIME ||
              (k == SC_CHECKBOX && Scale_HasOther(sc));
    }
    if (!any) return;
    // State bit 0x4 is set only while the rebuild runs and must be cleared after it.
    l->state |= 0x4;
    // The formatting progress dialog in written-answer mode rebuilds the
    // lists.
    CFmtProgress dlg(Owner(s));
    dlg.SetWritAnsMode();
    dlg.Run();
    l->state &= uint16_t(~0x4);
}

// ---- forms ----

bool Ent_IsProtected(const ENTRY_SESSION* s, int m, uint32_t flags, const char* originator) {
    // The preload form, number -1, is never protected. Each option can protect a form by itself:
    // with 20 forms at the start, the first one covers form 20 but not 21.
    if (!s || m <= 0) return false;
    const uint16_t o = Options();
    if ((o & ENT_OPT_PRIOR) && m <= s->formsAtStart) return true;
    if ((o & ENT_OPT_VERIFIED) && (flags & FORM_VERIFIED)) return true;
    // Compared without regard to case. A form without originator compares as empty, so it counts
    // as someone else's once an ID is set.
    if ((o & ENT_OPT_OTHERS) &&
        MORVELL_UTIL::StrCmpi(originator ? originator : "", gSessionId) != 0)
        return true;
    return false;
}

namespace {

// The originator of form n (empty when it has none).
std::string Originator(int n) {
    const char* t = nullptr;
    if (Ans_GetAnsText(0, 1, n, -1, &t) != 0 || !t) return std::string();
    return t;
}

} // namespace

int Ent_GotoForm(ENTRY_SESSION* s, int n) {
    MORVELL_UTIL* u = U();
    // An error still pending from an earlier step stops the move and is returned as its result.
    if (Refuse(u, kSrcGoto)) return TopErr(u);
    if (!s) return Fail(u, kSrcGoto, 0xD003);
    s->protection &= uint8_t(~1);
    if (!s->savedTiles || !s->savedParts) return Fail(u, kSrcGoto, 0xD011);
    DOC_LIST* l = Docs();
    SURVEY_DATA_FILE* f = Ans_SdfSession();
    if (!l || !f) return Fail(u, kSrcGoto, 0xD011);
    const int count = Ans_GetFormCount();
    // The new form has the number after the last stored one and exists only if a questionnaire for
    // it is set. Higher numbers are pulled back to it: with 20 forms, 30 becomes 21, or 20 without
    // such a questionnaire.
    const int last = count + (s->newFormQstnr > 0 ? 1 : 0);
    if (n > last) n = last;
    // This default serves new forms and the preload form; a stored form names its questionnaire in
    // its flags.
    int doc = s->newFormQstnr;
    if (n >= 1 && n <= count) {
        uint32_t flags = 0;
        if (int rc = Ans_GetFormFlags(n, &flags)) return rc;
        doc = int((flags >> FORM_QSTNR_SHIFT) & FORM_QSTNR_MASK);
        // A form with a non-zero status may carry no questionnaire number and is then shown with
        // the one for new forms.
        if (doc == 0 && (flags & FORM_STATUS_MASK)) doc = s->newFormQstnr;
        if (!Ent_QstnrTakesAns(doc)) return Fail(u, kSrcGoto, 0xD011);
    }
    const bool isNew = n > count;
    int restoreTile = s->curTile, restorePart = s->curPart;
    // Each questionnaire remembers its own position. Going from document 2 to 3 stores the
    // position in entry 1 and takes the one in entry 2, as the blocks count from 0. Within one
    // questionnaire the position simply carries over to the next form.
    if (doc != s->curDoc) {
        if (s->curDoc > 0 && s->curDoc <= l->count) {
            s->savedTiles[s->curDoc - 1] = s->curTile;
            s->savedParts[s->curDoc - 1] = s->curPart;
        }
        if (int rc = DocList_SetEntryIndex(l, doc - 1)) return rc;
        DOCUMENT* d = Proj_GetEntryDoc(l);
        // A copy not laid out yet for the view is laid out first.
        bool laidOut = false;
        // -9999 marks a copy that has had no layout yet. The mark is removed even if the layout
        // could not be done, so it is tried once per copy here.
        if (d && d->layout[0] == -9999) {
            laidOut = Ent_LayOutCopy(d, s->zoom) != 0;
            d->layout[0] = 0;
        }
        restoreTile = restorePart = 0;
        // A fresh layout and a new form start from the top; a saved position is used only for a
        // stored form in a copy laid out before.
        if (!laidOut && !isNew && doc >= 1 && doc <= l->count) {
            restoreTile = s->savedTiles[doc - 1];
            restorePart = s->savedParts[doc - 1];
        }
        s->curDoc = int16_t(doc);
        // The tile reference belongs to the copy just left, so it is cleared along with the
        // position and set again as the view moves.
        Tile_ClearRef(&s->ref, 0);
        s->curTile = 0;
        s->curPart = 0;
    }
    // Set before the load, so after a failed load curForm already names the form that could not be
    // read.
    s->curForm = n;
    if (int rc = Ans_SdfLoadForm(f, n, doc, nullptr)) return rc;
    if (n > 0 && n <= count) {
        uint32_t fl = 0;
        Ans_GetFormFlags(n, &fl);
        if (Ent_IsProtected(s, n, fl, Originator(n).c_str())) s->protection |= 1;
    }
    if (int rc = Ent_CalcSkips(s, n, doc, &s->skips)) return rc;
    // Sent last, when the loaded answers, the protection bit and the skips in the session already
    // belong to form n.
    Send(s->formView, WM_DENT_GOTOPOS, uintptr_t(restoreTile), restorePart);
    return Leave(u, kSrcGoto);
}

int Ent_ReadFormInfo(ENTRY_SESSION* s, int n, int* qstnr, int* prot, int* voided, int16_t** skips) {
    MORVELL_UTIL* u = U();
    if (qstnr) *qstnr = 0;
    if (Refuse(u, kSrcReadInfo)) return TopErr(u);
    if (!s) return Fail(u, kSrcReadInfo, 0xD003);
    SURVEY_DATA_FILE* f = Ans_SdfSession();
    if (n < 1 || n > Ans_GetFormCount() || !f) return Fail(u, kSrcReadInfo, 0xD005);
    // This loads form n into the session's file but leaves curForm alone. The two then differ
    // until the current form is loaded again, so a caller must not write the form in between.
    if (int rc = Ans_SdfLoadForm(f, n, s->newFormQstnr, nullptr)) return rc;
    uint32_t flags = 0;
    if (int rc = Ans_GetFormFlags(n, &flags)) return rc;
    const int doc = int((flags >> FORM_QSTNR_SHIFT) & FORM_QSTNR_MASK);
    if (qstnr) *qstnr = doc;
    // Every non-zero status is reported here, not one particular kind. The outputs other than
    // *qstnr are written only when the reads before them succeed.
    if (voided) *voided = (flags & FORM_STATUS_MASK) ? 1 : 0;
    if (prot) *prot = Ent_IsProtected(s, n, flags, Originator(n).c_str()) ? 1 : 0;
    if (skips && doc > 0) return Ent_CalcSkips(s, n, doc, skips);
    return 0;
}

int Ent_CheckRequired(ENTRY_SESSION* s, int q, int t, int n) {
    MORVELL_UTIL* u = U();
    QST_STORE* st = Qst_ProjectStore();
    const QST_RCD* r = st ? Qst_Get(st, q) : nullptr;
    const SCALE_RCD* sc = st ? Qst_GetScale(st, q) : nullptr;
    // Returns 1 only when the user wants to go back and answer; 0 lets the saving go on, and that
    // includes bad arguments.
    if (!s || !r || !sc || n <= 0) return Fail(u, kSrcRequired, 0xD005), 0;
    if (Ent_TileSkipped(s, t)) return 0;
    const bool multi = Scale_Kind(sc) == SC_CHECKBOX && Scale_IsMulti(sc);
    // A multiple-answer checkbox question is asked about even with a minimum of 0, provided its
    // maximum is above 0. With any other question, a minimum of 0 means it may stay empty.
    const bool required = r->minAns > 0 || (multi && r->maxAns > 0);
    if (!required || Ans_CanReadAns(q, 0, n) != 0) return 0;
    char text[300];
    std::snprintf(text, sizeof text, pui::LoadString(12494).c_str(), t);
    if (Ask(Owner(s), text, "Answer Entry", pui::kMbYesNo | pui::kMbIconWarning) != pui::kIdYes)
        return 0;
    Send(s->formView, WM_DENT_MOVETO, 0, t);
    return 1;
}

int Ent_CheckGridRanks(ENTRY_SESSION* s, int t, TILE_REF* ref, int n) {
    MORVELL_UTIL* u = U();
    if (!s || !ref || !(ref->kindWord & TILE_REF_VALID) || Tile_GetKind(ref) != TILE_KIND_GRID)
        return Fail(u, kSrcRanks, 0xD005), 0;
    if (n <= 0 || Ent_TileSkipped(s, t)) return 0;
    const GRID_RCD* g = Grid_TileGetGrid(ref);
    if (!g) return 0;
    // Each column is ranked by itself. Answering No passes on to the next column, so several
    // questions may follow each other; the first Yes moves to the tile and returns 1.
    for (int c = 1; c <= g->cols; ++c) {
        char reason[400] = "";
        if (!Grid_CheckRankAns(g, c, n, reason, sizeof reason)) continue;
        char text[700];
        std::snprintf(text, sizeof text,
                      "The rankings in grid tile %d are not usable because %s.\r\n\r\nDo you "
                      "want to correct these ranking answers before saving this new form?",
                      t, reason);
        if (Ask(Owner(s), text, "Answer Entry", pui::kMbYesNo | pui::kMbIconWarning) ==
            pui::kIdYes) {
            Send(s->formView, WM_DENT_MOVETO, 0, t);
            return 1;
        }
    }
    return 0;
}

int Ent_FinishForm(ENTRY_SESSION* s, int keepTyping) {
    // A result of 1 means the form may be left, whether it was written or had nothing to write. 0
    // means it has to stay, or that a file error has closed the session; Ent_Session tells these
    // apart.
    if (!s) return 0;
    SURVEY_DATA_FILE* f = Ans_SdfSession();
    if (s->curDoc == 0 || (s->protection & 1) || !f) return 1;
    // The edit pane commits the typed answer and says whether it took it.
    if (s->curTile && !keepTyping && s->editPane) {
        // The bit is cleared before the message, and the pane sets it when it takes the answer.
        // This works only because the message is sent and not posted, so the answer is in by the
        // next line.
        s->state &= uint16_t(~ENT_ST_ACCEPTED);
        Send(s->editPane, WM_DENT_COMMIT);
        if (!(s->state & ENT_ST_ACCEPTED)) return 0;
    }
    if (!Ans_SdfIsFormChanged(f)) return 1;
    const int count = Ans_GetFormCount();
    const int n = s->curForm;
    // Stored forms, and the preload form with its negative number, get at most the save warning.
    // Answering No leaves the change unsaved and keeps the form.
    if (n <= count) {
        if ((Options() & ENT_OPT_WARN_SAVE) && !keepTyping &&
            Ask(Owner(s), pui::LoadString(12493).c_str(), "Answer Entry",
                pui::kMbYesNo | pui::kMbIconWarning) != pui::kIdYes)
            return 0;
    } else if (!keepTyping) {
        // A new form is checked tile by tile before its first save, and the first tile the user
        // wants to correct ends the walk. With keepTyping set these questions are left out, as is
        // the warning above.
        DOCUMENT* d = Proj_GetEntryDoc(Docs());
        QST_STORE* st = Qst_ProjectStore();
        for (int t = 1; d && d->body && t <= d->body->count; ++t) {
            TILE_REF ref;
            if (!Tile_GetRef(d->body, &ref, t, st)) continue;
            const int kind = Tile_GetKind(&ref);
            if (kind == TILE_KIND_GRID) {
                const GRID_RCD* g = Grid_TileGetGrid(&ref);
                int pos = 0, q = 0;
                while (g && Grid_NextQst(g, &pos, &q, 0))
                    if (q > 0 && Ent_CheckRequired(s, q, t, n)) return 0;
                if (Ent_CheckGridRanks(s, t, &ref, n)) return 0;
            } else if (kind == TILE_KIND_QST || kind == TILE_KIND_QST_BOXES) {
                const int q = Tile_GetQstNum(&ref);
                if (q > 0 && Ent_CheckRequired(s, q, t, n)) return 0;
            }
        }
    }
    // Saving: the "Saving Form" window stays up half a second so that it
    // can be read.
    auto* progress = new CSdeProgress(Owner(s));
    progress->Open();
    const int rc = Ans_SdfWriteForm(f);
    if (rc == 0 && n > 0)
        for (pui::Wnd* w : s->navigators)
            if (w && pui::IsWindow(w)) w->PostMessage(WM_DENT_FORMSAVED, 0, n);
    progress->Close(true, rc != 0);
    if (rc) {
        Ent_FileError(s, rc);
        return 0;
    }
    return 1;
}

int Ent_StepFormNum(ENTRY_SESSION* s, int step, int n) {
    MORVELL_UTIL* u = U();
    // Only the sign of step counts, so -5 from form 7 gives 6. With 20 forms, stepping back from
    // new form 21 gives 20, while going on from 20 gives 0, the answer for no such form.
    if (n <= 0) return 0;
    if (!s) return Fail(u, kSrcStep, 0xD003), 0;
    if (step == 0) return Fail(u, kSrcStep, 0xD005), 0;
    const int next = n + (step < 0 ? -1 : 1);
    return next >= 1 && next <= Ans_GetFormCount() ? next : 0;
}

// ---- ending ----

namespace {

// The frame goes, and the session goes with the frame (at once when there
// is none).
void CloseFrame(ENTRY_SESSION* s) {
    // Closing the frame may already have freed the session. The holder is therefore compared with
    // s before anything is read through it.
    if (s->split) AnsEnt_CloseFrame(s);
    ENTRY_SESSION** h = Holder();
    if (*h == s) {
        s->split = s->editPane = s->pickPane = s->formView = nullptr;
        Ent_ReleaseSession(h);
    }
}

// stayed: the form being left asked to stay (or a file error ended it all).
int EndSession(ENTRY_SESSION* s, int type, bool* stayed) {
    *stayed = false;
    if (!s) return 0;
    const bool changed = SessionChanged(s);
    // Finishing the form can end in a file error that frees s, so the session is looked up again
    // before s is used any further.
    if (!Ent_FinishForm(s, 0) || !Ent_Session()) {
        *stayed = true;
        return 0;
    }
    if ((type == ENT_END_QUIT && !Proj_IsChanged(PROJ_CHG_STRUCT)) ||
        (type == ENT_END_APP && !changed))
        return 1;
    // Remembers whether this call set the bit, so that a nested call does not clear it for the
    // outer one.
    const bool setEnding = !(s->state & ENT_ST_ENDING);
    if (setEnding) {
        s->state |= ENT_ST_ENDING;
        RefreshPanes(s);
    }
    pui::Wnd* owner = Owner(s);
    bool saved = false, declined = false;
    switch (type) {
    case ENT_END_QUIT:
        saved = Proj_SaveForOperation(owner, 6);
        // A merge the user declined is not a failure: the temporary file may then be deleted,
        // while a merge that broke off has to keep it.
        declined = !saved && Proj_MergeDeclined();
        break;
    case ENT_END_SAVE:
        saved = Proj_SaveAs(Ans_GetDataFilePath(Ans_ProjectDb()), owner, 1, 0) == 1;
        break;
    case ENT_END_SAVE_AS:
        saved = Proj_SaveAs(nullptr, owner, 1, 0) == 1;
        break;
    case ENT_END_APP:
        saved = Proj_AskSaveFirst(owner, 4);
        break;
    default:
        break;
    }
    if (saved) {
        // The save rewrote the answers: every form select evaluates again.
        if (FORM_SEL_LIST* fl = FormSel_ProjectList()) FormSel_InvalidateAll(fl);
    }
    // Quitting closes the file whether or not the save worked, since the session is ending anyway.
    // The other types get here only after a successful save.
    if (saved || type == ENT_END_QUIT) {
        SURVEY_DATA_FILE** f = Proj_GetSessionDataFile();
        if (*f) Ans_SdfClose(f, 0);
        if (saved || declined) {
            // Merged, or the user chose not to keep the session's forms.
            if (s->tempPath[0]) pbase::DeleteFile(s->tempPath);
            // Emptied so that Ent_FreeSession does not delete the same path again.
            s->tempPath[0] = 0;
        } else if (s->tempPath[0]) {
            // The merge did not go through: the typed forms stay in the
            // temporary file, which the next open of the project offers.
            s->keepTemp = true;
            U()->ErrStat_Clear(3);
            char text[1400];
            std::snprintf(text, sizeof text,
                          "The forms of this answer entry session were not merged into the "
                          "database.  They are kept in %s, which opening this project offers "
                          "to merge.",
                          s->tempPath);
            Ask(owner, text, "Quit Answer Entry", pui::kMbOk | pui::kMbIconWarning);
        }
        s->startPrefs = Proj_Prefs();
    }
    if (setEnding && saved && type != ENT_END_QUIT && type != ENT_END_APP) {
        s->state &= uint16_t(~ENT_ST_ENDING);
        RefreshPanes(s);
    }
    return saved ? 1 : 0;
}

} // namespace

int Ent_EndSession(ENTRY_SESSION* s, int type) {
    bool stayed = false;
    return EndSession(s, type, &stayed);
}

int Ent_Close(ENTRY_SESSION* s, int type) {
    if (!s || type == 0) return 0;
    bool stayed = false;
    // A form that asked to stay keeps the session open whatever the type:
    // closing would drop what the user went back to correct.
    if (!EndSession(s, type, &stayed) && (type != ENT_END_QUIT || stayed)) {
        if (Ent_Session()) AnsEnt_RepaintFrame();
        return 0;
    }
    // The session can be freed inside EndSession, so s is not touched before this test.
    if (!Ent_Session()) return 1; // a file error closed it already
    CloseFrame(s);
    return 1;
}

void Ent_FileError(ENTRY_SESSION* s, int code) {
    // Reports the error and ends the session. Callers must treat s as freed once this returns.
    if (!s || code == 0) return;
    MORVELL_UTIL* u = U();
    SURVEY_DATA_FILE** f = Proj_GetSessionDataFile();
    const char* project = Ans_GetDataFilePath(Ans_ProjectDb());
    // The name is copied now because the file object that holds it is closed below.
    std::string path = *f ? (*f)->name : std::string(project ? project : "");
    u->ErrStat_Clear(3);
    Proj_FileErrorBox(Owner(s), path.c_str(), "answer entry", code, 0);
    // The forms typed so far stay in the temporary file.
    s->keepTemp = true;
    if (*f) Ans_SdfClose(f, 0);
    CloseFrame(s);
}

// ---- installation ----

uint16_t* Ent_OptionsWord() {
    // Points into the stored preferences record itself, so writing through it changes the entry
    // options at once, without Proj_SetPrefs.
    return &Proj_PrefsRecord()->entryOptions;
}

void Ent_InstallHooks() {
    // The marks of the form view show the current position.
    PAINT_ENTRY_HOOKS p{};
    // The hook looks the session up on every call, so it can be installed before one exists.
    // Without a session it leaves both outputs as the caller set them.
    p.current = [](int* gridTile, int* position) {
        const ENTRY_SESSION* s = Ent_Session();
        if (!s) return;
        *gridTile = (s->ref.kindWord & TILE_REF_VALID) && Tile_GetKind(&s->ref) == TILE_KIND_GRID;
        *position = s->curPart;
    };
    Paint_SetEntryHooks(&p);
    // A form printed with data leaves out the answers of the questions it
    // skipped and writes its written answers in the style chosen for them.
    SCALE_PAINT_LOOKUPS lk{};
    lk.skippedByForm = Ent_FormSkipsQuestion;
    lk.answerTextStyle = PrintData_AnswerTextStyle;
    Scale_SetPaintLookups(&lk);
}
