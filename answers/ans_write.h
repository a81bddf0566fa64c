// The answer database writer: the answer section of the project file (layout
// in ans_db.h), written at every save from whatever the active answer source
// holds, in the question order and under the scales of the question store.
// Told to write no forms it lays out the fields at the start of a survey data
// file; the preload form record follows it there.
//
// Field shapes (slot k, part p): the header's four parts are cells of 4, 13,
// 5 and 14 bytes (kinds 5, 4, 7, 4); a question's part 0 a cell of its
// scale's answer size under the scale's kind, except written answers (kind
// 1): sub-kinds 0x80 and 0x100 pooled, any other long text; part 1 of a
// checkbox scale with an Other box (kind 6) pooled. A pooled field is a pool
// of distinct answers with one index per form (type 2, width 2), or with an
// index list per form for several answers (type 3, width 4: the Other text of
// a multi-answer scale and sub-kind 0x100), the pool gathered by the tally
// (Tally_MakeAnsPool); when the distinct answers pass a pool's limits, and
// always when no forms are written, it is long text (type 1, width 4).
//
// Forms: every form of the source except those marked deleted, in order;
// a voided form keeps the empty value in every question cell and no texts.
// Unchanged columns of the database's forms are copied from its mapped view
// in one block; a column read back from the database under a changed layout
// or scale converts each distinct old cell once; the rest is written form by
// form. Offsets go into the tables 16,384 at a time and descriptors 20 at a
// time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "project/rcd_file.h"

struct ANS_DB;
struct ANS_FLD;
struct PROJ_PREFS;

// Texts longer than this are cut when looked up in a pool.
constexpr int kAnsPoolTextMax = 200;

// The one form in which pooled answers are both collected and looked up:
// trimmed of blanks and tabs, at most the pool's text limit long.
std::string Ans_PoolKey(const char* text, size_t len);

// Writes the section at the file's position: 0, or an error code (7 short
// write, 1 write error, 0xD005 / 0xD011 a field or answer that cannot be
// written, 0xD006 a section that would end past the 2 GiB the offsets
// reach). db is the project's database (the source of block copies; may be
// null without forms). The old file is never touched.
int Ans_WriteDb(ANS_DB* db, RCD_FILE* file, int withoutForms);
// With keep set, the next Ans_WriteDb that writes its section whole keeps
// the database of what it wrote for Ans_TakeWrittenDb: its layout as the file
// holds it (header record, slot index and field descriptors, decoded from
// the bytes written), without settings, scales or mapping, which the taker
// gives it as a reader would. Cleared, anything kept is freed.
void Ans_KeepWrittenDb(int keep);
// What the write kept (null when it kept nothing), the caller's to free
// (Ans_FreeDb); keeping is off again.
ANS_DB* Ans_TakeWrittenDb();

// The preload form record at the file's position (at): the answer-entry
// preload form, its text offsets made absolute, or an empty form of the
// project's layout. 0 or a write result.
int Ans_WritePreloadForm(MV_HFILE h, int64_t at);
// The preload record's form bytes (with absolute text offsets for a record at
// file position at) and the 6 bytes of the answer-entry settings; the bytes
// stay valid until the next call.
void Ans_PreloadFormBytes(int64_t at, const uint8_t** form, int32_t* size, PROJ_PREFS* settings);

// The progress units a save of the section bumps: one for the header, and
// for each field one and one per 400 forms.
int32_t Ans_WriteProgressUnits();

// ---- pieces, for the writer and its tests ----
// The layout of the forms to write (*out must be null).
int Ans_NewDbLayout(ANS_DB** out, int withoutForms);
// The descriptor of slot k's part p at column offset colOffset; *multi says
// whether a pooled field holds lists.
int Ans_MakeFld(ANS_FLD* out, int k, int p, int32_t colOffset, const ANS_DB* layout, int* multi);
// The next form to write after *n: 0, with *n past the last form when none
// is left. Deleted forms are passed over.
int Ans_NextWriteForm(int* n, int* written, int qstnrFilter, int* passedOver);
// The width of slot q's part p in a form record of the database (4 for text
// and pooled fields, 0 without a descriptor).
int Ans_FormFieldWidth(const ANS_DB* db, int q, int p);
