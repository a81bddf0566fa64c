// The tagged survey format writer of the export job (kind 4): the project's
// used scales, one field per question, the questionnaires with their tiles
// (layouts and answer-entry rectangles for plain paper questionnaires) and
// one data record per exported form, through a CPmlFile built in memory and
// saved with SaveAs. Map flag bit 13 writes the old 16-bit generation
// (.pml), else the current one (.pm3). With job flag bit 14 (definitions
// only, the web survey generator's copy beside a site) only the scales and
// fields are written, and no backup is kept.
//
// A scale setting the tagged format cannot carry (a statistics kind on a
// checkbox scale with an Other box or several answers, label-only boxes on a
// scale with statistics, ratings beyond -100..100, a ranked scale of one
// item, an empty name) is left out of that scale and named in the log; any
// other refusal of the tagged file object ends the run and leaves an
// existing target as it was.
#pragma once

#include <string>

#include "interchange/exp_job.h"

struct DOCUMENT;
struct DATETIME_FMT;
struct TILE_REF;

// A tagged file object result as a file result: 0 -> 0, -3 and -11 -> 12,
// -6 -> 1, -5 -> 5, -10 -> 13, -4 reported as 0xD011 and given back, any
// other -> 3. With an error pending, that error is reported again (source
// 0x6613) and the result given back unchanged.
int Pml_FileResult(int result);

// The picture texts of a number scale's format and of a date/time format
// (date half and time half of 4 bytes each).
void ExpJob_NumberPicture(EXP_JOB* job, const SCALE_RCD* scale, std::string* out);
void ExpJob_DateTimePicture(EXP_JOB* job, const char* date, const char* time, std::string* out);

// Writes the tagged file (nothing in test mode) and its log lines; 0 or a
// file result.
int ExpJob_WriteTagged(EXP_JOB* job, const char* path, int test, PROJ_HIST_ENTRY* hist);
// The layout and entry rectangles of a tile (row and column 0), a grid
// column (row 0) or a grid cell; 0 or the tagged file object's result.
int ExpJob_WriteTileLayout(int qstnr, int tile, int row, int col, TILE_REF* ref, CPmlFile* file);

// The definitions-only write of questionnaire doc's scales and fields to
// path (the web publish's "<base>.pm3"); 0 or the export's result. With a
// batch, the file replaces path through it, as the batch's other files do.
int ExpPml_WriteDefinitions(DOCUMENT* doc, const char* path, pbase::SyncBatch* batch = nullptr);

// Puts the writer of the tagged kind into the table.
void ExpPml_FillWriters(EXP_WRITERS* writers);
