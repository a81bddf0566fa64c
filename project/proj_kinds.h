// The registry of the project's manager kinds: each subsystem registers, at
// start-up, the slot its manager holds, the manager's operations and the
// project file section that holds its contents with the section's reader and
// writer. The project and its file reach the managers only through it.
#pragma once

#include <cstdint>

#include "project/project.h"
#include "project/projfile_hdr.h"

class TILE_RCDIO;
struct RCD_FILE;

// What the project file reads into and writes from a manager: the file's
// record reader and writer, the file (its name, its handle for the answer
// database), and while reading the header record's bytes, which the answer
// database keeps.
struct PROJ_SECTION_IO {
    TILE_RCDIO& io;
    RCD_FILE* file;
    const uint8_t* header;
};

// One kind of manager: the slot it holds, its operations, and the section
// of its contents (PROJ_SEC_BUILD, the build record's number, for a manager
// that is not saved) with the section's reader, which makes the manager into
// its slot, and writer. Each result is 0 or an error code; a reader gives 3
// for a damaged section.
struct PROJ_MGR_KIND {
    PROJ_SLOT slot;
    const PROJ_MGR_OPS* ops;
    ProjSection section;
    int (*readSection)(PROJECT* p, PROJ_SECTION_IO& s);
    int (*writeSection)(PROJECT* p, PROJ_SECTION_IO& s);
};

// Registers a manager kind. Every slot is registered before Proj_Reset, never
// while a project is open; a slot or section with nothing registered is a
// fault of the program: each call through it reports MVERR_NO_OPERATION and
// fails.
void Proj_RegisterKind(const PROJ_MGR_KIND& kind);
// The kind registered in a slot (its operations null when none is).
const PROJ_MGR_KIND& Proj_SlotKind(PROJ_SLOT s);
// The kind registered for a section, null when none is.
const PROJ_MGR_KIND* Proj_SectionKind(ProjSection s);
// A section read or written by the kind registered for it.
int Proj_ReadSection(PROJECT* p, ProjSection s, PROJ_SECTION_IO& io);
int Proj_WriteSection(PROJECT* p, ProjSection s, PROJ_SECTION_IO& io);

// A slot's holder as its manager's own type.
template <class T> T** Proj_Holder(PROJECT* p, PROJ_SLOT s) {
    return reinterpret_cast<T**>(&p->slot[s]);
}

// The kind of a manager whose section its own functions read and write
// with the record reader and writer alone: Read makes the manager T into
// slot S, Write writes it.
template <class T, PROJ_SLOT S, int (*Read)(TILE_RCDIO&, T**), int (*Write)(const T*, TILE_RCDIO&)>
PROJ_MGR_KIND Proj_Kind(const PROJ_MGR_OPS* ops, ProjSection section) {
    return {S, ops, section,
            [](PROJECT* p, PROJ_SECTION_IO& s) { return Read(s.io, Proj_Holder<T>(p, S)); },
            [](PROJECT* p, PROJ_SECTION_IO& s) {
                return Write(static_cast<const T*>(p->slot[S]), s.io);
            }};
}

// The project's own manager kinds: history, access, document list, pictures.
void Proj_RegisterOwnManagers();
