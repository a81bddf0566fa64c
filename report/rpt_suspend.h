// The suspension of report documents while questions or answers have
// unsaved changes: a suspended report keeps no pending layout work, and the
// formatting driver passes it by, until the project is saved; then it is
// marked to be laid out whole and its automatic refresh runs again.
#pragma once

#include <cstdint>

#include "project/doclist.h"

// The view flag of a suspended report.
enum : uint16_t { DOC_VIEW_RPT_SUSPENDED = 0x40 };

void Rpt_SuspendAll(DOC_LIST* l);
void Rpt_Suspend(DOCUMENT* d);
// Also empties the project's tally cache.
void Rpt_ResumeAll(DOC_LIST* l);
