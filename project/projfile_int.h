// What the reader and the writer of the project file share.
#pragma once

#include "project/projfile_hdr.h"

// The header of the file the project was read from or last saved to (null
// when the project was not read from a file); the writer keeps its unique id
// on a save without changes.
void ProjFile_SetOpenHeader(const PROJ_FILE_HDR* hdr);
const PROJ_FILE_HDR* ProjFile_OpenHeader();
// The text after "Build:  " in the build record.
const char* ProjFile_BuildText();
// Whether the path's extension is ".zq5", without regard to case.
bool ProjFile_HasZq5Extension(const char* path);
// Fills the documents' tile-list operations (doc_tileops.cpp).
void ProjFile_InstallTileOps();
