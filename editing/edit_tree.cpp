// The object tree's commands and the installation of the edit operations.
#include "editing/edit_tree.h"

#include "appstate/objkind.h"
#include "app/objtree.h"
#include "editing/docdlg.h"
#include "editing/edit_ops.h"
#include "editing/edit_paste.h"
#include "editing/edit_util.h"
#include "platform/ui/system.h"
#include "project/doclist.h"
#include "project/docview.h"
#include "project/projhist.h"
#include "project/project.h"
#include "project/projutil.h"
#include "render/gra_edit.h"
#include "report/edit_kinds.h"
#include "tiles/tile_paste.h"

using namespace projutil;
using namespace editutil;

namespace {

constexpr uint16_t kSrcCanTreeCmd = 0xD134;
constexpr uint16_t kSrcTreeDocFolderKind = 0xD13E;

} // namespace

// Tests run in a fixed order: selection, lock, position, then the kind's own rules. A locked kind
// is therefore explained by its reminder even when the number would be rejected afterwards.
int Edit_CanTreeCmd(DOC_LIST* l, int op, int, int act, int dblClick, pui::Wnd* owner) {
    MORVELL_UTIL* u = U(l);
    if (Refuse(u, kSrcCanTreeCmd)) return 0;
    if (!l) return Fail(u, kSrcCanTreeCmd, 0xD003), 0;
    if (l->activeDoc != DOC_ACTIVE_TREE ||
        (op != EDIT_INSERT_NEW && op != EDIT_EDIT && op != EDIT_ADD_COPY))
        return Fail(u, kSrcCanTreeCmd, 0xD005), 0;
    const OBJ_TREE_SEL& sel = ObjTree_GetSel();
    const uint32_t k = sel.kind;
    if (k == 0 || sel.count < 1) return 0;
    const int n = sel.numbers[0];
    // Number 0 stands for a folder, so a double-click on it falls through to the Insert New
    // result: with 4 objects in the kind it returns 5.
    if (op == EDIT_EDIT && dblClick && sel.count == 1 && n == 0) op = EDIT_INSERT_NEW;
    if (op != EDIT_INSERT_NEW && (sel.count != 1 || n < 1)) return 0;
    if (k == OBJ_DOCS) {
        const DOCUMENT* d = Proj_GetDoc(l, n);
        if (!d) return 0;
        // The kind of the document decides which lock applies, so the document has to be found
        // before the lock can be tested.
        if (Doc_Kind(d) == DOC_QSTNR ? LockedQ() : LockedR())
            return Refusal(Doc_Kind(d) == DOC_QSTNR ? kRemindLockQ : kRemindLockR, act, 1, owner);
        // Documents get no insert position here; Insert New ends in 0 even when nothing is locked.
        return op == EDIT_INSERT_NEW ? 0 : n;
    }
    const EDIT_KIND_OPS* ops = Edit_KindOps(k);
    if (!ops) return 0;
    const uint8_t locks = Edit_KindLocks(k);
    if ((locks & EDIT_LOCK_QSTNR) && LockedQ()) return Refusal(kRemindLockQ, act, 1, owner);
    if ((locks & EDIT_LOCK_RPT) && LockedR()) return Refusal(kRemindLockR, act, 1, owner);
    const int m = ops->count ? ops->count() : 0;
    if (op == EDIT_INSERT_NEW && n == 0) return m + 1;
    // A number beyond the current count is refused before the kind's callbacks below see it.
    if (n < 1 || n > m) return 0;
    // A new object goes before n, so a built-in object at n blocks the insertion. This reminder is
    // not recorded as shown, unlike the lock reminders.
    if (op == EDIT_INSERT_NEW && ops->builtIn && ops->builtIn(n))
        return Refusal(kRemindFirstBuiltIn, act, 0, owner);
    if (op == EDIT_EDIT && ops->editRefusal) {
        uint32_t bit = ops->editRefusal(n);
        if (bit) return Refusal(bit, act, 0, owner);
    }
    return n;
}

int Edit_TreeDocFolderKind(DOC_LIST* l, int* locked) {
    MORVELL_UTIL* u = U(l);
    if (locked) *locked = 0;
    if (Refuse(u, kSrcTreeDocFolderKind)) return 0;
    if (!l) return Fail(u, kSrcTreeDocFolderKind, 0xD003), 0;
    const OBJ_TREE_SEL& sel = ObjTree_GetSel();
    if (l->activeDoc != DOC_ACTIVE_TREE || sel.kind != OBJ_DOCS) return 0;
    const int kind = sel.docKind;
    // The questionnaire lock blocks both kinds, while the report lock blocks reports alone. The
    // conditional operator binds last, so the whole test gives 1 or 0.
    if (locked) *locked = LockedQ() || (kind == DOC_RPT && LockedR()) ? 1 : 0;
    return kind == DOC_QSTNR || kind == DOC_RPT ? kind : 0;
}

bool Edit_TreeHasEditor(uint32_t kind, int op) {
    if (kind == OBJ_DOCS) {
        return op == EDIT_EDIT || op == EDIT_ADD_COPY;
    }
    const EDIT_KIND_OPS* ops = Edit_KindOps(kind);
    return ops && ops->runEditor;
}

bool Edit_RunTreeEditor(uint32_t kind, int mode, int n, const char* caption, pui::Wnd* parent) {
    if (kind == OBJ_DOCS) {
        // Documents know modes 2 and 5; mode 1 gives false, in line with Edit_TreeHasEditor.
        if (mode == 2) return DocDlg_Properties(parent, n, 0), true;
        if (mode == 5) return DocDlg_Copy(parent, n), true;
        return false;
    }
    const EDIT_KIND_OPS* ops = Edit_KindOps(kind);
    if (!ops || !ops->runEditor) return false;
    ops->runEditor(parent, mode, n, caption);
    return true;
}

namespace {
// The centre of the active view, for a paste or a new graphic placed into
// document doc while it is the active one.
bool CenterPosOf(int doc, int32_t* page, int32_t* x, int32_t* y) {
    // The hook receives no document list, so it is taken from the project. View_GetCenterPos gives
    // 0 on success, hence the comparison.
    PROJECT* proj = Proj_Get();
    auto* l = proj ? static_cast<DOC_LIST*>(proj->slot[PS_DOC_LIST]) : nullptr;
    if (!l || l->activeDoc != doc) return false;
    return View_GetCenterPos(l, page, x, y) == 0;
}
} // namespace

void Edit_InstallHooks() {
    // Zero-initialising leaves any hook not set here null.
    TILE_PASTE_HOOKS p{};
    p.centerPos = CenterPosOf;
    Tile_SetPasteHooks(&p);
    GRA_EDIT_HOOKS g{};
    g.centerPos = CenterPosOf;
    Gra_SetEditHooks(&g);
}
