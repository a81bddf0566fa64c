// What the reader and the writer of the project file share.
#pragma once

#include <utility>
#include <vector>

#include "project/projfile_hdr.h"

struct PROJECT;
class TILE_RCDIO;

// The header of the file the project was read from or last saved to (null
// when the project was not read from a file); the writer keeps its unique id
// on a save without changes.
void ProjFile_SetOpenHeader(const PROJ_FILE_HDR* hdr);
const PROJ_FILE_HDR* ProjFile_OpenHeader();
// The text after "Build:  " in the build record.
const char* ProjFile_BuildText();
// The data folder becomes the folder of path, unless the options keep it.
void ProjFile_FollowDataFolder(const char* path);
// Whether the path's extension is ".zq5", without regard to case.
bool ProjFile_HasZq5Extension(const char* path);

// The preference bits' record at the file's position: read into the
// project's (0, 3 when the record is not of its size, or the file's result),
// and written from it.
int ProjFile_ReadPrefBits(TILE_RCDIO& io);
int ProjFile_WritePrefBits(TILE_RCDIO& io);

// The project's change bits (1, 2, 4, 8) as they stand.
uint16_t ProjFile_ChangeBits();
// Frees every manager the project holds, in the close order.
void ProjFile_FreeSlots(PROJECT* p);

// The error stack put aside while managers are freed after a failure (their
// free operations do nothing while an error is pending), then put back.
struct ProjErrAside {
    MORVELL_UTIL* u;
    std::vector<std::pair<uint16_t, uint16_t>> pairs;
    explicit ProjErrAside(MORVELL_UTIL* util) : u(util) {
        int n = u->ErrStat_HowMany();
        for (int i = 0; i < n; ++i) {
            int depth = -(n - 1 - i);
            pairs.emplace_back(u->ErrStat_GetSrc(depth), u->ErrStat_GetErr(depth));
        }
        u->ErrStat_Clear(3);
    }
    ~ProjErrAside() {
        u->ErrStat_Clear(3);
        for (auto& e : pairs)
            u->_ErrStat_report(e.first, e.second);
    }
    ProjErrAside(const ProjErrAside&) = delete;
    ProjErrAside& operator=(const ProjErrAside&) = delete;
};
