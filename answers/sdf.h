// Survey data files (.sde): opening, indexing the form records, reading
// single answers, the current form in memory, appending forms and closing.
// The fixed sections and the header are written by Proj_WriteSurveyDataFile
// (project/sdfile.h), the field layout by the answer database writer.
//
// A form record (offsets from its first byte):
//   0  i16 20, the sized record of the head:
//   2  u32 0x12345678   6 i32 record length L   10 i32 form number (-1 the
//      preload form, -2 the end)   14 the 6 bytes of the answer-entry
//      settings   20 2 bytes 0
//   22 the fixed part: every field of the layout in field-table order, a
//      text field (storage bits set) as the i32 file position of its text
//      inside the record (0 none), any other its cell; a field whose column
//      offset is 0 takes no room
//   then the texts with their zeros, in field order
//   L-4 u32 the sum of bytes 0 to L-5
// A voided or deleted form holds the 36 header bytes alone (L = 62). Of two
// records of one form number the later counts.
//
// Open type 1 hands the file's question store (which holds its scale list)
// and document list to the caller, who frees them.
// Open types: 1 read a file with its own layout (import), 2 the session file
// of answer entry (the project's layout, form buffers, appending), 5 the
// export work file (the project's layout, one form buffer). Results: 0, 15
// no such file, 3 damaged, 12 revision, 104 build record, 111 / 112 / 113 a
// damaged scale list, question store or document list, or a file result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "project/projfile.h"
#include "util/vellcore.h"

struct ANS_DB;
struct DOC_LIST;
struct PROJ_FILE_HDR;
struct QST_STORE;
struct SCALE_RCD;
class TILE_RCDIO;
namespace pbase {
class MappedFile;
}

constexpr int kSdfRevision = 5001;
constexpr int kSdfIndexCapacity = 500;
constexpr int kSdfRecordHead = 22;
constexpr int kSdfVoidedLength = 62;
constexpr int kSdfHeaderBytes = 36;

// The head of a form record (kSdfRecordHead bytes): its size word (20), the
// mark, the record's length (head, fixed part, texts and sum), the form number
// (-1 the preload form, -2 the end of the forms) and the six setting bytes of
// the file's preferences.
struct SDF_RCD_HEAD {
    int16_t size;
    uint32_t mark;
    int32_t length;
    int32_t form;
    PROJ_PREFS prefs;
};
constexpr uint32_t kSdfRcdMark = 0x12345678;
void Sdf_EncodeRcdHead(const SDF_RCD_HEAD& h, uint8_t out[kSdfRecordHead]);
// The fields of the head that stand wholly in the n bytes at in (the others
// zero).
SDF_RCD_HEAD Sdf_DecodeRcdHead(const uint8_t* in, size_t n);
// The head's layout, as the layout listing keeps it.
std::string Sdf_Layouts();

struct SDF_INDEX_ENTRY {
    int32_t form;
    int32_t pos;
};

// One form in memory: the fixed part (text fields hold 0 there) and the
// texts of the text fields, by field.
struct SDF_FORM {
    std::vector<uint8_t> fixed;
    std::vector<std::string> texts;
};

struct SURVEY_DATA_FILE {
    P_MORVELL_UTIL mu;
    char originator[13];
    ANS_DB* layout;
    bool ownLayout;
    std::string name;
    MV_HFILE h;
    pbase::MappedFile* scan; // open type 1 and after Ans_SdfBeginMerge
    int openType;
    uint8_t header[432];
    int32_t firstForm;   // header field 24
    int32_t headerForms; // header field 28
    int32_t revision;
    int32_t fixedSize; // F
    std::vector<int32_t> fldOffset;
    std::vector<int32_t> fldWidth;
    std::vector<uint8_t> fldText; // 1 for a text field
    std::vector<int16_t> fldSlot, fldPart;
    int32_t highest;
    int32_t formCount;
    int32_t exportCounter;
    std::vector<SDF_INDEX_ENTRY> index;
    int32_t entries; // -1 until scanned
    int below, above;
    int windowMode;
    int32_t lastForm;
    int lastEntry;
    int knownForm; // a record of a form the project holds
    bool cut;      // the last scan met the file's end inside a form record
    int64_t preloadPos;
    uint8_t head[20];
    bool buffers;
    SDF_FORM stored, edit, last;
    std::vector<uint8_t> preload; // fixed part and texts, offsets from its start
    bool hasPreload;
    // Answer entry goes on without the password test (its value file is
    // missing and the user chose to go ahead).
    bool noPwdTest = false;
};

// ---- the file ----
int Ans_SdfOpen(void* window, const char* name, int openType, SURVEY_DATA_FILE** out, int* damaged,
                QST_STORE** qstOut, DOC_LIST** docsOut);
// Reads only the header: 0, -4 revision below 2918 or above 5001, 12 header
// record not 432 bytes, 3 checksum, or the open or read result.
int Ans_SdfReadHeader(const char* name, MV_FILETIME* lastWrite, MV_FILETIME* creation,
                      uint8_t* settings392, uint8_t* header432);
// Closes and frees; with erase a file that holds no form record goes too.
int Ans_SdfClose(SURVEY_DATA_FILE** holder, int erase);
// Slot q's part p of form n: 0; -1 no such field or empty; or an error code.
// Texts come as a pointer to a zero-ended text.
int Ans_SdfReadField(SURVEY_DATA_FILE* f, int q, int p, int n, void* value);
// 0 when form n is read from this file, -1 when the project's database holds
// it.
int Ans_SdfIsFormInFile(SURVEY_DATA_FILE* f, int n);
const SCALE_RCD* Ans_SdfGetSlotScale(SURVEY_DATA_FILE* f, int q);
// Switches a session file to reading its records through a memory map.
int Ans_SdfBeginMerge(SURVEY_DATA_FILE* f);
// The position of form n's record (n = -1 the preload record, 0 when none),
// or -1 when none.
int64_t Ans_SdfFindForm(SURVEY_DATA_FILE* f, int n);
int Ans_SdfScanIndex(SURVEY_DATA_FILE* f, int target, int* damaged, int load);
int Ans_SdfIndexAdd(SURVEY_DATA_FILE* f, int form, int64_t pos, int mode, int target);

// The session's data file (answer-source mode 2), its open type (0 none).
SURVEY_DATA_FILE* Ans_SdfSession();
int Ans_SdfOpenType();
// Whether the session file changes forms the project's database holds.
bool Ans_SdfChangesDbForms();

// ---- the current form ----
// Form n (-1 the preload form; above the form count a new form of the
// questionnaire that is document qstnr, with the unique ID uid, empty for a
// new one).
int Ans_SdfLoadForm(SURVEY_DATA_FILE* f, int n, int qstnr, const char* uid);
int Ans_SdfWriteForm(SURVEY_DATA_FILE* f);
int Ans_SdfSetAnsText(SURVEY_DATA_FILE* f, int q, int p, int option, const char* text, int check,
                      int noLimits, int noFilter);
// The result Ans_SdfSetAnsText with the checks would give the text, without
// setting it (no form needs to be loaded).
int Ans_SdfCheckAnsText(SURVEY_DATA_FILE* f, int q, int p, int option, const char* text);
int Ans_SdfIsFormChanged(SURVEY_DATA_FILE* f);
int Ans_SdfClearEditForm(SURVEY_DATA_FILE* f);
int Ans_SdfClearFormBuf(SURVEY_DATA_FILE* f, SDF_FORM* form, int freeTexts);
int Ans_SdfLoadPreloadAndLast(SURVEY_DATA_FILE* f);
int Ans_SdfCopyFromLast(SURVEY_DATA_FILE* f, int q, int p);
int Ans_SdfSetFormStatus(SURVEY_DATA_FILE* f, int status);
void Ans_SdfSetOriginator(SURVEY_DATA_FILE* f, const char* text);
void Ans_SdfFreeFormTexts(SURVEY_DATA_FILE* f);
// The next token of *cursor (separators " ,;.+-*/"), at most n characters,
// into buf; 1 when it fitted, 0 when longer or an argument is null.
int Ans_NextListToken(char* buf, const char** cursor, int n);

// What the writer of survey data files takes from the project's answer
// database: the project header it keeps (false while it holds no file), its
// form count (0 without a database) and its answers in the file's form,
// written through io (a project file's).
bool Ans_SdfKeptHeader(PROJ_FILE_HDR* out);
int Ans_SdfFormCount();
int Ans_SdfWriteAnswers(TILE_RCDIO& io);
// The project header kept in the survey data file at path; 0 when read.
int Ans_SdfReadKeptHeader(const char* path, PROJ_FILE_HDR* kept);
// A left-over session file at path becomes the session's file, read through
// its map while the save merges it; 0 or an error code.
int Ans_SdfOpenSessionMerge(const char* path);
