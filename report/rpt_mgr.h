// The report objects' managers of the project (slots PS_QGROUPS,
// PS_RESCALES, PS_FILL_SETS, PS_RPT_LABELS) and what the application asks
// of them.
#pragma once

#include <cstdint>

struct PROJ_MGR_OPS;

extern const PROJ_MGR_OPS QGroup_MgrOps;
extern const PROJ_MGR_OPS Rescale_MgrOps;
extern const PROJ_MGR_OPS Fill_MgrOps;
extern const PROJ_MGR_OPS RptLbl_MgrOps;
extern const PROJ_MGR_OPS Banner_MgrOps;
extern const PROJ_MGR_OPS Fig_MgrOps;
// Registers the report's manager kinds with their sections: question groups,
// rescales, banners, report labels, fill sets, figures and the tally cache
// (which is not saved), and the object pickers' lookup of their lists
// (Rpt_InstallItemLookup).
void Rpt_RegisterManagers();

// The object limits' count of banners (64), rescales (256), question groups
// (1024), fill sets (0x40000) and figures (0x200000); false for other kinds or while the project
// has no such list.
bool Rpt_ManagerCount(uint32_t kind, int* count);
// A scale edit's notice to the project's rescales.
void Rpt_ScaleEdited(int scale);
// Fills the object pickers' lookup of question groups, banners, rescales and
// fill sets from the project's lists.
void Rpt_InstallItemLookup();
// Registers the question groups (kind 1024) with the object tree's edit
// operations: their count, copy, paste, delete and move; an automatic group
// of a grid is not deleted or cut (reminder 512).
void Rpt_InstallEditKinds();
