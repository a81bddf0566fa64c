// The stored layout of every tile record and sub-record, from the one
// description that reads and writes it (offset, width, stored or run-time,
// name), as the layout listing keeps it.
#pragma once

#include <string>

std::string Tile_RcdLayouts();
// The tile list's header, text styles, skip records and the clipboard header.
std::string Tile_FileLayouts();
std::string TxSty_Layouts();
std::string Skip_Layouts();
std::string Clip_Layouts();
std::string Clip_TagLayouts();
// The anchor's place in a page-graphic anchor's kept bytes.
std::string Tile_AnchorAtLayouts();
