// The question store: the project's one manager of questions. It holds every
// question (at most 2000) as a numbered record, the grid slots, the password
// settings, the 20 field-name sets and the numbers of the four role
// questions. Question numbers are positions in the store: an insertion, a
// deletion or a move renumbers the questions behind it and is told to every
// other manager through the project's item broadcast.
//
// Errors report under module 0x03. Every operation does nothing while an
// error is pending on the utility object (the reporting ones push their own
// source code with the pending code).
//
// The records are memory records with native pointers; their stored forms
// (the 364-byte store, 64-byte question and 72-byte grid images of the
// project file) belong to the file code, which goes field by field.
#pragma once

#include <cstddef>
#include <cstdint>

#include "questionnaire/languages.h"
#include "questionnaire/qst_grid.h"
#include "questionnaire/qst_pwd.h"
#include "util/morvell_util.h"

struct SCALE_LIST;
struct SCALE_RCD;
struct QST_EDIT_SET;
struct QST_CLEAN_SLOTS;
struct ANS_VALUE_LIST;
struct TILE_LIST;
struct PROJECT;

constexpr int kQstMax = 2000;
constexpr int kQstFldSets = 20;
constexpr int kGridSlotGrow = 10;
constexpr int kQstRptLabelMax = 200;
constexpr int kQstUidSize = 14;
// Kind word of a question record (low 12 bits).
constexpr uint32_t kQstRcdKind = 0x202;
// The column value meaning "none" (3.500001e-38).
constexpr uint32_t kGridNoValueBits = 0x013E8EE5;
float Grid_NoValue();

// QST_RCD option flags.
enum : uint16_t { QST_OPT_MULTILINE = 1u << 0 };
// QST_RCD flag word.
enum : uint32_t {
    QST_F_LABEL_FLAG = 1u << 0,  // travels with the report label
    QST_F_ANS_MISFIT = 1u << 3,  // stored answers do not fit the present scale
    QST_F_ANS_A = 1u << 4,       // per-question answer flags carried by grid
    QST_F_ANS_B = 1u << 5,       //   columns (bit 4 also: not in the current questionnaire)
    QST_F_ANSWERED = 1u << 6,    // some form answers the question
    QST_F_RUNTIME = 0x7FFu << 8, // bits 8-18, cleared on reading
};
// GRID_RCD flags.
enum : uint16_t {
    GRID_F_IN_USE = 1u << 0,
    GRID_F_RUNTIME = 0xFFC0, // bits 6-15
};
// FLD_NAME_SET flags.
enum : uint32_t {
    FLD_SET_IN_USE = 1u << 0,
    FLD_SET_SPLIT_BOXES = 1u << 1,
    FLD_SET_CHANGED = 1u << 2,
    FLD_SET_KEYS_SHIFT = 3, // bits 3-9: number of keys
    FLD_SET_KEYS_MASK = 0x7Fu << 3,
    FLD_SET_KEPT = 0x3FF, // bits 0-9 kept in the file
};

#pragma pack(push, 4)

// One of the store's 20 user-defined field-name sets. keys is a sized block
// of 4-byte entries: i16 question number, u16 flags (bits 0-1 part, 2-9 box,
// 10 in use).
struct FLD_NAME_SET {
    uint32_t flags;
    char* name;
    PACKEDSTR* names;
    uint8_t* keys;
};

// One question (a sized heap block owned by the store).
struct QST_RCD {
    P_MORVELL_UTIL util;
    uint32_t kind; // low 12 bits kQstRcdKind
    uint16_t options;
    uint32_t flags;
    char uid[kQstUidSize]; // "XXXX-XXXX-XXX" and a NUL
    LANG_TEXT_SET* text;
    LANG_TEXT_SET* rptLabel; // one line per slot, at most 200 characters
    int16_t scale;           // 1-based entry of the scale list
    int16_t grid;            // 0 standalone
    uint8_t minAns;
    uint8_t maxAns; // 0 no maximum; multi-answer checkbox scales only
    QST_CLEAN_SLOTS* clean;
    uint8_t* expChoices; // count byte n, then n choice bytes (map m is byte m)
    int16_t ansCol;      // number of the stored answers; 0 not stored yet
    int16_t ansScale;    // scale the stored answers were recorded with
    ANS_VALUE_LIST* writList;
};

// One grid slot (grid n is slot n - 1 of the store's slot block). The matrix
// holds rows x cols question numbers column-major: cell (r, c) is element
// (r - 1) + rows x (c - 1).
struct GRID_RCD {
    P_MORVELL_UTIL util;
    char* name; // formatted text
    char uid[kQstUidSize];
    uint16_t flags;
    int16_t rows;
    LANG_LABEL_SET* rowLabels;
    LANG_LABEL_SET* rowRptLabels; // the prefix of a cell's name
    uint8_t* rowMarks;            // bit r - 1 for row r
    int16_t cols;
    LANG_LABEL_SET* colHeads;
    LANG_LABEL_SET* colRptLabels; // the suffix of a cell's name
    uint8_t* colMarks;
    int16_t* matrix;
    int16_t extra;       // the extra question; 0 none
    int16_t* autoGroups; // one question group per column (0 none)
    float* colValues;    // one forced sum per column; Grid_NoValue() none
};

// One element of the store's question block (a sized heap block, so 4-byte
// aligned: the pointer is reached as a member of a packed record).
struct QST_SLOT {
    QST_RCD* rcd;
};

struct QST_STORE {
    P_MORVELL_UTIL util;
    int16_t count;
    QST_SLOT* qsts; // sized block; question n is element n - 1
    int16_t gridSlots;
    GRID_RCD* grids; // sized block of gridSlots records
    int16_t screensQst;
    PWD_QST* pwd; // always present
    SCALE_LIST* scales;
    QST_EDIT_SET* edit; // run time only
    FLD_NAME_SET fldSets[kQstFldSets];
    int16_t webPagesQst;
    int16_t popupQst;
    int16_t elapsedQst;
};

#pragma pack(pop)

// ---- The project's documents as the store reaches them ----
// Documents 1..count of the project's list (0 without a list); whether
// document d is a questionnaire; its body tile list and page-graphic list
// (null none); the active document (0 none); the current questionnaire (0,
// with 0xD011 reported, when there is none).
int Qst_DocCount();
bool Qst_IsQstnrDoc(int doc);
TILE_LIST* Qst_DocBody(int doc);
TILE_LIST* Qst_DocPageGraphics(int doc);
int Qst_ActiveDoc();
int Qst_CurQstnr();
// Brings the store into the current questionnaire's order.
void Qst_OrderByCurQstnr();
// Marks object kinds changed for the object tree.
void Qst_MarkKindsChanged(uint32_t kinds);
// Report question group g unlinked from its grid, when it exists.
void Qst_ClearQGroupGridTie(int g);

// The project's store (the project object's question-store slot), or null.
QST_STORE* Qst_ProjectStore();

// ---- Making and freeing ----
int Qst_NewStore(QST_STORE** out);
void Qst_FreeStore(QST_STORE** holder);
void Qst_Init(QST_RCD* q);
void Qst_FreeMembers(QST_RCD* q);
void Qst_ClearRcdPtrs(QST_RCD* q);
void Grid_Init(GRID_RCD* g, const char* name, const char* uid);
void Grid_Free(GRID_RCD* g);
void Grid_ClearPtrs(GRID_RCD* g);
void FldSet_Free(FLD_NAME_SET* s);
// Checks that the question's (or grid's) unique ID is well formed and held by
// no other question (grid) than number n; failures go on the error stack.
void Qst_CheckUniqueId(QST_STORE* s, const QST_RCD* q, const GRID_RCD* g, int n);
int Qst_FindByUid(const QST_STORE* s, const char* uid);
int Grid_FindByUid(const QST_STORE* s, const char* uid);

// ---- Language text sets ----
// The store's use of the languages module's text sets (the no-text marker
// for an untranslated slot); counts follow the project's language table (one
// language without one).
void Qst_TextSetNew(LANG_TEXT_SET** out, int n, int fill);
void Qst_TextSetFree(LANG_TEXT_SET** set);
// A null source frees the destination.
void Qst_TextSetCopy(const LANG_TEXT_SET* src, LANG_TEXT_SET** dst);
void Qst_TextSetClear(LANG_TEXT_SET* set);
// The slot's text when the slot is in use, else the marker; with nullFlag a
// marker result is null.
const char* Qst_TextSetGet(const LANG_TEXT_SET* set, int slot, int nullFlag);
// Stores a copy (an empty or null text leaves the slot null); 1 on success.
int Qst_TextSetPut(LANG_TEXT_SET* set, int slot, const char* text);
// Equal texts in every slot in use; two null sets are equal.
int Qst_TextSetsEqual(const LANG_TEXT_SET* a, const LANG_TEXT_SET* b);
// Grows the set to the table's slot count and fills the table's added slot
// from its source slot (the marker when there is none).
void Qst_TextSetFit(LANG_TEXT_SET** set);
int Qst_LangCount();

// ---- Lookup and small getters ----
QST_RCD* Qst_Get(QST_STORE* s, int n);
inline int Qst_Count(const QST_STORE* s) {
    return s ? s->count : 0;
}
// Grid slot n (1-based) of a store, in use or not; null outside the slots.
GRID_RCD* Qst_GridSlot(QST_STORE* s, int n);
SCALE_RCD* Qst_GetScale(QST_STORE* s, int n); // the scale of question n
// The scale a question tile of question n lays out: none when the tile cannot
// show it (Scale_ShowsInTile).
SCALE_RCD* Qst_GetTileScale(QST_STORE* s, int n);
int Qst_GetAnsPartCount(QST_STORE* s, int n);
int Qst_GetAnsColNum(QST_STORE* s, int n);
int Qst_GetAnsScaleNum(QST_STORE* s, int n);
int Qst_GetRptLabelAnsi(const QST_RCD* q, char* buf, int len);
int Qst_CatRptLabelAnsi(const QST_RCD* q, char* buf, int len);
int Qst_IsMultiLineText(QST_STORE* s, int n);
int Qst_IsRoleQst(const QST_STORE* s, int n);
int Qst_IsItemInUse(QST_STORE* s, uint32_t type, int n);

// ---- Changes ----
int Qst_Insert(QST_STORE* s, const QST_RCD* rcd, int pos, int quiet);
int Qst_Add(QST_STORE* s, const QST_RCD* rcd, int pos);
void Qst_Remove(QST_STORE* s, int n);
void Qst_Delete(QST_STORE* s, int n);
void Qst_Move(QST_STORE* s, int to, int from);
int Qst_SetText(QST_RCD* q, const char* text, int slot);
int Qst_SetRptLabel(QST_RCD* q, const char* text, int slot);
// The text of a language slot (the no-text marker when none; null with
// nullFlag set instead of the marker).
const char* Qst_GetText(const QST_RCD* q, int slot, int nullFlag);
const char* Qst_GetRptLabel(const QST_RCD* q, int slot, int nullFlag);
void Qst_CopyRcd(const QST_RCD* src, QST_RCD* dst, int exact, int withList);
void Qst_CopyOut(QST_STORE* s, QST_RCD* dst, int n, int exact);
int Qst_CopyStore(const QST_STORE* s, QST_STORE** out, SCALE_LIST* scales);
// The store takes the password settings (freed here), with the value list
// loaded into them; inactive settings clear the store's.
void Qst_SetPwdQst(QST_STORE* s, PWD_QST* settings);
void Qst_DupPwdQst(const PWD_QST* src, PWD_QST* dst);
void Qst_CopyPwdQst(const PWD_QST* src, PWD_QST* dst);
void Qst_LangSlotsChanged(QST_STORE* s);
void Qst_TextToPlainLine(QST_STORE* s, char* target, const char* ptc, int n);
// Object-tree branch of the questions and grids under parent: the existing
// children are reused in order, changing only what differs. tree is the
// platform layer's tree control (pui::TreeCtl).
void Qst_FillObjTree(QST_STORE* s, void* tree, uint32_t parent, int flags);
// Object-tree captions (buffers of at least 1000 characters).
void Qst_FmtTreeCaption(QST_STORE* s, int n, char* buf, int size);
void Grid_FmtTreeCaption(QST_STORE* s, int g, char* buf, int size);

// ---- Broadcast handlers ----
int Qst_RenumberItems(QST_STORE* s, uint32_t type, int from, int to, int* changed);
int Qst_ItemChanged(QST_STORE* s, uint32_t type, int n);

// ---- Written answers ----
int Qst_BuildWritAnsList(QST_RCD* q);
ANS_VALUE_LIST* Qst_GetWritAnsList(QST_RCD* q, int build);
int Qst_AddWritAns(QST_RCD* q, const void* value);
void Qst_FreeAllWritAnsLists(QST_STORE* s);

// ---- Export choices ----
int Qst_GetExpChoice(const QST_RCD* q, int m);
void Qst_SetExpChoice(QST_RCD* q, int m, int value);
void Qst_ClearExpChoice(QST_RCD* q, int m);
int Qst_ExpChoicesEqual(const QST_RCD* a, const QST_RCD* b);

// ---- Box bit sets ----
// map is 1-based: map[k] the new position of old box k (0 dropped).
void Qst_RemapTileBoxBits(QST_STORE* s, int scale, int oldCount, const uint8_t* map,
                          QST_EDIT_SET* edit);
void Qst_RemapBoxBits(uint8_t** holder, int oldCount, int newCount, const uint8_t* map,
                      int keepEmpty);

// ---- Grids ----
int Grid_Add(QST_STORE* s, GRID_RCD* rcd);
int Grid_Next(QST_STORE* s, int* pos, GRID_RCD** out);
// The matrix view of a grid record (for the position and stepping helpers).
GRID_MATRIX Grid_Matrix(const GRID_RCD* g);
int Grid_NextQst(const GRID_RCD* g, int* pos, int* qst, int reverse);
int Grid_GetFirstQstNum(const GRID_RCD* g);
int Grid_GetMaxQstNum(const GRID_RCD* g);
int Grid_IsCellValid(const GRID_RCD* g, int row, int col);
int16_t* Grid_GetCellPtr(GRID_RCD* g, int row, int col);
int Grid_PosToRowCol(const GRID_RCD* g, int pos, int* row, int* col);
int Grid_FindQstPos(const GRID_RCD* g, int q);
int Grid_GetColQstNum(const GRID_RCD* g, int col);
int Grid_GetColScaleNum(const GRID_RCD* g, int col);
float Grid_GetColValueOfQst(const GRID_RCD* g, int q);
// The cell's name: row report label, "-", column report label; "Untitled r-c"
// when both are empty. out holds size bytes.
void Grid_GetCellName(const GRID_RCD* g, int row, int col, int slot, char* out, int size);
int Grid_IsEqual(const GRID_RCD* a, const GRID_RCD* b);
// Label sets equal slot by slot (two null sets are equal); the first n mark
// bits equal (bits past a block read clear).
int Grid_LabelSetsEqual(const LANG_LABEL_SET* a, const LANG_LABEL_SET* b);
int Grid_MarkBitsEqual(const uint8_t* a, const uint8_t* b, int n);
void Grid_LinkQsts(QST_STORE* s, int n);
int Grid_HoldsItem(const GRID_RCD* g, uint32_t type, int n);
void Grid_RenumberItems(GRID_RCD* g, uint32_t type, int from, int to, int* changed);
void Grid_Copy(const GRID_RCD* g, GRID_RCD* dst, int withoutGroups);
void Grid_Remove(QST_STORE* s, int n);
void Grid_Delete(QST_STORE* s, int n);
// Checks one form's rank answers in column col; the problems go into text
// (size bytes). Gives 1 when a problem was found.
int Grid_CheckRankAns(const GRID_RCD* g, int col, int form, char* text, int size);

// ---- Manager registration ----
struct PROJ_MGR_OPS;
extern const PROJ_MGR_OPS Qst_StoreMgrOps;
