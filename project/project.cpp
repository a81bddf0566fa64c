/*
 * Owns the single open project and runs its life: creating the managers, filling in built-in items
 * and default documents, asking about saving, and freeing it all again. The managers are reached
 * only through a table of registered operations, and the window side through installed hooks, so a
 * missing entry is reported rather than called. Errors travel on the utility object's stack: most
 * entry points refuse to start while one is pending, and multi-step work checks it between steps.
 * Since Proj_Close also refuses then, failure paths go through CloseAfterFailure, which sets the
 * stack aside first. The order of creating and freeing matters and is fixed by the slot tables.
 */
#include "project/project.h"

#include <cstring>
#include <initializer_list>

#include "answers/ans_access.h"
#include "answers/ans_db.h"
#include "answers/sdf.h"
#include "appstate/appglob.h"
#include "interchange/pml_project.h"
#include "platform/ui/seam.h"
#include "project/doclist.h"
#include "project/docvars.h"
#include "project/docview.h"
#include "project/projfile.h"
#include "project/proj_kinds.h"
#include "project/projchange.h"
#include "project/projhist.h"
#include "project/projutil.h"
#include "project/undo.h"
#include "questionnaire/grid_autogrp.h"
#include "questionnaire/languages.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_edit.h"
#include "util/hook_call.h"
#include "util/progress.h"

using namespace projutil;

namespace {

PROJECT gProject;
FILE_PROGRESS gFileProgress;
PROJ_HOOKS gHooks;
// While 0, an operation of type 0 in Proj_SaveForOperation asks before it saves. A successful save
// sets it, so the question comes once per project; Proj_Reset and Proj_Close clear it.
int gAutoSaveOk;
CPmlFile* gPmlFile;
SURVEY_DATA_FILE* gSessionDataFile;
// The user answered No to the last merge question of Proj_SaveForOperation.
bool gMergeDeclined;

// Indexed by slot. An entry whose ops are null is served by kMissingOps.
PROJ_MGR_KIND gKinds[PS_COUNT];

// File New creates the managers in this order; the question store links the
// scale list made before it, the answer database comes before the managers that
// tabulate it.
constexpr PROJ_SLOT kCreateOrder[] = {
    PS_ACCESS,   PS_HISTORY,  PS_IMP_SETUPS, PS_EXP_MAPS,   PS_TXSTY,     PS_LANG,  PS_DOC_LIST,
    PS_PICTURES, PS_SCALES,   PS_QST_STORE,  PS_FORM_SELS,  PS_ANS_DB,    PS_TALLY, PS_QGROUPS,
    PS_BANNERS,  PS_RESCALES, PS_FIGURES,    PS_RPT_LABELS, PS_FILL_SETS,
};
// Checks the count alone: a new slot must be added to the table, but a slot listed twice in place
// of another would still compile.
static_assert(sizeof(kCreateOrder) / sizeof(kCreateOrder[0]) == PS_COUNT);

// File New contents after every manager exists: built-in scales (with the legend
// letters), then built-in text styles.
constexpr PROJ_SLOT kResetOrder[] = {PS_SCALES, PS_TXSTY};

// Close frees the answer database first (before its shared cache goes), then the
// rest in this order; the view registry is reset right after the document list.
constexpr PROJ_SLOT kCloseOrder[] = {
    PS_TXSTY,     PS_DOC_LIST,   PS_PICTURES, PS_QST_STORE, PS_SCALES,  PS_FORM_SELS,
    PS_FIGURES,   PS_BANNERS,    PS_QGROUPS,  PS_RESCALES,  PS_TALLY,   PS_RPT_LABELS,
    PS_FILL_SETS, PS_IMP_SETUPS, PS_EXP_MAPS, PS_LANG,      PS_HISTORY, PS_ACCESS,
};
// One less than PS_COUNT because Proj_Close frees PS_ANS_DB by itself, ahead of this table.
static_assert(sizeof(kCloseOrder) / sizeof(kCloseOrder[0]) == PS_COUNT - 1);

constexpr uint16_t kSrcManagers = 0x3114;
constexpr uint16_t kSrcTreeState = 0x3116;

// The operations of a slot with nothing registered: each reports the missing
// operation.
int MissingCreate(PROJECT*, void**) {
    Hook_ReportMissing(kSrcManagers);
    return MVERR_NO_OPERATION;
}
int MissingReset(PROJECT*, void*, unsigned) {
    Hook_ReportMissing(kSrcManagers);
    return MVERR_NO_OPERATION;
}
void MissingFree(PROJECT*, void**, int) {
    Hook_ReportMissing(kSrcManagers);
}
int MissingCopy(PROJECT*, const void*, void**, void* const*) {
    Hook_ReportMissing(kSrcManagers);
    return MVERR_NO_OPERATION;
}
int MissingRenumber(void*, uint32_t, int, int, int*) {
    Hook_ReportMissing(kSrcManagers);
    return MVERR_NO_OPERATION;
}
int MissingItem(void*, uint32_t, int) {
    Hook_ReportMissing(kSrcManagers);
    return MVERR_NO_OPERATION;
}

// Entries follow the field order of PROJ_MGR_OPS. MissingItem serves both itemChanged and inUse,
// which share a signature.
const PROJ_MGR_OPS kMissingOps = {MissingCreate,   MissingReset, MissingFree, MissingCopy,
                                  MissingRenumber, MissingItem,  MissingItem};

// The error stack, bottom entry first, taken off the utility object.
struct ERR_CHAIN {
    struct {
        uint16_t src, err;
    } pair[256];
    int n = 0;

    // Depth 0 is the top of the stack and negative depths lie below it. With three entries the
    // loop reads depths -2, -1 and 0, so pair[0] is the bottom one. The stack is cleared only
    // after all have been copied.
    void takeFrom(MORVELL_UTIL* u) {
        n = u->ErrStat_HowMany();
        for (int i = 0; i < n; ++i) {
            int depth = -(n - 1 - i);
            pair[i] = {u->ErrStat_GetSrc(depth), u->ErrStat_GetErr(depth)};
        }
        u->ErrStat_Clear(3);
    }
    // Reporting from the bottom up rebuilds the old order, with the same entry on top.
    void putBack(MORVELL_UTIL* u) const {
        for (int i = 0; i < n; ++i)
            u->_ErrStat_report(pair[i].src, pair[i].err);
    }
};

// Runs Proj_Close after a failure with the error stack put aside, so that the
// managers are really freed, then restores the stack: the failure's chain
// first, then whatever the close reported.
void CloseAfterFailure(PROJECT* p) {
    MORVELL_UTIL* u = p->util;
    // Static to keep two arrays of 256 pairs off the call stack; the function must therefore not
    // be entered again while it runs. Errors from the close end up above the original failure,
    // which is why callers fetch their return code before calling.
    static ERR_CHAIN failure, later;
    failure.takeFrom(u);
    Proj_Close(p, 1);
    later.takeFrom(u);
    failure.putBack(u);
    later.putBack(u);
}

// Cuts the text off silently once buf holds limit characters. The buffer needs room for limit + 1
// because of the terminator; the callers pass 360 for buffers of 364.
void AppendLimited(char* buf, const char* text, size_t limit) {
    size_t len = std::strlen(buf);
    while (*text != 0 && len < limit)
        buf[len++] = *text++;
    buf[len] = 0;
}

const char* FileNameOrAFile() {
    const char* name = Ans_GetDataFileNameExt(Ans_ProjectDb());
    return (name != nullptr && *name != 0) ? name : "a file";
}

// Turns an empty path into null, so Proj_SaveAs gets one single sign that the project has no file
// path yet.
const char* FilePathOrNull() {
    const char* path = Ans_GetDataFilePath(Ans_ProjectDb());
    return (path != nullptr && *path != 0) ? path : nullptr;
}

int Ask(void* owner, const char* text, const char* caption, unsigned style) {
    return pui::MessageBox(static_cast<pui::Wnd*>(owner), text, caption, style);
}

// Turns on the refresh flag of the automatic report n.
void SetReportRefresh(DOC_LIST* list, int n, unsigned rptFlag) {
    DOCUMENT* d = Proj_GetDoc(list, n);
    if (rptFlag & RPT_EXSUMM) Doc_SetExSummRefresh(d, 1);
    if (rptFlag & RPT_DATA_TABLE) Doc_SetDataTableRefresh(d, 1);
}

bool SaveNow(void* window, int closing) {
    // Only a result of 1 counts as saved; whatever else comes back leaves gAutoSaveOk as it was.
    if (Proj_SaveAs(FilePathOrNull(), window, 1, closing) != 1) return false;
    gAutoSaveOk = 1;
    return true;
}

} // namespace

// Leaves the changed flag alone; the broadcast sets it to 0 before each call, so no undo kind is
// marked.
int Proj_NoRenumber(void*, uint32_t, int, int, int*) {
    return 0;
}
int Proj_NoItemChanged(void*, uint32_t, int) {
    return 0;
}
int Proj_NotInUse(void*, uint32_t, int) {
    return 0;
}

void Proj_RegisterKind(const PROJ_MGR_KIND& kind) {
    if (kind.slot < 0 || kind.slot >= PS_COUNT) return;
    // Copies the whole record, replacing the slot's operations and section handlers together.
    // Slots out of range are ignored.
    gKinds[kind.slot] = kind;
}

void Proj_RegisterManager(PROJ_SLOT slot, const PROJ_MGR_OPS* ops) {
    if (slot < 0 || slot >= PS_COUNT) return;
    gKinds[slot].slot = slot;
    // Only the pointer is kept, so the operations table must outlive its registration.
    gKinds[slot].ops = ops;
}

// Null comes back only for a slot out of range; for a valid one the result can be called through
// without a check, apart from members that may themselves be null.
const PROJ_MGR_OPS* Proj_GetManagerOps(PROJ_SLOT slot) {
    if (slot < 0 || slot >= PS_COUNT) return nullptr;
    return gKinds[slot].ops != nullptr ? gKinds[slot].ops : &kMissingOps;
}

const PROJ_MGR_KIND& Proj_SlotKind(PROJ_SLOT s) {
    static const PROJ_MGR_KIND kNone{};
    return s >= 0 && s < PS_COUNT ? gKinds[s] : kNone;
}

const PROJ_MGR_KIND* Proj_SectionKind(ProjSection s) {
    // The build record belongs to no manager, so it is turned away before the search.
    if (s == PROJ_SEC_BUILD) return nullptr;
    for (const PROJ_MGR_KIND& k : gKinds)
        if (k.section == s) return &k;
    return nullptr;
}

int Proj_ReadSection(PROJECT* p, ProjSection s, PROJ_SECTION_IO& io) {
    const PROJ_MGR_KIND* kind = Proj_SectionKind(s);
    // A section without a kind and a kind without a reader end the same way, as a missing
    // operation.
    if (kind != nullptr && kind->readSection != nullptr) return kind->readSection(p, io);
    Hook_ReportMissing(kSrcManagers);
    return MVERR_NO_OPERATION;
}

int Proj_WriteSection(PROJECT* p, ProjSection s, PROJ_SECTION_IO& io) {
    const PROJ_MGR_KIND* kind = Proj_SectionKind(s);
    if (kind != nullptr && kind->writeSection != nullptr) return kind->writeSection(p, io);
    Hook_ReportMissing(kSrcManagers);
    return MVERR_NO_OPERATION;
}

void Proj_SetHooks(const PROJ_HOOKS* hooks) {
    gHooks = hooks != nullptr ? *hooks : PROJ_HOOKS{};
}

const PROJ_HOOKS& Proj_Hooks() {
    return gHooks;
}

// Returns 1 for success and 0 for failure, unlike the functions here that return 0 or an error
// code. The holders are overwritten without being freed, so the project must not own managers at
// this point.
int Proj_Init(PROJECT* p, MORVELL_UTIL* util) {
    if (p == nullptr) return Fail(util, 0x3101, 0xD003), 0;
    std::memset(p, 0, sizeof(*p));
    p->util = util;
    return 1;
}

PROJECT* Proj_Get() {
    return &gProject;
}

MORVELL_UTIL* Proj_Util() {
    // Lets errors be reported before Proj_Init has given the project its utility object.
    return gProject.util ? gProject.util : MORVELL_UTIL::Registered();
}

// Closes the old project, then builds an empty one. The document bits of flags choose the default
// documents, while the reset handlers get the whole word: 0x71 adds only the questionnaire, and
// the 0x70 part matters to the handlers alone. Returns 0, or the error code with the project
// closed again.
int Proj_Reset(PROJECT* p, unsigned flags) {
    if (p == nullptr) return 0xD003;
    MORVELL_UTIL* u = p->util;
    if (Refuse(u, 0x3110)) return TopErr(u);
    Proj_Close(p, 0);
    for (PROJ_SLOT s : kCreateOrder) {
        // Create results are not looked at; the pending error is what counts. It also stops the
        // loop before the first manager if Proj_Close left an error.
        if (Pending(u)) break;
        Proj_GetManagerOps(s)->create(p, &p->slot[s]);
    }
    for (PROJ_SLOT s : kResetOrder) {
        if (Pending(u)) break;
        const PROJ_MGR_OPS* ops = Proj_GetManagerOps(s);
        if (ops->reset != nullptr) ops->reset(p, p->slot[s], flags);
    }
    if (!Pending(u) && (flags & PROJ_NEW_DOCS) != 0) Proj_AddDefaultDocs(p, flags & PROJ_NEW_DOCS);
    if (!Pending(u)) {
        Ans_SetSourceMode(1);
        gAutoSaveOk = 0;
        // Must come last, so that changes marked while the managers and documents were being made
        // do not leave a new project looking modified.
        Proj_ClearChanged();
        TimedSave_Reset(Proj_GetTimedSave());
        return 0;
    }
    // The code is taken before the close, which may put further errors on top. If
    // Proj_AddDefaultDocs was what failed, the project is already closed and this second close
    // meets empty holders.
    int e = Leave(u, 0x3110);
    CloseAfterFailure(p);
    return e;
}

// Frees every manager but keeps the PROJECT itself and its utility pointer for the next
// Proj_Reset. With an error pending it returns at once and frees nothing. A keepTree of 0 also
// empties the object tree.
int Proj_Close(PROJECT* p, int keepTree) {
    if (p == nullptr) return 0xD003;
    MORVELL_UTIL* u = p->util;
    if (Refuse(u, 0x3111)) return TopErr(u);
    Undo_Clear(Undo_GetStack());
    // The document windows are told to close while the document list they show still exists.
    if (p->slot[PS_DOC_LIST] != nullptr)
        Hook_Call(0x3111, gHooks.closeDocWindows, p->slot[PS_DOC_LIST]);
    TimedSave_Disarm(Proj_GetTimedSave());
    App_GetUtil()->ClearFastPaint(0);
    // The answer database goes before the shared cache and before the tagged file, which may be
    // its source of answers.
    Proj_GetManagerOps(PS_ANS_DB)->free(p, &p->slot[PS_ANS_DB], 1);
    Ans_FreeSharedCache(1);
    // A tagged file opened as the project is its answer source until now.
    Proj_FreePmlFile();
    for (PROJ_SLOT s : kCloseOrder) {
        Proj_GetManagerOps(s)->free(p, &p->slot[s], 1);
        if (s == PS_DOC_LIST) {
            Hook_Call(0x3111, gHooks.resetViewRegistry);
            Doc_FreeVarContexts();
        }
    }
    // Comes after the frees so that no change bit set on the way survives into the next project.
    Proj_ClearChanged();
    gAutoSaveOk = 0;
    if (!keepTree) Hook_Call(0x3111, gHooks.rebuildObjTree, nullptr);
    return Leave(u, 0x3111);
}

int Proj_Shutdown(PROJECT* p) {
    return Proj_Close(p, 1);
}

// Adds the documents chosen by flags to the end of the work so far, checking for errors between
// steps. Any failure closes the whole project, so after a nonzero result the caller must not use
// pointers to its managers.
int Proj_AddDefaultDocs(PROJECT* p, unsigned flags) {
    if (p == nullptr) return Fail(gProject.util, 0x310F, 0xD003);
    MORVELL_UTIL* u = p->util;
    if (Refuse(u, 0x310F)) return TopErr(u);
    auto* list = static_cast<DOC_LIST*>(p->slot[PS_DOC_LIST]);
    if (list == nullptr) {
        Report(u, 0x310F, 0xD011);
        CloseAfterFailure(p);
        return 0xD011;
    }
    // The order fixes the numbers of a new project's documents: Questionnaire,
    // Executive Summary, Data Table, Custom Report.
    if ((flags & PROJ_NEW_QSTNR) && !Pending(u)) {
        DocList_AddNewDoc(list, DOC_QSTNR, "Questionnaire", 0);
        // Index 1 relies on the questionnaire being the first document added to an empty list.
        if (!Pending(u)) Proj_SetCurQstnrIndex(list, 1);
    }
    struct AUTO_RPT {
        unsigned flag;
        const char* name;
        unsigned rptFlag;
    };
    for (AUTO_RPT r : {AUTO_RPT{PROJ_NEW_EXSUMM, "Executive Summary", 0x10},
                       AUTO_RPT{PROJ_NEW_DATA_TABLE, "Data Table", 0x40}}) {
        if (!(flags & r.flag) || Pending(u)) continue;
        int n = DocList_AddNewDoc(list, DOC_RPT, r.name, r.rptFlag);
        if (Pending(u)) break;
        // The refresh flag is what gets the new report computed; it is set only once the document
        // is known to exist.
        SetReportRefresh(list, n, r.rptFlag);
        if (DOCUMENT* d = Proj_GetDoc(list, n)) Doc_SetViewMode(d, DOC_VIEW_PREVIEW, 1);
    }
    if ((flags & PROJ_NEW_CUSTOM_RPT) && !Pending(u))
        DocList_AddNewDoc(list, DOC_RPT, "Custom Report", 0);
    if (!Pending(u)) return 0;
    int e = Leave(u, 0x310F);
    CloseAfterFailure(p);
    return e;
}

// Adds whichever of the three standard reports are absent and marks those already there for
// refresh. Missing ones are marked by Proj_AddDefaultDocs itself.
int Proj_EnsureDefaultReports(PROJECT* p) {
    if (p == nullptr) return Fail(gProject.util, 0x3234, 0xD003);
    MORVELL_UTIL* u = p->util;
    if (Refuse(u, 0x3234)) return TopErr(u);
    auto* list = static_cast<DOC_LIST*>(p->slot[PS_DOC_LIST]);
    bool custom = Proj_CountRpts(list, 1) > 0;
    int exSumm = Proj_FindExSumm(list);
    int dataTable = Proj_FindDataTable(list);
    Grid_SyncAllAutoGroups(static_cast<QST_STORE*>(p->slot[PS_QST_STORE]));
    if (Pending(u)) return Leave(u, 0x3234);
    // A found report has a number above 0. With the executive summary at 2, no data table and no
    // custom report, the sum is 8 | 4 = 12, and document 2 is refreshed below.
    unsigned missing = (exSumm == 0 ? PROJ_NEW_EXSUMM : 0) |
                       (dataTable == 0 ? PROJ_NEW_DATA_TABLE : 0) |
                       (custom ? 0 : PROJ_NEW_CUSTOM_RPT);
    if (missing != 0) Proj_AddDefaultDocs(p, missing);
    // This return must stay ahead of the lines below: a failed Proj_AddDefaultDocs has closed the
    // project, and list would point to freed memory.
    if (Pending(u)) return Leave(u, 0x3234);
    if (exSumm > 0) SetReportRefresh(list, exSumm, RPT_EXSUMM);
    if (dataTable > 0) SetReportRefresh(list, dataTable, RPT_DATA_TABLE);
    return Leave(u, 0x3234);
}

void Proj_ResetTreeState(void* docList) {
    Hook_Call(kSrcTreeState, gHooks.markAllChanged, docList);
    Hook_Call(kSrcTreeState, gHooks.rebuildObjTree, docList);
}

// Returns the new slot's number, or -1 on failure. Slot 0 is a valid result, so callers must test
// for a negative value.
int Proj_AddLanguage(PROJECT* p, int language) {
    if (p == nullptr) return Fail(gProject.util, 0x3100, 0xD003), -1;
    MORVELL_UTIL* u = p->util;
    if (Refuse(u, 0x3100)) return -1;
    // language: the slot whose texts the new one starts with, -1 for none.
    if (language < -1 || language > 15) return Fail(u, 0x3100, 0xD005), -1;
    int slot = Lang_AddLanguage(static_cast<LANG_TABLE*>(p->slot[PS_LANG]), language);
    // The new slot starts with the source's texts in every question and scale.
    if (slot >= 0 && !Pending(u)) {
        auto* s = static_cast<QST_STORE*>(p->slot[PS_QST_STORE]);
        Qst_LangSlotsChanged(s);
        if (s) Scale_ExtendLabelSets(s->scales);
    }
    // An error raised while the texts were being extended also gives -1, even though the language
    // table already returned a slot.
    if (Leave(u, 0x3100) != 0) return -1;
    return slot;
}

// Saves before an operation that needs the file on disk. Type 0 asks unless gAutoSaveOk is set,
// type 1 saves without asking, and type 6 asks whether to merge the answer entry session. False
// means the user declined, the save failed or an error was already pending.
bool Proj_SaveForOperation(void* window, int type) {
    MORVELL_UTIL* u = gProject.util;
    if (Refuse(u, 0x3112)) return false;
    if (type != 0 && type != 1 && type != 6) return Fail(u, 0x3112, 0xD005), true;
    // Cleared on each call that gets this far, so an earlier No cannot be mistaken for the answer
    // to this one.
    gMergeDeclined = false;
    if (type == 6) {
        const char* text = "Do you want to merge this Answer Entry session into the main Database "
                           "for this survey project file?";
        if (Ask(window, text, "Quit Answer Entry", PROJ_MB_YESNO | PROJ_MB_ICONQUESTION) !=
            PROJ_IDYES) {
            gMergeDeclined = true;
            return false;
        }
    } else if (type == 0 && gAutoSaveOk == 0) {
        char text[364] = "";
        AppendLimited(text,
                      "This operation, as others may later, requires that Zentriq save your "
                      "changes to the open disk file.\r\n\nAutomatically save changes to ",
                      360);
        AppendLimited(text, FileNameOrAFile(), 360);
        AppendLimited(text, " when needed?", 360);
        if (Ask(window, text, "File Auto Save", PROJ_MB_OKCANCEL | PROJ_MB_ICONQUESTION) !=
            PROJ_IDOK)
            return false;
    }
    return SaveNow(window, 0);
}

bool Proj_MergeDeclined() {
    return gMergeDeclined;
}

// True lets the caller go on: nothing was changed, the save worked, or the user chose No. Cancel
// and a failed save give false, and the caller must then stop.
bool Proj_AskSaveFirst(void* window, int type) {
    MORVELL_UTIL* u = gProject.util;
    if (Refuse(u, 0x3113)) return false;
    if (type < 2 || type > 6) return Fail(u, 0x3113, 0xD005), true;
    if (!Proj_IsChanged(0)) return true;
    static const char* const kEnds[] = {
        " before opening another file?", " before closing this file?",
        " before exiting Zentriq?",      " before starting a new one?",
        " before quiting answer entry?",
    };
    char text[364] = "";
    AppendLimited(text, "Save changes to ", 360);
    AppendLimited(text, FileNameOrAFile(), 360);
    // Types start at 2, so type 4 picks entry 2, the text about exiting. New types need both a
    // text here and a wider range check above.
    AppendLimited(text, kEnds[type - 2], 360);
    int answer = Ask(window, text, "File Save First",
                     PROJ_MB_YESNOCANCEL | PROJ_MB_ICONQUESTION | PROJ_MB_DEFBUTTON3);
    // Types 2 to 5 give up the current project and save with closing set; quitting answer entry,
    // type 6, does not.
    if (answer == PROJ_IDYES) return SaveNow(window, type <= 5 ? 1 : 0);
    if (answer == PROJ_IDNO) {
        gAutoSaveOk = 1;
        return true;
    }
    return false;
}

FILE_PROGRESS* Proj_GetFileProgress() {
    return &gFileProgress;
}

int Proj_GetAutoSaveOk() {
    return gAutoSaveOk;
}

void Proj_SetAutoSaveOk(int on) {
    gAutoSaveOk = on;
}

// Hands out the address of the holder, so that the caller can put a file in it; Proj_Close frees
// whatever is there.
CPmlFile** Proj_GetPmlFile() {
    return &gPmlFile;
}

void Proj_FreePmlFile() {
    if (gPmlFile != nullptr) PmlProj_FreeProjectFile(&gPmlFile);
}

SURVEY_DATA_FILE** Proj_GetSessionDataFile() {
    return &gSessionDataFile;
}

// Having no session file open counts as success. Proj_Close does not call this, so the session
// file has to be closed separately.
int Proj_CloseSessionDataFile(int erase) {
    if (gSessionDataFile == nullptr) return 0;
    return Ans_SdfClose(&gSessionDataFile, erase);
}
