// Writer primitives: a write always goes to a new temporary file beside the
// target, which replaces the target atomically once the file is complete.
#pragma once

#include "pmlformat/pml_defs.h"

namespace pbase {
class SyncBatch;
}

// An output file of the library, buffered. Made by PmlStartWrite (or
// PmlOpenOutFile), written through PML_WriteBuff.
struct PML_OUTFILE;

// The state of one write.
struct PML_WRITER32 {
    PML_OUTFILE* file;
    char tempName[261];
    char targetName[261];
    int32_t noBackup; // the old target is replaced without a .bak
    int32_t oldGen;   // the file is written in the old generation
    // A writer of many files the replacement joins: the file is placed where
    // the batch places its target's files, renamed through it and made
    // durable by its syncs (null: flushed and renamed on its own).
    pbase::SyncBatch* batch;
};

BRINDLEX_API PML_OUTFILE* PmlOpenOutFile(const char* path, int exclusive);
// Flushes (unless told the caller's batch syncs it) and closes; 0 or -6.
BRINDLEX_API int16_t PmlCloseOutFile(PML_OUTFILE** pf, bool flush = true);
// Last-write time of the file behind a handle as a Windows file time.
BRINDLEX_API uint64_t PmlOutFileTime(PML_OUTFILE* f);

BRINDLEX_API int PmlFileExists(const char* name);
// Begins a write: creates the temporary file "PML%05d.tmp" in the target's
// folder and writes the header tag. CREATEDON and LASTON are set from the time
// of the write (the clock when one is given, else the new file's time).
// With a batch, the temporary file is made where the batch places the
// target's files and replaces the target through it.
BRINDLEX_API int16_t PmlStartWrite(PML_WRITER32** writer, const char* target, PML_FILEHDR* hdr,
                                   int noBackup, int oldGen, PmlClock clock = nullptr,
                                   pbase::SyncBatch* batch = nullptr);
BRINDLEX_API int16_t PmlFinishWriteAppend(PML_WRITER32** writer);
BRINDLEX_API int16_t PmlAbortWriteAppend(PML_WRITER32** writer);
BRINDLEX_API int16_t PML_CvtRev(char* revText, int32_t* revNumber);

BRINDLEX_API int16_t PML_WriteBuff(PML_OUTFILE* f, const void* bytes, int32_t count);
BRINDLEX_API int16_t PML_WriteStr(PML_OUTFILE* f, const char* text);

BRINDLEX_API int16_t PML_FileTagStart(PML_WRITER32* w, const PML_FILEHDR* hdr);
BRINDLEX_API int16_t PML_PrivateTagStart(PML_WRITER32* w, const char* name);
BRINDLEX_API int16_t PML_ScalesTagStart(PML_WRITER32* w, int count);
BRINDLEX_API int16_t PML_FieldsTagStart(PML_WRITER32* w, int count);
BRINDLEX_API int16_t PML_QstnrsTagStart(PML_WRITER32* w, int count, int locked);
BRINDLEX_API int16_t PML_PageTagStart(PML_WRITER32* w, int page);
BRINDLEX_API int16_t PML_TileTextTagStart(PML_WRITER32* w, int tile, int beside, int width);
BRINDLEX_API int16_t PML_TileFieldTagStart(PML_WRITER32* w, int tile, int beside, int width,
                                           int field);
BRINDLEX_API int16_t PML_TileGridTagStart(PML_WRITER32* w, int tile, int beside, int width,
                                          int rows, int cols, int arrangement, const char* name,
                                          const char* uid);
// Entry codes: 1 to 251 a box, -1 OTHERBLANK, -2 OTHERBOX, -3 EXPLICITNA,
// -4 NOANS.
BRINDLEX_API int16_t PML_EntryTagOut(PML_WRITER32* w, int indent, int entry, int left, int top,
                                     int right, int bottom);
BRINDLEX_API int16_t PML_EndTagOut(PML_WRITER32* w, int closeId);

BRINDLEX_API int16_t PML_AnsiAnsOut(PML_WRITER32* w, const PML_FIELDCODE* fc, const char* text);
BRINDLEX_API int16_t PML_IntAnsOut(PML_WRITER32* w, const PML_FIELDCODE* fc, int value);
BRINDLEX_API int16_t PML_MultiCbAnsOut(PML_WRITER32* w, const PML_FIELDCODE* fc);

// Formatted text in its quoted form: attribute form drops line breaks, body
// form keeps them as "%0D%0A" and CR LF.
BRINDLEX_API int16_t _PML_WritePtcToPml(PML_OUTFILE* f, const char* text, int attrForm);
// Raw quoted text as it is held, between double quotes; a double quote has
// no escape there and is written as an apostrophe.
BRINDLEX_API int16_t PmlWriteRawQuoted(PML_OUTFILE* f, const char* text);
// The date text "%s %d, %d %02d:%02d" of a file time in local time.
BRINDLEX_API void PmlFormatDate(uint64_t fileTime, char* out21);
// Name and closing-tag indent of a tag id; null for an unknown id.
BRINDLEX_API const char* PmlTagName(int id);
