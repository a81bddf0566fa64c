// Answer entry: the one session in which the user types the answers of
// paper forms, one form at a time, on the screen image of a questionnaire.
// The session starts on a temporary survey data file beside the project
// (Tmp<n>.sde, answer-source mode 2), moves between forms and between the
// questionnaires that forms use, judges whether the form being left may be
// saved, saves it to the file, merges the session's forms into the answer
// database when the project is saved, and ends.
//
// The answer-entry frame and its three panes (form view, edit pane, pick
// list) set their windows into the session and answer the private messages
// below; the session works without them (nothing is sent then). The session
// lays out, zooms and scrolls the form view's document through the view
// geometry and the edit layer's scrolling.
//
// Errors are reported under module 0x6A.
#pragma once

#include <cstdint>

#include "project/projfile.h"
#include "tiles/tile_ref.h"

struct DOCUMENT;
struct PWD_QST;
struct QST_RCD;
struct SCALE_RCD;
struct TILE_RECT;
namespace pui {
class Wnd;
}

// Private messages of answer entry (WM_USER + n).
enum : uint32_t {
    WM_DENT_NAVSHOW = 1033,
    WM_DENT_FORMSAVED = 1042,
    WM_DENT_GOTOPOS = 1046,
    WM_DENT_MOVETO = 1047,
    WM_DENT_GOTOFORM = 1048,
    WM_DENT_CUT = 1049,
    WM_DENT_COPY = 1050,
    WM_DENT_PASTE = 1051,
    WM_DENT_COMMIT = 1052,
    WM_DENT_SETANSFOCUS = 1053,
    WM_DENT_SETANS = 1054,
    WM_DENT_MARKLIST = 1055,
    WM_DENT_PREVPOS = 1056,
    WM_DENT_NEXTPOS = 1057,
    WM_DENT_REFRESH = 1058,
    WM_DENT_CLEAR = 1059,
    WM_DENT_CLEARANS = 1060,
};

// ENTRY_OPTIONS: the first word of the project's six answer-entry bytes.
enum : uint16_t {
    ENT_OPT_NO_ENTER = 0x1,
    ENT_OPT_VERIFIED = 0x10,
    ENT_OPT_PRIOR = 0x20,
    ENT_OPT_OTHERS = 0x40,
    ENT_OPT_WARN_SAVE = 0x80,
    ENT_OPT_NEXT_FORM = 0x100,
    ENT_OPT_DMY = 0x200,
    ENT_OPT_PROTECTIONS = 0xF0,
};

// State flags of the session.
enum : uint16_t {
    ENT_ST_ENDING = 0x1,    // the panes paint blank while a save runs
    ENT_ST_ONE_QSTNR = 0x2, // one questionnaire takes answers; none was asked for
    ENT_ST_FRAME_A = 0x4,   // kept by the frame
    ENT_ST_FRAME_B = 0x8,
    ENT_ST_ACCEPTED = 0x10, // the last typed answer was accepted (edit pane)
    ENT_ST_PWD_OFF = 0x200, // the password test is off for this session
};

// Ending types of Ent_EndSession and Ent_Close.
enum : int {
    ENT_END_SAVE = -1,
    ENT_END_SAVE_AS = -2,
    ENT_END_APP = 4,
    ENT_END_QUIT = 6,
};

struct ENTRY_SESSION {
    P_MORVELL_UTIL mu;
    pui::Wnd* split;         // the answer-entry frame
    pui::Wnd* editPane;      // CDEntEditView
    pui::Wnd* pickPane;      // CDEntAnsView
    pui::Wnd* formView;      // CDEntDocView
    pui::Wnd* navigators[4]; // the find dialogs and navigators (message 1042)
    PROJ_PREFS startPrefs; // the preference bits (entry options) at start
    int32_t formsAtStart;
    int16_t zoom;
    int16_t newFormQstnr; // document number
    uint16_t state;
    int32_t curForm;    // -1 preload, 1..count existing, above count new
    uint8_t protection; // bit 0 the current form is protected
    int16_t curTile;
    TILE_REF ref;
    int16_t curPart;
    int16_t stepLock;
    uint8_t listMode;
    int16_t curDoc;
    int16_t* skips;      // sized heap block, one value per body tile
    int16_t* savedTiles; // sized heap blocks, one value per document
    int16_t* savedParts;
    int16_t spellQst; // 0 all questions
    int32_t spellFirst, spellLast;
    int16_t spellTile, spellPart;
    int32_t spellForm;
    int16_t spellQstAt;
    // The temporary file, and whether it must stay on disk when the session
    // ends (a file error or a failed merge left the typed forms in it).
    char tempPath[1024];
    bool keepTemp;
};

// Lays the answer-entry copy out for the form view: formatted in its
// questionnaire's slot, sized for the view (View_UpdateDocRect) and zoomed
// (View_ApplyZoom); once laid out it takes clicks. 1 when laid out, 0 when
// there is no form view.
int Ent_LayOutCopy(DOCUMENT* d, int zoom);

// The open session, null when none.
ENTRY_SESSION* Ent_Session();

// ---- starting ----
int Ent_Start();
// Loads the value list of password settings that take their values from a
// file, for the session to test typed answers with: 1 when loaded (or
// nothing is to be loaded), 0 after the file error box. The session's own
// password test comes back on with a list loaded.
int Ent_LoadPwdValues(ENTRY_SESSION* s, PWD_QST* pwd, pui::Wnd* parent);
int Ent_CheckStart(ENTRY_SESSION* s, pui::Wnd* parent);
int Ent_OpenTempFile(ENTRY_SESSION* s, pui::Wnd* parent);
int Ent_OpenFirstForm(ENTRY_SESSION* s, int firstOpen);
void Ent_RebuildAnsLists(ENTRY_SESSION* s);

// ---- forms ----
int Ent_GotoForm(ENTRY_SESSION* s, int n);
int Ent_ReadFormInfo(ENTRY_SESSION* s, int n, int* qstnr, int* prot, int* voided, int16_t** skips);
int Ent_FinishForm(ENTRY_SESSION* s, int keepTyping);
int Ent_CheckRequired(ENTRY_SESSION* s, int q, int t, int n);
int Ent_CheckGridRanks(ENTRY_SESSION* s, int t, TILE_REF* ref, int n);
int Ent_StepFormNum(ENTRY_SESSION* s, int step, int n);
int Ent_NextQstnrDoc(int n);
int Ent_QstnrTakesAns(int n);
// Whether form m (its flag word and originator) is protected by the
// options.
bool Ent_IsProtected(const ENTRY_SESSION* s, int m, uint32_t flags, const char* originator);

// ---- ending ----
int Ent_EndSession(ENTRY_SESSION* s, int type);
int Ent_Close(ENTRY_SESSION* s, int type);
void Ent_FileError(ENTRY_SESSION* s, int code);
void Ent_NewSession(ENTRY_SESSION** holder);
void Ent_ReleaseSession(ENTRY_SESSION** holder);
void Ent_FreeSession(ENTRY_SESSION** holder);
// Ends a session the program is leaving open at its end: its forms stay in the
// temporary file.
void Ent_EndWithProgram();

DOCUMENT* Ans_GetEntryDoc(ENTRY_SESSION* s);

// ---- skips and positions ----
int Ent_CalcSkips(ENTRY_SESSION* s, int n, int d, int16_t** block);
int Ent_CanEnterPos(ENTRY_SESSION* s, int t, TILE_REF* ref, int p, int ignoreSkips);
int Ent_NextPos(ENTRY_SESSION* s, int dir, int noOther, int* tile, int* part);
int Ent_GetCurQst(ENTRY_SESSION* s, DOCUMENT** doc, int* q, const QST_RCD** qst,
                  const SCALE_RCD** scale);
void Ent_ShowCurTile(ENTRY_SESSION* s);
// Whether tile t (1-based) is passed over by a skip of the current form.
bool Ent_TileSkipped(const ENTRY_SESSION* s, int t);
// 1 when the current form of the open session passes question q by: the
// entry copy's tile that shows it is skipped; 0 without a session.
int Ent_FormSkipsQuestion(int q);
// Forgets the paged-survey skip warnings (a new session).
void Ent_ClearSkipWarnings();

// ---- the program's session ID (at most 12 characters) ----
const char* App_GetSessionId();
void App_SetSessionId(const char* id);

// The first word of the project's answer-entry bytes (ENTRY_OPTIONS).
uint16_t* Ent_OptionsWord();

// Installs answer entry: the survey data file's list of questionnaires for
// new forms, the options word of the preferences and the main frame's quit
// question. Called once at start-up.
void Ent_InstallHooks();
