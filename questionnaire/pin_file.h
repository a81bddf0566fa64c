// PIN and password value lists: the sorted fixed-width list a PWD_QST holds,
// the PIN file it is stored in (pincodec/pin_codec.h has the layout), and
// the makers that fill a list from random PINs, from a word list or a
// delimited file, or from the answers of the project's database.
//
// Errors report under the question store's module: 0x0382 find, 0x0386
// make, 0x0387 write, 0x0388 index answers, 0x0389 read, 0x03A4 grow. Every
// operation does nothing while an error is pending. The progress object
// (MORVELL_UTIL::Progress) shows the stage of a run while it is started.
#pragma once

#include <cstdint>

#include "questionnaire/qst_pwd.h"

struct SCANFILE;
struct SCALE_RCD;
struct FORM_SEL;
namespace pbase {
class File;
}

// The stage and total of the running progress object, and its place (both
// do nothing while it is not started).
void Pin_ProgressStage(const char* stage, int32_t total);
void Pin_ProgressAt(int32_t value);

// Each out text of Pin_NextSourceValue holds this many bytes and a zero.
constexpr int PIN_SOURCE_FIELD_MAX = 10000;

// The next value of the list's source. A plain word list (value column 0)
// is read from the mapped view r->view of size bytes from *pos, which ends
// just past the value's separator; a delimited file (value column above 0)
// advances *record and reads that record's value, second and third columns
// through sf. 0 a value was read, -1 the source is exhausted or missing, or
// a positive scan result. Every out may be null.
int Pin_NextSourceValue(PWD_QST* r, SCANFILE* sf, int32_t* record, int32_t* pos, int32_t size,
                        char* value, int* valueLen, char* second, int* secondLen, char* third,
                        int* thirdLen);
// Reads the PIN file named by r->text (or the file the caller left open in
// r->file) into the list, replacing its entries: 0, 3 not a valid PIN file,
// or 1 when the file does not open. With keep 0 and no open file the list is
// emptied first. A list that is not active and from a file is left alone.
// A file that is not in ascending order is sorted and its repeats dropped.
int Pin_ReadPinFile(PWD_QST* r, int keep);
// 1-based place of the equal entry, or 0; *insertPos (may be null) gets the
// place of the first entry greater than the value.
int32_t Pin_FindValue(const PWD_QST* r, const char* value, int32_t* insertPos);
// 1 or 2 for a valid PIN file of that revision, else 0.
int Pin_GetFileRevision(const char* path);
int Pin_TestFileHeader(pbase::File* f);
// Makes room for n more entries. The former layout is that of the entries
// already held (all 0 for an empty list); the list's minimum length and
// widths already cover the new entries.
void Pin_GrowValueList(PWD_QST* r, int32_t n, int formerMin, int formerWidth, int formerSecond,
                       int formerThird, int minThirdWidth, int withStatus);
// Adds n distinct random PINs shaped by the written scale (the four- and
// five-character PIN filters, or a digit pattern).
void Pin_MakePins(PWD_QST* r, int append, int32_t n, const SCALE_RCD* scale, int minThirdWidth);
// Builds the list from the answers of the forms that pass form select
// `select` (0 all forms): 0, -1 no usable value or the user declined the
// duplicates question, -2 a text over 200 characters, or a positive
// answer-reading or form-select code.
int Pin_IndexAnswers(PWD_QST* r, int append, int select, int pinQst, int doneQst, int pagesFlag,
                     int secondQst, int thirdQst, int minThirdWidth);
// Writes the list to the open file: 0, or 7 when a write fails.
int Pin_WritePinFile(const PWD_QST* r, pbase::File* out);
// Advances *counter to the next form that is neither voided nor deleted and
// passes the select (null: every form): 0, -1 none left, or a positive code.
int Pin_NextSelForm(const PWD_QST* r, int* counter, int forms, FORM_SEL* select);
