// The answers' manager kinds and their sections of the project file. The
// answer database reads under the header record it keeps and the scales read
// before it, and writes through the file itself.
#include "answers/ans_db.h"
#include "answers/ans_managers.h"
#include "answers/ans_write.h"
#include "answers/formsel.h"
#include "project/proj_kinds.h"
#include "project/project.h"
#include "project/rcd_file.h"
#include "report/item_lookup.h"

namespace {

int ReadAnswers(PROJECT* p, PROJ_SECTION_IO& s) {
    return Ans_ReadDb(s.file, s.header, static_cast<SCALE_LIST*>(p->slot[PS_SCALES]),
                      Proj_Holder<ANS_DB>(p, PS_ANS_DB));
}
int WriteAnswers(PROJECT* p, PROJ_SECTION_IO& s) {
    return Ans_WriteDb(static_cast<ANS_DB*>(p->slot[PS_ANS_DB]), s.file, 0);
}

} // namespace

void Ans_RegisterManagers() {
    Proj_RegisterKind({PS_ANS_DB, &Ans_DbMgrOps, PROJ_SEC_ANSWERS, ReadAnswers, WriteAnswers});
    Proj_RegisterKind(
        Proj_Kind<FORM_SEL_LIST, PS_FORM_SELS, FormSel_ReadSection, FormSel_WriteSection>(
            &FormSel_MgrOps, PROJ_SEC_FORMSELS));
    // The object pickers' names of the project's form selects.
    ITEM_LOOKUP& look = Rpt_ItemLookup();
    look.formSelCount = [] {
        const FORM_SEL_LIST* l = FormSel_ProjectList();
        return l ? int(l->count) : 0;
    };
    look.formSelName = [](int n) -> const char* {
        const FORM_SEL_LIST* l = FormSel_ProjectList();
        return l && n >= 1 && n <= l->count ? l->recs[n - 1].name : nullptr;
    };
}
