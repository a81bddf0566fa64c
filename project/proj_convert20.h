// Conversion of 2.0 project files (revisions 1910 to 2099, the AdvEd files
// with a 216-byte header) into the current project model, and the helpers
// the section readers of such files use.
//
// The 2.0 file holds, in this order: the marker byte, the header record, the
// text styles, the graphics list (pictures, lines, boxes and texts), the
// scales, the question store, form selects, question groups, rescales,
// banners, report labels, figures and the document list, each in its old
// layout; then at header field 360 the preference bits with one discarded
// block and their checksum, at field 368 the answers, and at the end
// position the checksum of the header record.
#pragma once

#include "project/project.h"
#include "project/rcd_file.h"

// Reads the open 2.0 file of the context into the project. The project that
// was open stays as it was until the file is read whole and converted; a
// failure (or the user's Cancel of the answer-type dialog) leaves it as it
// was and closes the file. 0, -1 cancelled, or a file result: 12 not a 2.0
// file, 108 to 121 a damaged section, 130 the header checksum.
int Proj_Convert20(PROJECT* p, RCD_FILE* ctx, void* window);

// Turns the old text-variable escapes of a text held in a sized heap block
// (*text) into the embedded codes 0xFF 0xD3 n: '#' and "&P" the page, "&N"
// the page count, and so on; an '&' before any other character stays.
// Embedded codes already there are copied whole. The text grows as it
// needs; an empty result leaves it as it was. 0, or an error code.
int Proj_ConvertOldVarCodes(char** text);

// MORVELL_UTIL::StrStr through the utility pointer held in the object's
// first word: where searched occurs in text (without regard to case when
// ignoreCase), or null.
char* Proj_FindTextVia(const void* object, const char* text, const char* searched, int ignoreCase);
