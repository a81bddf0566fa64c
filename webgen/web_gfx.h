// Graphic tiles (text boxes, pictures, lines and boxes placed among the
// questions or figures of a document) as small HTML tables: the font-tag
// form of the older site format's pages and of HTML reports, the class form
// of the paged survey pages, the table start that holds a tile, and the copy
// of the pictures the pages show into the site folder. Pictures are named by
// their bare file name, so pages, style sheet and pictures lie in one folder.
//
// level x: the table at x, its row at x + 1, its cell at x + 2. Writers
// return 0, the output's write result, or the error left on the stack:
// nothing while an error is pending, 0xD003 without a document, 0xD005 for
// an invalid tile reference or a missing output, folder or text, 0xD011 for
// a picture missing from the project's list or not in use.
#pragma once

#include "project/doc.h"
#include "tiles/tile_ref.h"
#include "util/arrays.h"
#include "webgen/web_out.h"

// Copies the picture files of the document into folder (ending with its
// separator): the document's background picture (background kinds 5 and 6)
// and the picture of every picture graphic of the body, each logged into
// log (may be null). errName (the publish's error-name buffer) must be
// given. names is the upload list the copied names join (null: a list of
// the call's own). A picture whose file name is already taken by another
// file (the same name in another folder) is copied under a name made unique
// ("logo-2.gif"), and the graphics writers name that file. Source 0xD115.
int Web_CopyGraphicFiles(DOCUMENT* doc, const char* folder, VSTR* log, char* errName, char** names);

// The tile as a one-row table in the font-tag form; errName must be given.
// Source 0x52B1.
int Web_WriteGraphicTable(DOCUMENT* doc, WEB_OUT* out, TILE_REF* ref, int level, char* errName,
                          int ansDigits);

// "<table width=\"<percent>%\" cellspacing=\"0\" cellpadding=\"0\"
// border=\"0\">" at the level. Source 0xD1BF.
int Web_WriteTableOpen(DOCUMENT* doc, WEB_OUT* out, const TILE_REF* ref, int level, int percent);

// The tile as one table row in the class form (two with the spacer: a row of
// the tile's space above when it is above 5 pixels). Source 0xD1A2.
int Web_WriteGraphicRow(DOCUMENT* doc, WEB_OUT* out, TILE_REF* ref, int spacer, int level,
                        int ansDigits);
