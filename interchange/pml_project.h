// A tagged survey file (.pml or .pm3) opened as a project, or as the source
// of an answer import: its scales, fields, questionnaires and tiles become
// the project's scales, questions, questionnaire documents and tiles. The
// answers stay in the file and are read through the answer access layer
// (answer source mode 6).
//
// Process-wide state (GUI thread only), kept until the next tagged file is
// opened or PmlProj_FreeMaps: the field-to-question map (entry k - 1 the
// question of tagged field k, up to the highest field number), the
// question-to-field map (entry q the tagged field of question q, question 0
// included) and the import-source defaults (the file's name without folder,
// at most 12 characters, and its last-write time).
//
// Results are file-error numbers of the project store (Pml_FileResult),
// -1 when the user cancels. Errors go on the error-status stack with the
// sources 0x660E (opening), 0x660F (building) and 0x6611 (scales).
#pragma once

#include <cstdint>

class CPmlFile;
struct DATETIME_FMT;
struct DOC_LIST;
struct QST_STORE;
struct SCALE_LIST;
struct SCALE_RCD;

constexpr int kPmlScaleMapSize = 1000; // entries 1..999

// Opens the file read only with its data records and keeps the import-source
// defaults; the file object is closed again on failure. 0 or a file-error
// number.
int PmlProj_OpenSource(const char* name, CPmlFile* file);

// Builds from an open file: mode 1 new structures handed to the caller (both
// out pointers required), any other mode a new project in place (both must
// be null). Wrong pointers report 0xD005. On failure nothing built is left:
// a new project is closed, the structures of mode 1 are freed, the file
// object is closed. 0, -1 cancelled, or a file-error number.
int PmlProj_Build(void* parent, CPmlFile* file, int mode, QST_STORE** store, DOC_LIST** docs);

// Turns every tagged scale into a scale of the list, an equal scale already
// there taking its place; map[n] receives the number tagged scale n became.
// 0, or the first failing code (-2 a scale that cannot be taken over).
int PmlProj_ConvertScales(CPmlFile* file, SCALE_LIST* list, int16_t* map);

// A FORMAT text as a date/time format with the parts asked for; 0, or 3
// when the text cannot be read (out is then cleared).
int PmlProj_ParseDateFmt(DATETIME_FMT* out, int datePart, int timePart, const char* text);
// A FORMAT text as the number format of the record: the style and the
// number of zeros after the first point as decimals (at most 6).
int PmlProj_ParseNumberFmt(SCALE_RCD* scale, const char* text);

// The maps of the last build (null and 0 before one).
const int16_t* PmlProj_FieldToQstMap(int* count);
const int16_t* PmlProj_QstToFieldMap(int* count);
void PmlProj_FreeMaps();

// Ends the tagged file a project was opened from (the project's close):
// the answer source goes back to the project's own, the object is freed.
void PmlProj_FreeProjectFile(CPmlFile** holder);

// Opens a tagged file as a new project (File Open of a .pm3 or .pml file):
// negative cancelled, 0 opened, positive a file-error number.
int PmlProj_OpenAsProject(const char* path, void* window);
