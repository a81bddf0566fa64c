// The automatic report documents: the Executive Summary (one figure for
// every question of the current questionnaire) and the Data Table (one
// figure listing the answers of all questions form by form). The formatting
// driver rebuilds such a report when its refresh bit is set, before the
// report is flowed.
//
// A rebuild keeps the report's title block (the Title, Logo, title
// underline and report introduction at its top) and replaces everything
// after it; a Data Table of a database with forms keeps its tiles and
// reuses its Data Table figure. Without forms only the title block stays.
//
// Errors report under module 0x52: 0xD003 a missing document, list or
// settings record, 0xD005 a question number out of range, 0xD011 a figure
// mode of 2 or 3.
#pragma once

#include <cstdint>

struct DOCUMENT;
struct TILE_REF;

// Rebuilds report d (document number doc) when it is the Executive Summary
// or the Data Table; nothing for other reports.
void AutoRpt_Rebuild(DOCUMENT* d, int doc);
// Adds the figure of question q and its tile at *insertPos of report d's
// body; *insertPos advances by 1. 0, or non-zero after an error.
int ExSumm_AddQstFigure(DOCUMENT* d, int doc, int q, int* insertPos);
// Adds the figures of the grid that grid tile t shows.
int ExSumm_AddGridFigures(DOCUMENT* d, int doc, const TILE_REF* t, int* insertPos);

// The bin width of numbers from lo to hi: (hi - lo) / 6 brought to the
// nearest of 1, 2, 5 and 10 times a power of ten; 0 when hi <= lo.
float AutoRpt_NumberBinWidth(float lo, float hi);
// The date bin code of a span of n days (-1 to -5), and the time bin code
// of a span of s hours (-10 to -12).
int AutoRpt_DateBinCode(int days);
int AutoRpt_TimeBinCode(int hours);
