// The text-variable context of each document: the page numbers and the
// report-on labels that the variable marks of its texts read.
#pragma once

#include "util/ptc.h"

struct DOCUMENT;

// The document's text-variable context (made on first use; null for null).
PTCVARCONTEXT* Doc_VarContext(const DOCUMENT* d);
// Frees every document's context with its report-on labels (the project
// closes: the labels are blocks of its heap, and a document of the next
// project may take a gone one's address).
void Doc_FreeVarContexts();
