// Brindlex, the tagged survey format library: reader, writer and object model
// of the tagged text survey format, answer patterns and filters, unique
// identifiers and PINs.
#pragma once

#include "pmlformat/pml_defs.h"
#include "pmlformat/pml_bits.h"
#include "pmlformat/pml_uid.h"
#include "pmlformat/pml_patt.h"
#include "pmlformat/pml_codec.h"
#include "pmlformat/pml_write.h"
#include "pmlformat/pml_read.h"
#include "pmlformat/pml_scales.h"
#include "pmlformat/pml_fields.h"
#include "pmlformat/pml_tiles.h"
#include "pmlformat/pml_qstnrs.h"
#include "pmlformat/pml_file.h"
#include "pmlformat/pml_flat.h"
