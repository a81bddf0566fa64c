// The project object: the one PROJECT, which holds the utility pointer and one
// pointer to each object manager of the open project, and the registry of the
// managers through which it creates, resets, frees and copies them and through
// which the item broadcast reaches them.
#pragma once

#include <cstdint>

class MORVELL_UTIL;
struct PROJ_HISTORY;
struct PROJ_ACCESS;
struct SURVEY_DATA_FILE;
class CPmlFile;
class FILE_PROGRESS;

// The managers in the order of PROJECT's fields 2 to 20 (field 1 is the utility
// pointer). The undo levels keep the same order without the answer database.
enum PROJ_SLOT : int {
    PS_HISTORY,
    PS_ACCESS,
    PS_IMP_SETUPS,
    PS_EXP_MAPS,
    PS_SCALES,
    PS_QST_STORE,
    PS_TXSTY,
    PS_DOC_LIST,
    PS_LANG,
    PS_PICTURES,
    PS_QGROUPS,
    PS_BANNERS,
    PS_FORM_SELS,
    PS_RESCALES,
    PS_RPT_LABELS,
    PS_FILL_SETS,
    PS_FIGURES,
    PS_ANS_DB,
    PS_TALLY,
    PS_COUNT
};

struct PROJECT {
    MORVELL_UTIL* util;
    void* slot[PS_COUNT];
};

inline PROJ_HISTORY* Proj_History(PROJECT* p) {
    return static_cast<PROJ_HISTORY*>(p->slot[PS_HISTORY]);
}
inline PROJ_ACCESS* Proj_Access(PROJECT* p) {
    return static_cast<PROJ_ACCESS*>(p->slot[PS_ACCESS]);
}

// What every object manager supplies. Each result is 0 or the error code the
// operation left on the stack; the handlers follow the pending-error rule.
struct PROJ_MGR_OPS {
    // Makes a new, empty manager into the holder (null on entry).
    int (*create)(PROJECT* p, void** holder);
    // File New contents (built-in items); flags are Proj_Reset's. May be null.
    int (*reset)(PROJECT* p, void* mgr, unsigned flags);
    // Frees the manager and nulls the holder. closing is 1 from Proj_Close and
    // 0 when an undo level is freed.
    void (*free)(PROJECT* p, void** holder, int closing);
    // Deep copy for an undo level into out. level holds the level's copies made
    // so far (the question store links to the level's scale list). Null for the
    // answer database, which is never copied.
    int (*copy)(PROJECT* p, const void* mgr, void** out, void* const* level);
    // Broadcast handlers; a manager ignores kinds it has no references to.
    int (*renumber)(void* mgr, uint32_t kind, int from, int to, int* changed);
    int (*itemChanged)(void* mgr, uint32_t kind, int n);
    int (*inUse)(void* mgr, uint32_t kind, int n);
};

// Each subsystem registers its managers' kinds at start-up
// (project/proj_kinds.h). Proj_RegisterManager replaces the operations of a
// slot and keeps its section (tests put fakes in a slot this way); null
// leaves the slot with nothing registered. The operations of a slot with
// nothing registered report the missing operation and fail.
void Proj_RegisterManager(PROJ_SLOT slot, const PROJ_MGR_OPS* ops);
const PROJ_MGR_OPS* Proj_GetManagerOps(PROJ_SLOT slot);
// Handlers of a manager that refers to no numbered items.
int Proj_NoRenumber(void* mgr, uint32_t kind, int from, int to, int* changed);
int Proj_NoItemChanged(void* mgr, uint32_t kind, int n);
int Proj_NotInUse(void* mgr, uint32_t kind, int n);

// Message-box styles and answers of the save prompts.
enum : unsigned {
    PROJ_MB_OKCANCEL = 0x1,
    PROJ_MB_YESNOCANCEL = 0x3,
    PROJ_MB_YESNO = 0x4,
    PROJ_MB_ICONQUESTION = 0x20,
    PROJ_MB_DEFBUTTON3 = 0x200,
};
enum : int { PROJ_IDOK = 1, PROJ_IDCANCEL = 2, PROJ_IDYES = 6, PROJ_IDNO = 7 };

// The application frame's and the formatting driver's side of the project,
// installed at start-up; a call through an entry left null reports the missing
// operation.
struct PROJ_HOOKS {
    // Application frame.
    void (*rebuildObjTree)(void* docList);  // ObjTree_Rebuild; null list empties it
    void (*resetViewRegistry)();            // View_ResetRegistry
    void (*closeDocWindows)(void* docList); // WM_CLOSE to the frame of every document window
    // Document list.
    void (*markAllChanged)(void* docList); // Proj_MarkAllChanged
    // Undo refresh: changed kinds and tree flag from a level's tree word, report
    // windows told, views of gone documents closed, documents formatted, windows
    // invalidated.
    void (*refreshAfterUndo)(void* docList, uint32_t treeKinds, int stale);
};

// Installs the hooks (copied); null clears them all.
void Proj_SetHooks(const PROJ_HOOKS* hooks);
const PROJ_HOOKS& Proj_Hooks();

// Proj_Reset flags.
constexpr unsigned PROJ_NEW_QSTNR = 1;
constexpr unsigned PROJ_NEW_EXSUMM = 2;
constexpr unsigned PROJ_NEW_CUSTOM_RPT = 4;
constexpr unsigned PROJ_NEW_DATA_TABLE = 8;
constexpr unsigned PROJ_NEW_DOCS = 0xF;
constexpr unsigned PROJ_NEW_SCALE_MODE = 0x70;

int Proj_Init(PROJECT* p, MORVELL_UTIL* util);
PROJECT* Proj_Get();
// The open project's utility object; the registered one before the project has one.
MORVELL_UTIL* Proj_Util();
int Proj_Reset(PROJECT* p, unsigned flags);
int Proj_Close(PROJECT* p, int keepTree);
int Proj_Shutdown(PROJECT* p);
int Proj_AddDefaultDocs(PROJECT* p, unsigned flags);
int Proj_EnsureDefaultReports(PROJECT* p);
void Proj_ResetTreeState(void* docList);
int Proj_AddLanguage(PROJECT* p, int language);
bool Proj_SaveForOperation(void* window, int type);
bool Proj_AskSaveFirst(void* window, int type);
// Whether the last Proj_SaveForOperation of type 6 gave false because the
// user declined the merge (not because the save failed).
bool Proj_MergeDeclined();

// Program-wide state beside the project.
// The one progress object that project readers, writers, import and export bump.
FILE_PROGRESS* Proj_GetFileProgress();
int Proj_GetAutoSaveOk();
void Proj_SetAutoSaveOk(int on);
CPmlFile** Proj_GetPmlFile();
void Proj_FreePmlFile();
SURVEY_DATA_FILE** Proj_GetSessionDataFile();
int Proj_CloseSessionDataFile(int erase);
