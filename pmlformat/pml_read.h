// Reader primitives: a file is mapped read-only once and read through a
// tokenizer for tags, with peeking, skipping and the data records walked in
// order or indexed for random access.
#pragma once

#include "pmlformat/pml_defs.h"
#include "pmlformat/pml_write.h"
#include "platform/base/files.h"
#include "platform/base/mapping.h"

// The state of one open file.
struct PML_READER32 {
    PML_FILEHDR hdr{};
    int32_t oldGen = 0; // revision 907 or below
    int32_t posPrivate = 0;
    int32_t posScales = 0;
    int16_t nScales = 0;
    int32_t posFields = 0;
    int16_t nFields = 0;
    int32_t posQstnrs = 0;
    int16_t nQstnrs = 0;
    int16_t page = 0;
    int32_t dataStart = 0;       // just after "</PML>", 0 until the data part started
    int32_t rcdCount = 0;        // well-formed records found
    int32_t badCount = 0;        // malformed records
    int32_t curRcd = 0;          // 1-based current record, 0 before the first
    int32_t* rcdStart = nullptr; // the record index: room + 1 entries each
    int32_t* rcdLen = nullptr;
    int32_t indexRoom = 0;
    int32_t curStart = -1;
    int32_t curLen = 0;
    pbase::File file;
    int32_t size = 0; // readable size
    const uint8_t* view = nullptr;
    pbase::MappedFile map;
    int16_t pendingClose = 0; // closing id of an element being handed out
    int16_t elemCount = 0;
    int32_t pos = 0; // next byte to read
};

BRINDLEX_API int16_t PML_StartReader(PML_READER32** reader, const char* name, int indexSections);
// Unmaps the view and frees the index; with freeState also closes the file,
// frees the state and nulls the pointer.
BRINDLEX_API int16_t PML_EndReader(PML_READER32** reader, int freeState);
BRINDLEX_API int16_t PML_PeekFile(pbase::File* file, PML_FILEHDR* hdr);
BRINDLEX_API int32_t PML_GetFileSize(const PML_READER32* reader);

BRINDLEX_API int16_t PML_GetFilePos(PML_READER32* r, int32_t* pos);
BRINDLEX_API int16_t PML_SetFilePos(PML_READER32* r, int32_t pos, int mode);
BRINDLEX_API int16_t _PML_BuffGetChar(PML_READER32* r, uint8_t* byte);

// Reads the next token of a tag: name (51 bytes) with any leading "<" and "/",
// the value when "=" follows (hasValue tells), and tagEnd when ">" followed.
BRINDLEX_API int16_t PML_ReadNextTag(PML_READER32* r, char* name, char* value, int valueSize,
                                     int* tagEnd, int* hasValue = nullptr);
BRINDLEX_API int16_t PML_NextTagIs(PML_READER32* r);
BRINDLEX_API int16_t PML_SkipToTag(PML_READER32* r, int id, int through);
BRINDLEX_API int16_t _PML_SkipToTagEnd(PML_READER32* r);
BRINDLEX_API int16_t PML_EndTagIn(PML_READER32* r, int closeId);
BRINDLEX_API int16_t PML_CopyToTag(PML_READER32* r, PML_OUTFILE* out, int id, int through);

BRINDLEX_API int16_t PML_FileTagIn(PML_READER32* r, PML_FILEHDR* hdr);
// name and revision: 201 bytes each (either may be null).
BRINDLEX_API int16_t PML_PrivateTagIn(PML_READER32* r, char* name, char* revision);
BRINDLEX_API int16_t PML_ScalesTagIn(PML_READER32* r, int16_t* count);
BRINDLEX_API int16_t PML_FieldsTagIn(PML_READER32* r, int16_t* count);
BRINDLEX_API int16_t PML_QstnrsTagIn(PML_READER32* r, int16_t* count, int* locked);
BRINDLEX_API int16_t PML_PageTagIn(PML_READER32* r, int16_t* page);
BRINDLEX_API int16_t PML_DatabaseTagIn(PML_READER32* r, int32_t* count);

BRINDLEX_API int16_t PML_EnumPrivates(PML_READER32* r, char* name, const char* wanted,
                                      char* revision);
BRINDLEX_API int16_t PML_StartScales(PML_READER32* r, int16_t* count);
BRINDLEX_API int16_t PML_StartFields(PML_READER32* r, int16_t* count);
BRINDLEX_API int16_t PML_StartQstnrs(PML_READER32* r, int16_t* count, int* locked);
BRINDLEX_API int16_t PML_SkipPastScales(PML_READER32* r);
BRINDLEX_API int16_t PML_SkipPastFields(PML_READER32* r);
BRINDLEX_API int16_t PML_SkipPastQstnrs(PML_READER32* r);

BRINDLEX_API int16_t _PML_StartData(PML_READER32* r);
BRINDLEX_API int16_t PML_StartDataEnum(PML_READER32* r, int* none);
// Indexes every record; progress, when given, is called once per record.
BRINDLEX_API int16_t PML_StartDataRandom(PML_READER32* r, int32_t* count,
                                         PmlProgressFn progress = nullptr, void* context = nullptr,
                                         int commandId = 0);
BRINDLEX_API int16_t _PML_RecordBounds(PML_READER32* r, int32_t* start, int32_t* length);
BRINDLEX_API int16_t PML_EnumRecords(PML_READER32* r, int32_t* cursor, int32_t* length, char* buf,
                                     int bufSize);
BRINDLEX_API int16_t PML_GotoRecord(PML_READER32* r, int32_t number, int32_t* length,
                                    const char** text, char* buf, int bufSize);
BRINDLEX_API int16_t _PML_SetRecord(PML_READER32* r, int32_t start, int32_t length,
                                    const char** text, char* buf, int bufSize);
BRINDLEX_API int16_t PML_GetAnswer(PML_READER32* r, PML_FIELDCODE* fc, char* buf, int bufSize);
BRINDLEX_API int16_t PML_EnumAnswers(PML_READER32* r, PML_FIELDCODE* fc, char* buf, int bufSize);
BRINDLEX_API int16_t PML_EnumAnsMultiCB(PML_READER32* r, PML_FIELDCODE* fc);
BRINDLEX_API int16_t PML_CompRcdData(PML_READER32* r, int32_t number, const char* record);

BRINDLEX_API int16_t _PML_ReadPtcFromPml(PML_READER32* r, const char* text, char* buf, int bufSize,
                                         int keepStyles, int dropLineBreaks);
BRINDLEX_API int16_t _PML_ReadPtcGetChar(PML_READER32* r, const char** cursor, uint8_t* byte);

// Reads a closing tag given by its bare name ("SL"); extra content gives -3.
BRINDLEX_API int16_t PmlEndTagByName(PML_READER32* r, const char* bare);

// Revision number of a revision text: the decimal value times 1000, rounded,
// plus the code of its first letter less 64; 0 when there is no number.
BRINDLEX_API int32_t PmlRevisionNumber(const char* text);
// Parses a whole decimal number (optional sign); false for anything else.
bool PmlParseInt(const char* text, long* out);
