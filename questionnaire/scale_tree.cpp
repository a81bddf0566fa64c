// The scales' folder of the object tree: the in-use marks of every scale and,
// when scales changed, one entry per scale with its pick text.
#include "app/objtree.h"
#include "project/doclist.h"
#include "project/project.h"
#include "questionnaire/scale_edit.h"
#include "questionnaire/scale_list.h"

#include <cstdio>

namespace {
int gSlot;
void Caption(const void* mgr, int n, char* out, int size) {
    char buf[1001] = "";
    Scale_GetPickText(static_cast<const SCALE_LIST*>(mgr), n, gSlot, buf);
    std::snprintf(out, size_t(size), "%s", buf);
}
} // namespace

void Scale_FillTree(const SCALE_LIST* list, pui::TreeCtl* tree, pui::TreeCtl::Item parent,
                    uint8_t* inUse, int slot) {
    if (!list) return;
    gSlot = slot;
    auto* docs = static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
    ObjTree_FillComponents(docs, tree, parent, OBJ_SCALE, list, list->count, inUse, Caption);
}
