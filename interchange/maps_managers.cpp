// The import setups and export maps as manager kinds of the project, with
// their sections of the project file.
#include "interchange/exp_map.h"
#include "interchange/imp_map.h"
#include "interchange/maps_managers.h"
#include "project/proj_kinds.h"
#include "project/project.h"

void Interchange_RegisterManagers() {
    Proj_RegisterKind(Proj_Kind<IMPORT_MAP_LIST, PS_IMP_SETUPS, ImpMaps_Read, ImpMaps_Write>(
        &ImpMaps_MgrOps, PROJ_SEC_IMPORTS));
    Proj_RegisterKind(Proj_Kind<EXP_MAP_LIST, PS_EXP_MAPS, ExpMaps_Read, ExpMaps_Write>(
        &ExpMaps_MgrOps, PROJ_SEC_EXPORTS));
}
