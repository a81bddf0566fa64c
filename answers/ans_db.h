// The answer database: every form of the project, kept in the project file
// column by column (one column per question part, one cell per form) and
// answered straight from a read-only view of the whole file. Opening reads
// the layout and sums the columns for the checksum without keeping them;
// each cell read copies at most 31 bytes out of the view, and texts and
// index lists are handed out as pointers into it.
//
// Section in the project file (revisions 2901 and later); the running
// checksum takes every byte of items 1 to 4, record lengths included:
//   1  sized record of 20 bytes: 0 reserved (4), 4 field count F (i16),
//      8 form count N (i32), 12 slot count Q (i16), 16 reserved (4)
//   2  sized record of 2(Q+1) bytes: the slot index, entry k the field of
//      slot k's part 0 (-1 none); slot 0 is the form header (4 parts)
//   3  F+1 field descriptors of 16 bytes (ANS_FLD), the last closing the
//      table with the file offset just past the last column
//   4  the columns, each at its descriptor's column offset
//   5  the 4-byte checksum
// Revisions up to 2900: a 16-byte header record (F at 2, N at 4, Q at 8)
// and 8-byte descriptors (column offset, then the flag word and the scale
// number; up to 2002 a packed word, a kind byte and a spare byte).
//
// Column of a field, by storage type (N forms, w the cell width):
//   0 cells      N cells of w bytes, form n at offset + w(n-1)
//   1 long text  N i32 file offsets (0 none), then zero-ended texts
//   2 one index  N u16 1-based pool indexes (0 none), then the pool
//   3 index list N i32 file offsets of the forms' lists (0 none), then the
//                pool, then the lists of u16 indexes ended by a u16 0
// A pool is a sorted PACKEDSTR's used bytes, at offset + wN; with a data
// revision up to 2900 it is a list of 20-byte strings (u16 count, u16
// offsets from the list's start) 2 bytes further, and a one-index cell's
// first byte names its string.
//
// Every offset, index and length taken from the file is checked against the
// view before use: a cell, text, list or pool that does not lie whole inside
// it reads as damaged (3), and nothing outside the view is touched.
#pragma once

#include <cstdint>
#include <string>

#include "project/rcd_file.h"
#include "util/vellcore.h"

struct SCALE_LIST;
struct SCALE_RCD;
struct PROJ_MGR_OPS;
namespace pbase {
class MappedFile;
}

constexpr int kAnsFldSize = 16;
constexpr int kAnsFldOldSize = 8;
constexpr int kAnsDbRcdSize = 20;
constexpr int kAnsDbOldRcdSize = 16;
constexpr int kAnsSettingsSize = 392;
constexpr int kAnsValueSize = 32;
// Offset in the data settings of the revision the answers were written
// under (the data revision).
constexpr int kAnsSettingsRevAt = 296;

enum : int {
    ANS_STORE_CELLS = 0,
    ANS_STORE_LONG_TEXT = 1,
    ANS_STORE_POOL_INDEX = 2,
    ANS_STORE_POOL_LIST = 3,
};

#pragma pack(push, 4)
// A field descriptor. Flag word: bits 0-4 cell width, 5-6 storage type, 7-8
// part, 9-13 scale kind (header fields 5 flag word, 4 text, 7 date and
// time). The pool is a place in the view (pooled types only); in the file
// its 4 bytes are 0.
struct ANS_FLD {
    uint32_t reserved;
    int32_t colOffset;
    const uint8_t* pool;
    int16_t scale; // entry of the database's own scale list, 0 for header fields
    uint16_t flags;
};

#pragma pack(pop)

// Made with new (not a sized heap block): the record file inside it holds a
// native pointer whose address the file operations take.
struct ANS_DB {
    P_MORVELL_UTIL mu;
    uint32_t reserved;
    int16_t fieldCount;
    int32_t formCount;
    int16_t slotCount;
    int16_t* slotIndex;                 // Q + 1 entries
    SCALE_LIST* scales;                 // the scales the answers were written under (own copy)
    ANS_FLD* fields;                    // F + 1 descriptors
    alignas(8) RCD_FILE file;           // the project file, once taken over from the reader
    uint8_t settings[kAnsSettingsSize]; // set by Ans_SetDbSettings
    int32_t dataRevision;               // decoded from the settings when they are set
    int32_t viewFirst;
    int32_t viewLast;
    const uint8_t* view; // null when not mapped
    pbase::MappedFile* mapping;
    // The forms whose status is normal, made from the view's flag words by
    // Ans_LiveFormBits and dropped with the view: 0 not made, 1 every form,
    // 2 the forms in liveBits.
    int32_t liveState;
    int32_t liveForms;       // the form count they were made for
    const uint8_t* liveHead; // and the flag words they were made from
    uint64_t* liveBits;
};

inline int Ans_FldWidth(const ANS_FLD* f) {
    return f->flags & 0x1F;
}
inline int Ans_FldStorage(const ANS_FLD* f) {
    return (f->flags >> 5) & 3;
}
inline int Ans_FldPart(const ANS_FLD* f) {
    return (f->flags >> 7) & 3;
}
inline int Ans_FldKind(const ANS_FLD* f) {
    return (f->flags >> 9) & 0x1F;
}
int Ans_DataRevision(const ANS_DB* db);
// Takes the 392 bytes of the project header the answers were written under
// as the database's settings, and their data revision.
void Ans_SetDbSettings(ANS_DB* db, const uint8_t* settings);

// The descriptor's bytes: 16 from revision 2901, else the 8 bytes of the old
// layouts (revision up to 2002, or 2003 to 2900). The pool comes back null.
void Ans_DecodeFld(const uint8_t* in, int revision, ANS_FLD* out);
// The 16 bytes of today's layout, the pool as 0.
void Ans_EncodeFld(const ANS_FLD& f, uint8_t out[kAnsFldSize]);
// The database record (today's 20-byte layout): the counts of the section.
struct ANS_DB_RCD {
    uint32_t reserved; // read, never written
    int16_t fieldCount;
    int32_t formCount;
    int16_t slotCount;
};
void Ans_EncodeDbRcd(const ANS_DB_RCD& d, uint8_t out[kAnsDbRcdSize]);
// The slot index record behind it: slotCount + 1 words, for each question
// slot the first field of its answers (or -1), the last one past the end.
struct ANS_SLOT_INDEX {
    int16_t* first;
    int count;
};
void Ans_EncodeSlotIndex(const ANS_SLOT_INDEX& x, uint8_t* out);
void Ans_DecodeSlotIndex(const uint8_t* in, ANS_SLOT_INDEX& x);
// The descriptors' layouts, as the layout listing keeps them.
std::string Ans_DbLayouts();

// ---- making, reading, mapping, freeing ----
// An empty database without a file (File New); 0 or an error code.
int Ans_InitDb(ANS_DB** holder);
// Reads the section at the file's position into a new database (*out must
// be null): settings are the 392 bytes of the project header, whose data
// revision decides how cells read. 0, 3 for a damaged section, or a record
// file code; a failed read leaves the partly built database in *out for the
// caller to free.
int Ans_ReadDb(RCD_FILE* file, const uint8_t* settings, SCALE_LIST* scales, ANS_DB** out);
int Ans_ReadDbLayout(ANS_DB* db, RCD_FILE* file);
int Ans_ReadFld(ANS_FLD* f, RCD_FILE* file, uint32_t* checksum);
// Gives the database a copy of its scale list, so that later scale edits in
// the project leave its scales as they were at the save.
int Ans_OwnScaleList(ANS_DB* db);
// Takes the open file over from the reader (file is cleared) and maps it
// read-only; checks and places the fields' pools. A failed mapping reports
// 0xD011 and leaves the view null; a file of 2 GiB or more is not mapped.
int Ans_MapDbFile(ANS_DB* db, RCD_FILE* file);
// The descriptor of slot q's part p, or null.
const ANS_FLD* Ans_GetFld(const ANS_DB* db, int q, int p);
// The scale n of the database's own list, or null.
const SCALE_RCD* Ans_GetDbScale(const ANS_DB* db, int n);
// One cell of form n (1 to N): 0 answer, -1 none, 3 damaged, or an error
// code. With lookup a pooled value comes back as text.
int Ans_ReadColValue(ANS_DB* db, int q, int p, int n, void* value, int lookup);
// The same, telling whether the value came as a text pointer (1) or as data,
// a pool index or an index list (0).
int Ans_ReadCell(ANS_DB* db, int q, int p, int n, void* value, int lookup, int* holdsText);
// The cells of slot q's part p straight in the view: form n's cell is at
// the result + width x (n - 1). Null when the field is not a cells field
// lying whole inside the view; its cells then read through Ans_ReadCell.
const uint8_t* Ans_CellColumn(const ANS_DB* db, int q, int p, int* width);
// The same for a field of any storage type: its N cells of fixed width (a
// text offset, a pool index or a list offset each for the pooled and long
// types), when they lie whole inside the view.
const uint8_t* Ans_FieldColumn(const ANS_DB* db, int q, int p, int* width);
// The forms neither voided nor deleted, from the view's flag words: bit
// (n - 1) of the words for form n, or null with *all set when every form is
// normal. Null with *all clear when the flag words are not in the view.
// Made once per view and form count (counting passes read one bit a form
// instead of its flag word).
const uint64_t* Ans_LiveFormBits(ANS_DB* db, bool* all);
// Whether the value of slot q's part p is a text field's (a written part 0
// or an Other text): only those hold pointers into the view.
bool Ans_IsTextField(const ANS_DB* db, int q, int p);
// The pool of a descriptor: its string count, and string k (1-based) or null.
int Ans_PoolCount(const ANS_DB* db, const ANS_FLD* f);
const char* Ans_PoolString(const ANS_DB* db, const ANS_FLD* f, int k);
void Ans_CloseDbFile(ANS_DB* db);
void Ans_FreeDb(ANS_DB** holder);

// ---- the project file's name ----
// Each answers from a buffer of its own (260 characters and a zero) that
// the next call of the same service overwrites; null without an open file.
const char* Ans_GetDataFilePath(const ANS_DB* db);
const char* Ans_GetDataFileDir(const ANS_DB* db); // with its trailing '/'
// The folder for files kept beside the project: the file's folder, or while
// a substitute name is kept the data folder (the program folder when none).
const char* Ans_GetDataFileFolder(const ANS_DB* db);
const char* Ans_GetDataFileNameExt(const ANS_DB* db);
const char* Ans_GetDataFileBase(const ANS_DB* db);
// 1 when the file is open under a name that does not name it.
int Ans_HasKeptFileName(const ANS_DB* db);

// The project's database (its answer-database slot), or null.
ANS_DB* Ans_ProjectDb();
// Whether the database holds its project file open (false for null).
bool Ans_DbFileOpen(const ANS_DB* db);
// The handle of the project's database when it holds the file at path open
// (the same file, whatever name it was given); else null.
MV_HFILE Ans_HeldProjectFile(const char* path);

// Converts an answer kept under the database's scale of slot s (part 0's
// descriptor) into question q's current scale; 0, -1 none in the new scale,
// below -1 unusable. srcOther refers to the saved Other text.
int Scale_ConvDbFieldAns(void* out, int otherPart, int s, int q, const void* value,
                         const char* const* srcOther);

// The answer database as the project's manager: empty at File New, never
// copied into undo levels, told of question changes.
extern const PROJ_MGR_OPS Ans_DbMgrOps;
