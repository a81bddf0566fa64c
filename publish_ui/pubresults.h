// What the publish runs share: the per-question flag block of a settings
// record brought to the question store's count, and the end of a run (the
// File Error box and failure line, the results dialog and the design lock).
#pragma once

#include <cstdint>

#include "platform/ui/ui.h"
#include "util/arrays.h"

// The flag block for n questions: the block as it is when it was made for
// n (held), else a new zeroed one (the old one freed, *dropped set).
uint16_t* Pub_QstFlagBlock(uint16_t* flags, int held, int n, bool* dropped);

// The end of a failed publish (rc not 0): the File Error box naming the
// file it failed on and the failure line appended to the log. An error the
// run left on the error stack stands for an internal failure that the box
// would not show: its codes are named in the box and the log, and the stack
// is cleared so that the program goes on.
void Pub_ReportPublishFailure(pui::Wnd* parent, VSTR* log, int rc, const char* failedPath);

// rc 0: success, the note shown and the lock of questionnaire designs
// offered while they are not locked; else the File Error box for the path
// (what the run left on the error stack cleared first) and the failure line
// appended to the log. Then the results with the log; a ticked lock box
// locks the designs.
void Pub_ShowPublishResults(pui::Wnd* parent, VSTR* log, int rc, const char* failedPath,
                            const char* operation, const char* note, int helpTopic);
