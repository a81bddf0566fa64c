// What the tagged-format, database-file and SQL writers and the opening of
// tagged files as projects install at start-up.
#include "interchange/pml_install.h"

#include "interchange/exp_job.h"
#include "interchange/exp_db.h"
#include "interchange/exp_pml.h"
#include "interchange/pml_project.h"
#include "answers/ans_access.h"
#include "pmlformat/pml_file.h"
#include "project/projfile.h"
#include "project/project.h"

void ExpPml_InstallHooks() {
    EXP_WRITERS w = ExpJob_Writers();
    ExpPml_FillWriters(&w);
    ExpDb_FillWriters(&w);
    ExpJob_SetWriters(&w);
}
