// Movable global memory blocks: the byte blocks that the clipboard, picture
// data and the global-memory records of the project file travel in.
#pragma once

#include <cstddef>

#include "util/vellcore_export.h"

struct GMEM_BLOCK;
typedef GMEM_BLOCK* HGMEM;

// A zero-filled block of n bytes (n may be 0); null when there is no memory.
VELLCORE_API HGMEM GMem_Alloc(size_t n);
// The block's size; 0 for null.
VELLCORE_API size_t GMem_Size(HGMEM h);
// The block's bytes (null for null); each Lock is matched by an Unlock.
VELLCORE_API void* GMem_Lock(HGMEM h);
VELLCORE_API void GMem_Unlock(HGMEM h);
VELLCORE_API void GMem_Free(HGMEM h);
