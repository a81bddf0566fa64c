// The component folders of the object tree, one fill per manager: the in-use
// marks of the kind's objects and, when the kind changed, one entry per
// object with the manager's tree text. The scales list their pick texts;
// the report objects and form selects end in the entry for adding one.
// Errors report under each manager's own module.
#include "app/objtree.h"

#include "answers/formsel.h"
#include "project/doclist.h"
#include "project/project.h"
#include "questionnaire/scale_edit.h"
#include "questionnaire/scale_list.h"
#include "report/banner.h"
#include "report/fillset.h"
#include "report/qgroup.h"
#include "report/rescale.h"
#include "report/rpt_util.h"

#include <cstdio>

using namespace rptutil;

namespace {

enum : uint16_t {
    kSrcFormSelFill = 0x4A11,
    kSrcQGroupFill = 0x6246,
    kSrcBannerFill = 0x627D,
    kSrcRescaleFill = 0x6565,
    kSrcFillSetFill = 0x6DCD,
};

DOC_LIST* Docs() {
    return static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
}

int gSlot;
void Caption(const void* mgr, int n, char* out, int size) {
    char buf[1001] = "";
    Scale_GetPickText(static_cast<const SCALE_LIST*>(mgr), n, gSlot, buf);
    std::snprintf(out, size_t(size), "%s", buf);
}

// A manager's tree text as the caption of its folder's entries.
template <class LIST, void (*TEXT)(const LIST*, int, char*)>
void TreeText(const void* mgr, int n, char* out, int) {
    TEXT(static_cast<const LIST*>(mgr), n, out);
}

// A manager list's folder: its objects with their texts, then the entry for
// adding one.
void ListFill(const void* list, int count, uint32_t kind, pui::TreeCtl* tree, uint32_t branch,
              uint8_t* inUse, OBJTREE_CAPTION text, uint16_t src) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, src)) return;
    if (!list) return void(Fail(u, src, 0xD003));
    ObjTree_FillComponents(Docs(), tree, branch, kind, list, count, inUse, text, 1);
    Leave(u, src);
}

} // namespace

void Scale_FillTree(const SCALE_LIST* list, pui::TreeCtl* tree, pui::TreeCtl::Item parent,
                    uint8_t* inUse, int slot) {
    if (!list) return;
    gSlot = slot;
    ObjTree_FillComponents(Docs(), tree, parent, OBJ_SCALE, list, list->count, inUse, Caption);
}

void FormSel_RefreshTree(const FORM_SEL_LIST* list, pui::TreeCtl* tree, uint32_t branch,
                         uint8_t* inUse) {
    ListFill(list, list ? list->count : 0, OBJ_FORM_SEL, tree, branch, inUse,
             TreeText<FORM_SEL_LIST, FormSel_GetTreeText>, kSrcFormSelFill);
}

void BannerList_UpdateTree(const BANNER_LIST* list, pui::TreeCtl* tree, uint32_t parent,
                           uint8_t* inUse) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcBannerFill)) return;
    if (!inUse) return void(Fail(u, kSrcBannerFill, 0xD001));
    ListFill(list, list ? list->count : 0, OBJ_BANNER, tree, parent, inUse,
             TreeText<BANNER_LIST, BannerList_GetTreeText>, kSrcBannerFill);
}

void QGroup_FillTree(const QGROUP_LIST* list, pui::TreeCtl* tree, uint32_t branch, uint8_t* inUse) {
    ListFill(list, list ? list->count : 0, OBJ_QGROUP, tree, branch, inUse,
             TreeText<QGROUP_LIST, QGroup_GetTreeText>, kSrcQGroupFill);
}

void Rescale_FillObjTree(const RESCALE_LIST* list, pui::TreeCtl* tree, uint32_t branch,
                         uint8_t* inUse, int) {
    ListFill(list, list ? list->count : 0, OBJ_RESCALE, tree, branch, inUse,
             TreeText<RESCALE_LIST, Rescale_GetTreeText>, kSrcRescaleFill);
}

void Fill_FillObjTree(const FILL_SET_LIST* list, pui::TreeCtl* tree, uint32_t branch,
                      uint8_t* inUse, int) {
    ListFill(list, list ? list->count : 0, OBJ_FILL_SET, tree, branch, inUse,
             TreeText<FILL_SET_LIST, Fill_GetTreeText>, kSrcFillSetFill);
}
