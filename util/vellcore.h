// Vellcore, the utility library: the utility object with its error-status
// stack and sized heap, string and memory helpers, item renumbering and bit
// arrays, global memory blocks, record files, packed string lists, arrays and
// text buffers, clipboard buffers.
#pragma once

#include "util/arrays.h"
#include "util/gmem.h"
#include "util/morvell_util.h"
#include "util/packedstr.h"
#include "util/ptc.h"
#include "util/renum.h"
#include "util/scanfile.h"
#include "util/scanhtml.h"
#include "util/textwrap.h"
#include "util/vellcore_export.h"
