// The question store section of the project file (also written into survey
// data files and read back by answer import).
//
// Section, current form (every record and block counts into one running
// 32-bit byte sum that starts at 0 with the section):
//   the store image as a 364-byte sized record;
//   the password-question image as a 96-byte sized record, then one block
//     with its value or value-file name;
//   per question: the 64-byte image, its report-label set, its question-text
//     set, the cleaning-slot block and the export-choices block;
//   per grid slot, in use or not: the 72-byte image; for a slot in use also
//     the name block, the matrix block, the row-label, row report-label sets,
//     the row mark bits, the column-heading and column report-label sets, the
//     column mark bits, the column-values block and the automatic-groups block;
//   per field-name set (20): the name block, the name-list block, the key
//     block;
//   the 4-byte sum (not itself summed).
// An empty store (no questions, no grid slots) is 712 bytes.
//
// Store image (364): 0 utility, 4 question count (i16), 8 question block,
//   12 grid slot count (i16), 16 grid block, 20 screens question, 24 password
//   record, 28 scale list, 32 edit set, 36 twenty 16-byte field-name sets (a
//   flag word, bits 0-9 kept, then three block places), 356 web pages
//   question, 358 pop-up comments question, 360 elapsed-time question.
// Question image (64): 0 utility, 4 kind word, 8 options (u16), 12 flag word
//   (bits 8-18 run time), 16 unique ID (14), 32 text, 36 report label,
//   40 scale, 42 grid, 44 minimum, 45 maximum, 48 cleaning slots, 52 export
//   choices, 56 answer column, 58 answer scale, 60 written answers.
// Grid image (72): 0 utility, 4 name, 8 unique ID (14), 22 flags (u16, bits
//   6-15 run time), 24 rows, 28 row labels, 32 row report labels, 36 row
//   marks, 40 columns, 44 column heads, 48 column report labels, 52 column
//   marks, 56 matrix, 60 extra question, 64 automatic groups, 68 column
//   values.
// Password image (96): 0 utility, 4 flag word (bits 0-10 kept), 8 question,
//   10 cleared, 12 text, 16 ignore bits (17), 34 value column, 36-72 run
//   time, 76 separator, 78 second column, 80 its longest, 84 its table,
//   88 third column, 90 its longest, 92 its table.
// Pointer places are written as zeros; run-time members come back cleared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>

#include "questionnaire/qst_store.h"

class TILE_RCDIO;

constexpr int kQstStoreImageSize = 364;
constexpr int kQstRcdImageSize = 64;
constexpr int kGridRcdImageSize = 72;
constexpr int kPwdQstImageSize = 96;

// ---- Images ----
void Qst_EncodeStore(const QST_STORE& s, uint8_t* out); // 364 bytes
void Qst_EncodeRcd(const QST_RCD& q, uint8_t* out);     // 64 bytes
void Grid_EncodeRcd(const GRID_RCD& g, uint8_t* out);   // 72 bytes
void Qst_EncodePwdQst(const PWD_QST& p, uint8_t* out);  // 96 bytes
// The readers of the images into a record the caller has cleared: run-time
// bits clear, pointers null, the utility holder as it was. A 68-byte grid
// image (an older form) has no column-values place.
void Qst_DecodeRcd(const uint8_t* in, QST_RCD& q);
void Grid_DecodeRcd(const uint8_t* in, size_t len, GRID_RCD& g);
// The images' layouts, as the layout listing keeps them.
std::string Qst_FileLayouts();

// ---- The section ----
// Writes the section at the file's position: 0, or the first failing write
// result; a missing store gives 0xD003.
int Qst_WriteStore(const QST_STORE* s, TILE_RCDIO& io);
// Allocates a store into *out and reads the section into it, converting
// every older revision (io.Revision()); scales becomes the store's scale
// list. 0, 3 for a damaged record, count or checksum, 5 for a short read, or
// the record file's own result; 0xD011/0xD014 on the error stack for a
// malformed or duplicated unique ID. On failure the partly read store stays
// in *out and the caller frees it with Qst_FreeStore. A null out gives
// 0xD002, a null scale list 0xD005.
int Qst_ReadStore(TILE_RCDIO& io, SCALE_LIST* scales, QST_STORE** out);

// Parts of the section, for answer import and the clipboard.
int Qst_WritePwdQst(const PWD_QST* p, TILE_RCDIO& io, uint32_t* checksum);
int Qst_ReadPwdQst(PWD_QST* p, TILE_RCDIO& io, uint32_t* checksum);
int Qst_WriteRcd(const QST_RCD* q, TILE_RCDIO& io, uint32_t* checksum);
int Qst_ReadRcd(QST_RCD* q, TILE_RCDIO& io, uint32_t* checksum);
int Qst_ReadOldRcd(QST_RCD* q, TILE_RCDIO& io, uint32_t* checksum);
int Grid_WriteRcd(const GRID_RCD* g, TILE_RCDIO& io, uint32_t* checksum);
int Grid_ReadRcd(GRID_RCD* g, TILE_RCDIO& io, uint32_t* checksum);

// After a raw read: the store's pointers cleared and each field-name set's
// flag word cut to bits 0-9.
void Qst_ClearStorePtrs(QST_STORE* s);

// A web-survey login's password setting is a PWD_QST, read and written as
// the password record of this section: a new one (initialised; null when
// out of memory), its members and block freed, a copy of its own (null for
// none), and flags added with the value text replaced (kept for null).
PWD_QST* Qst_NewPwdQst();
void Qst_DeletePwdQst(void** holder);
PWD_QST* Qst_CopyPwdQst(const PWD_QST* src);
void Qst_SetPwdQstValue(PWD_QST* p, uint32_t flags, const char* value);

// ---- Field-name sets ----
void FldSet_Clear(FLD_NAME_SET* set);
void FldSet_ClearPtrs(FLD_NAME_SET* set);
int Qst_HasFreeFldNameSet(const QST_STORE* s);

// ---- Services around the section ----
// Bit 6 of every question's flag word from the stored answers: set when one
// of the present answer source's forms answers it, as the store's
// hasAnswers hook tells (no hook: no forms).
void Qst_MarkAnswered(QST_STORE* s);
// After the answers were written in question order: answer column := number,
// answer scale := scale, bits 3 and 6 cleared, written-answer lists freed.
void Qst_ResetAnsMap(QST_STORE* s);
// Bit 4 of the questions the current questionnaire does not show (only when
// the project holds more than one questionnaire).
void Qst_MarkUnplacedQsts(QST_STORE* s);
// A converted early project: the questions on a kindless scale 1 and the
// scale itself are dropped.
void Qst_DropPlaceholderScale(QST_STORE* s);

// The unique IDs of the questions (or grids) read so far, each folded once as
// the store's lookups compare them (the 13 characters, ASCII letters in one
// case).
struct QST_UID_KEY {
    uint64_t lo = 0, hi = 0;
    bool operator==(const QST_UID_KEY& o) const { return lo == o.lo && hi == o.hi; }
};
struct QST_UID_KEY_HASH {
    size_t operator()(const QST_UID_KEY& k) const {
        return size_t((k.lo ^ (k.hi * 0x9E3779B97F4A7C15ULL)) * 0xBF58476D1CE4E5B9ULL >> 17);
    }
};
using QST_UID_SET = std::unordered_set<QST_UID_KEY, QST_UID_KEY_HASH>;
// The check of a store's read: as Qst_CheckUniqueId for the question (grid)
// read after those whose IDs seen holds, with the same results; the ID joins
// seen.
void Qst_CheckUniqueIdRead(QST_UID_SET& seen, const char* uid);
