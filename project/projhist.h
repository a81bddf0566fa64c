// The project's history (created and saved times, the import, data-export and
// publish lists) and its access object (three passwords and Lock Changes).
#pragma once

#include <cstdint>
#include <string>

#include "project/project.h"

class MORVELL_UTIL;
struct RCD_FILE;
class TILE_RCDIO;

// The records below live in sized heap blocks, which are 4-byte aligned.
#pragma pack(push, 4)

// One history entry; 32 bytes in the file: 0 utility pointer, 4 flags,
// 8 operation time, 16 second time, 24 text block pointer, 28 log block pointer.
struct PROJ_HIST_ENTRY {
    MORVELL_UTIL* util;
    uint32_t flags;
    uint64_t opTime;     // FILETIME
    uint64_t secondTime; // imports: the file's time; others: the project's saved time
    char* text;          // sized heap string
    char* log;           // sized heap string
};

// The history record; 56 bytes in the file: 0 utility pointer, 4 created time,
// 12 created-as pointer, 16 changed-save time, 24 saved time, then three lists
// of a 4-byte count and a 4-byte array pointer at 32, 40 and 48.
struct PROJ_HISTORY {
    MORVELL_UTIL* util;
    uint64_t created;
    char* createdAs;
    uint64_t changedSaved;
    uint64_t saved;
    int32_t importCount;
    PROJ_HIST_ENTRY* imports; // sized heap block of entries
    int32_t dataExpCount;
    PROJ_HIST_ENTRY* dataExps;
    int32_t publishCount;
    PROJ_HIST_ENTRY* publishes;
};

#pragma pack(pop)

constexpr int kProjHistRcdSize = 56;
constexpr int kProjHistEntrySize = 32;
constexpr int kProjHistOldPublishSize = 28; // revision 2917 and older: no log block
constexpr const char* kProjCreatedAsNew = "as a new 5.0 survey project";

// Import kinds (bits 4-8 of an import entry's flags).
constexpr uint32_t HIST_IMP_TAB = 0x8;
constexpr int HIST_IMP_KIND_SHIFT = 4;
constexpr uint32_t HIST_IMP_WEB_MASK = 0x600;

int Proj_NewHistory(MORVELL_UTIL* u, PROJ_HISTORY** out);
void Proj_FreeHistory(PROJ_HISTORY** holder);
int Proj_CopyHistory(const PROJ_HISTORY* h, PROJ_HISTORY** out);

int Proj_InitImportHist(MORVELL_UTIL* u, PROJ_HIST_ENTRY* e, int kind, int tab);
int Proj_InitDataExpHist(MORVELL_UTIL* u, PROJ_HIST_ENTRY* e, int kind, int tab, int old);
int Proj_InitExportHist(MORVELL_UTIL* u, PROJ_HIST_ENTRY* e, int target);

// Steppers: pos starts at 0; 1 and the entry while there is one, else 0.
int Proj_NextHistEntry(PROJ_HISTORY* h, int* pos, PROJ_HIST_ENTRY** out);
int Proj_NextDataExpHist(PROJ_HISTORY* h, int* pos, PROJ_HIST_ENTRY** out);
int Proj_NextPublishHist(PROJ_HISTORY* h, int* pos, PROJ_HIST_ENTRY** out);

// Append a copy; the list takes the entry's two blocks over.
int Proj_AddImportHist(PROJ_HISTORY* h, PROJ_HIST_ENTRY* e);
int Proj_AddDataExpHist(PROJ_HISTORY* h, PROJ_HIST_ENTRY* e);
int Proj_AddExportHist(PROJ_HISTORY* h, PROJ_HIST_ENTRY* e);
int Proj_DropLastImportHist(PROJ_HISTORY* h);
// Remove the n oldest entries.
int Proj_RemoveImportHist(PROJ_HISTORY* h, int n);
int Proj_RemoveDataExpHist(PROJ_HISTORY* h, int n);
int Proj_RemovePublishHist(PROJ_HISTORY* h, int n);
// name gets the path's file name and extension (at least 261 bytes); *bits gets
// a bit set of (count + 7) / 8 bytes with bit i - 1 set for each import entry i
// whose text holds that name, without regard to case.
bool Proj_FindImportHistByFile(PROJ_HISTORY* h, const char* path, uint8_t** bits, char* name);

// Codecs of the stored records (pointer fields are written as zero).
void Proj_EncodeHistRcd(const PROJ_HISTORY* h, uint8_t out[kProjHistRcdSize]);
void Proj_EncodeHistEntry(const PROJ_HIST_ENTRY* e, uint8_t out[kProjHistEntrySize]);
// The readers of the records into the caller's: the pointers as they were.
// An entry of len bytes below the whole (an older publishing entry) reads the
// fields it holds.
void Proj_DecodeHistRcd(const uint8_t in[kProjHistRcdSize], PROJ_HISTORY* h);
void Proj_DecodeHistEntry(const uint8_t* in, int len, PROJ_HIST_ENTRY* e);
// The records' layouts, as the layout listing keeps them.
std::string Proj_HistLayouts();

// History section: the record, the created-as block, each list's entries
// (record, text block, log block), one checksum over all. 0 or a file result.
int Proj_WriteHistory(PROJ_HISTORY* h, RCD_FILE* file);
int Proj_ReadHistory(PROJ_HISTORY* h, RCD_FILE* file);
// The same over the record-file operations of any open record file.
int Proj_WriteHistoryIo(PROJ_HISTORY* h, TILE_RCDIO& io);
int Proj_ReadHistoryIo(PROJ_HISTORY* h, TILE_RCDIO& io);

// Access object; 72 bytes in the file: 0 utility pointer, 4 flags, 6 two spare
// bytes, 8 sixteen password words (bits 3-10 level 1, 11-18 level 2, 19-26
// level 3 of character i in word i).
#pragma pack(push, 4)
struct PROJ_ACCESS {
    MORVELL_UTIL* util;
    uint16_t flags;
    uint16_t spare;
    uint32_t pwd[16];
};
#pragma pack(pop)

constexpr int kProjAccessRcdSize = 72;

constexpr uint16_t ACC_LOCK_QSTNR = 0x2;
constexpr uint16_t ACC_LOCK_DB = 0x4;
constexpr uint16_t ACC_LOCK_RPT = 0x8;
constexpr uint16_t ACC_LOCKS = 0xE;
constexpr uint16_t ACC_OPEN_1 = 0x10;
constexpr uint16_t ACC_OPEN_2 = 0x20;
constexpr uint16_t ACC_OPEN_3 = 0x40;
constexpr uint16_t ACC_OPEN_ALL = 0x70;

int Proj_NewAccess(MORVELL_UTIL* u, PROJ_ACCESS** out);
void Proj_FreeAccess(PROJ_ACCESS** holder);
int Proj_CopyAccess(const PROJ_ACCESS* a, PROJ_ACCESS** out);

bool Proj_HasPassword(const PROJ_ACCESS* a, int level);
bool Proj_HasAccess(const PROJ_ACCESS* a, int level);
bool Proj_GetLock(const PROJ_ACCESS* a, int kind);
bool Proj_IsChangeLocked(const PROJ_ACCESS* a, int kind);
bool Proj_SetLock(PROJ_ACCESS* a, int kind, int on);
int Proj_SetPassword(PROJ_ACCESS* a, int level, const char* text, int fit);
bool Proj_CheckPassword(PROJ_ACCESS* a, int level, const char* text);
// The rule of the Set Password dialog for a typed password and its
// confirmation (both trimmed): null when acceptable, else the message to show.
const char* Proj_NewPasswordProblem(const char* text, const char* confirm);

void Proj_EncodeAccess(const PROJ_ACCESS* a, uint8_t out[kProjAccessRcdSize]);
// Takes the flags, spare bytes and words of a stored record, then derives the
// session state: every level with a password starts locked, the others open.
void Proj_DecodeAccess(PROJ_ACCESS* a, const uint8_t in[kProjAccessRcdSize]);

// Access section: the 72-byte sized record and its checksum.
int Proj_WriteAccess(PROJ_ACCESS* a, RCD_FILE* file);
int Proj_ReadAccess(PROJ_ACCESS* a, RCD_FILE* file);
int Proj_WriteAccessIo(PROJ_ACCESS* a, TILE_RCDIO& io);
int Proj_ReadAccessIo(PROJ_ACCESS* a, TILE_RCDIO& io);

// The managers of the history and access slots.
extern const PROJ_MGR_OPS Proj_HistoryOps;
extern const PROJ_MGR_OPS Proj_AccessOps;
