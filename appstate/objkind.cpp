/*
 * Decides whether one more object of a kind may be added to the project. A constant table gives
 * each limited kind its maximum and the string id of its name, and the current count comes through
 * function pointers that must be installed before the check is of use. Tile kinds are counted per
 * document, the others per manager. A full kind ends in a message box or in text for the caller.
 */
#include "appstate/objkind.h"

#include "appstate/dlg_helpers.h"
#include "util/hook_call.h"
#include "util/vc_internal.h"
#include "util/wins.h"

#include <cstdio>
#include <string>

namespace {

enum : uint16_t { kSrcCheckLimit = 0x021A };

struct LIMIT_ROW {
    uint32_t kind;
    int limit;
    int nameId;
};

// Rows are matched by equality, not by bit test, so a word combining kinds, such as 0x3, finds no
// row.
constexpr LIMIT_ROW kLimits[] = {
    {OBJ_DOCS, 1000, 30005},
    {OBJ_TXSTY, 120, 30006},
    {OBJ_QST, 2000, 30007},
    {OBJ_SCALE, 999, 30008},
    {OBJ_BANNER, 100, 30011},
    {OBJ_FORM_SEL, 2000, 30012},
    {OBJ_RESCALE, 1200, 30013},
    {OBJ_QGROUP, 2000, 30014},
    {OBJ_PAGE_TILE, OBJ_TILE_LIMIT, 30019},
    {OBJ_QSTNR_TILE, OBJ_TILE_LIMIT, 30017},
    {OBJ_RPT_TILE, OBJ_TILE_LIMIT, 30018},
    {OBJ_FILL_SET, 100, 30016},
    {OBJ_FIGURE, 10000, 30010},
};

OBJ_COUNT_HOOKS g_hooks{};

bool IsTileKind(uint32_t kind) {
    return kind == OBJ_PAGE_TILE || kind == OBJ_QSTNR_TILE || kind == OBJ_RPT_TILE;
}

} // namespace

bool ObjKind_Limit(uint32_t kind, int* limit, int* nameId) {
    for (const LIMIT_ROW& r : kLimits) {
        if (r.kind != kind) continue;
        if (limit) *limit = r.limit;
        if (nameId) *nameId = r.nameId;
        return true;
    }
    return false;
}

void App_SetObjCountHooks(const OBJ_COUNT_HOOKS* hooks) {
    g_hooks = hooks ? *hooks : OBJ_COUNT_HOOKS{};
}

const OBJ_COUNT_HOOKS& App_ObjCountHooks() {
    return g_hooks;
}

int App_CheckObjLimit(pui::Wnd* owner, uint32_t kind, const void* document, char* text) {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, kSrcCheckLimit)) return 0;
    int limit = 0, nameId = 0;
    if (!ObjKind_Limit(kind, &limit, &nameId)) {
        u->_ErrStat_report(kSrcCheckLimit, MVERR_DATA);
        return 0;
    }
    // Every kind is full at its limit, the tile lists too: a list that
    // reached one tile more than its message says was a fault.
    char suffix[24] = "";
    // Without a document a tile kind answers 0, as there is no list to count.
    if (IsTileKind(kind)) {
        // This owner is the document's number and hides the window parameter within the block.
        int count = 0, owner = 0;
        if (!document || !Hook_Call(kSrcCheckLimit, g_hooks.docTileCount, document,
                                    kind == OBJ_PAGE_TILE ? 1 : 0, &count, &owner))
            return 0;
        if (count < limit) return 0;
        std::snprintf(suffix, sizeof suffix, " in document %d", owner);
    } else {
        int count = 0;
        if (!Hook_Call(kSrcCheckLimit, g_hooks.managerCount, kind, &count)) return 0;
        // With 1000 as the limit, 999 existing objects still pass and 1000 are full.
        if (count < limit) return 0;
    }
    // The whole name: the longest, "questions or in-line tiles", has 26.
    const std::string name = pui::LoadString(nameId);
    if (text) {
        std::snprintf(text, 71, "%d %s are already defined%s", limit, name.c_str(), suffix);
    } else {
        Dlg_MsgBox(owner, 0, MvIntResource(30004), "Insert", DLG_MB_TEXT_ID | 0x30, limit,
                   name.c_str(), suffix);
        if (owner) Dlg_RepaintChildren(owner);
    }
    vc::Leave(u, kSrcCheckLimit);
    return 1;
}
