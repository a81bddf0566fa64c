// Paste, drop, the move inside the object tree and the view's centre.
#include "editing/edit_paste.h"

#include "appstate/appglob.h"
#include "appstate/objkind.h"
#include "app/objtree.h"
#include "editing/edit_ops.h"
#include "editing/edit_tree.h"
#include "editing/edit_util.h"
#include "platform/base/codec.h"
#include "platform/ui/seam.h"
#include "platform/ui/system.h"
#include "project/curqst.h"
#include "project/docaccess.h"
#include "project/doclist.h"
#include "project/docops.h"
#include "project/docview.h"
#include "project/pagearr.h"
#include "project/pagelist.h"
#include "project/projhist.h"
#include "project/project.h"
#include "project/projutil.h"
#include "project/undo.h"
#include "questionnaire/languages.h"
#include "report/edit_kinds.h"
#include "tiles/tile_access.h"
#include "tiles/tile_clip.h"
#include "tiles/tile_paste.h"

#include <string>
#include <vector>

using namespace projutil;
using namespace editutil;

namespace {

// One id per entry point, handed to its Refuse, Fail and Leave calls. The helpers below carry no
// id and leave it to their caller to close the call.
constexpr uint16_t kSrcPasteDrop = 0x5273;
constexpr uint16_t kSrcDoPasteDrop = 0x5274;
constexpr uint16_t kSrcTreeMove = 0x5275;
constexpr uint16_t kSrcCenterPos = 0x5276;

// Page entry flag bit 0: a questionless done-thanks page.
constexpr uint32_t kPageDoneThanks = 1;

// The header of the data when it holds the full block.
bool ReadableHeader(const pui::ClipData* data, CLIP_HEADER* h) {
    // A zero format number counts as unreadable, and so does a null data pointer. h may be used
    // only after this returned true.
    const uint32_t full = Clip_FullFormat();
    return data && full && data->Has(full) && Clip_PeekHeader(h, full, data) == 1;
}

// The tile kinds that may cross between page graphics, questionnaire bodies and report bodies.
// DocTarget lets data of another component kind through only when its tileKind is one of these.
bool OneGraphic(int tileKind) {
    return tileKind == TILE_KIND_PAGE_GRAPHIC || tileKind == TILE_KIND_INLINE ||
           tileKind == TILE_KIND_RPT_GRAPHIC;
}

// The tile kinds that a questionless done-thanks page must not receive.
bool IsQstOrGrid(int tileKind) {
    return tileKind == TILE_KIND_GRID || tileKind == TILE_KIND_QST ||
           tileKind == TILE_KIND_QST_BOXES;
}

// Finds the object number in the tree before which the data goes, or 0 when it has no place there.
// A drop takes kind and number from the entry under the pointer, the other case from the tree
// selection. kindOut is set even when the data turns out not to fit, while sameProjectOut is
// written only with act set and a target found.
int TreeTarget(DOC_LIST* l, const pui::ClipData* data, const uint32_t* entry, int op, int act,
               int* sameProjectOut, uint32_t* kindOut, pui::Wnd* owner) {
    if (op == EDIT_INSERT_NEW) return Edit_CanTreeCmd(l, EDIT_INSERT_NEW, -1, act, 0, owner);
    const OBJ_TREE_SEL& sel = ObjTree_GetSel();
    uint32_t kind = 0;
    int n = 0;
    if (op == EDIT_DROP && entry) {
        kind = ObjTree_ItemKind(*entry);
        n = ObjTree_ItemNumber(*entry);
    } else {
        kind = sel.kind;
        // With several objects selected there is no single place to paste before, so the number
        // stays 0 and the operation is impossible.
        n = sel.count == 1 ? sel.numbers[0] : 0;
    }
    if (kindOut) *kindOut = kind;
    CLIP_HEADER h;
    if (!kind || !ReadableHeader(data, &h) || h.kind != kind) return 0;
    // The enable test stops here, before the locks and the built-in check. A locked project
    // therefore still reports a target, and the refusal comes when the action itself asks with act
    // set.
    if (n == 0 || !act) return n;
    // The data counts as this project's own only if it has the local block and its header is
    // recognised as own. Edit_TreeMove depends on this answer before it moves anything.
    if (sameProjectOut)
        *sameProjectOut = data->Has(Clip_LocalFormat()) && Clip_IsOwnHeader(&h) ? 1 : 0;
    if (kind == OBJ_DOCS) {
        if (LockedQ()) return Refusal(kRemindLockQ, act, 1, owner);
        if (LockedR()) return Refusal(kRemindLockR, act, 1, owner);
        return n;
    }
    const EDIT_KIND_OPS* ops = Edit_KindOps(kind);
    // A kind without an operations entry has no locks to check here. PasteTreeData and
    // Edit_TreeMove look the entry up again and refuse the data when it is null.
    if (!ops) return n;
    const uint8_t locks = Edit_KindLocks(kind);
    if ((locks & EDIT_LOCK_QSTNR) && LockedQ()) return Refusal(kRemindLockQ, act, 1, owner);
    if ((locks & EDIT_LOCK_RPT) && LockedR()) return Refusal(kRemindLockR, act, 1, owner);
    // Nothing may be placed before a built-in object, so the target itself is tested here, not the
    // objects in the data.
    if (ops->builtIn && ops->builtIn(n)) return Refusal(kRemindFirstBuiltIn, act, 0, owner);
    return n;
}

// Finds the tile position in the active document at which new tiles go, or 0 when the operation is
// impossible. View mode 1 has no position to compute and answers 1. In view mode 2 the result is
// 1-based and comes from the selected tile, else from the selected page. kindOut is set before the
// refusals, so the caller learns the tile kind even when the answer is 0.
int DocTarget(DOC_LIST* l, const pui::ClipData* data, int op, int act, int sameQsts, int doneThanks,
              int* pageOut, uint32_t* kindOut, pui::Wnd* owner) {
    DOCUMENT* d = Proj_GetDoc(l, l->activeDoc);
    if (!d) return 0;
    const bool qstnr = Doc_Kind(d) == DOC_QSTNR;
    if (d->viewMode == 1 && kindOut) *kindOut = OBJ_PAGE_TILE;
    if (d->viewMode == 2 && kindOut) *kindOut = qstnr ? OBJ_QSTNR_TILE : OBJ_RPT_TILE;
    // Lock Changes keeps the document as it is.
    if (qstnr ? LockedQ() : LockedR())
        return Refusal(qstnr ? kRemindLockQ : kRemindLockR, act, 1, owner);
    // Preview and the display of answers are no editing modes.
    if (d->viewMode != 1 && d->viewMode != 2) return 0;
    if (d->viewFlags & EDIT_VIEW_FORMAT_PENDING) return 0;
    // Pasting as the same questions needs a questionnaire and the project option that lets
    // questions be shared; without either it is refused before the data is looked at.
    if (sameQsts && (!qstnr || !(l->options & DOCLIST_OPT_SHARED_QSTS))) return 0;
    CLIP_HEADER h;
    const bool pasting = op != EDIT_INSERT_NEW;
    if (d->viewMode == 1) {
        if (!pasting) return 1;
        // One in-line graphic may become a page graphic.
        return ReadableHeader(data, &h) &&
                       (h.kind == OBJ_PAGE_TILE || h.tileKind == TILE_KIND_INLINE ||
                        h.tileKind == TILE_KIND_RPT_GRAPHIC)
                   ? 1
                   : 0;
    }
    const uint32_t kind = qstnr ? OBJ_QSTNR_TILE : OBJ_RPT_TILE;
    TILE_LIST* body = d->body;
    int pos = 0, page = 0;
    const PAGE_ENTRY* entry = nullptr;
    // An empty body has no tile to select, so position 1 is the only one possible and no page is
    // looked up.
    if (!body || body->count == 0) {
        pos = 1;
    } else {
        int mode = 0;
        int first = Doc_GetNthSelTile(d, 1, &mode, &page);
        // In a paged survey a selected tile without a selected page still belongs to a page. It is
        // taken from the tile's position, so that the done-thanks rules below apply there too.
        if (!page && first && Doc_IsPagedSurvey(d)) {
            TILE_REF r;
            TILE_POS at{};
            if (Tile_GetRef(body, &r, first, nullptr)) Tile_GetPos(&r, &at);
            page = at.page;
        }
        if (page) {
            entry = Doc_GetPage(d, page);
            // This refusal depends on the caller's doneThanks flag. Edit_DoPasteDrop passes 0, so
            // its pastes reach such a page and only the tile kind check further down restricts
            // them.
            if (doneThanks && entry && (entry->flags & kPageDoneThanks)) {
                if (act) {
                    pui::Beep();
                    Edit_Remind(App_GetOptions(), kRemindDoneThanks, owner, 0);
                }
                return 0;
            }
        }
        // A non-zero selection mode puts the new tiles after the first selected tile, mode 0
        // before it: with tile 7 selected the position is 8 or 7. With no tile selected, the first
        // tile of the selected page is used. With neither, pos stays 0 and the operation is
        // impossible.
        if (first && mode != 0)
            pos = first + 1;
        else if (first)
            pos = first;
        else if (entry)
            pos = entry->firstTile;
    }
    if (pageOut) *pageOut = page;
    if (pos == 0) return 0;
    if (pasting) {
        if (!ReadableHeader(data, &h)) return 0;
        // Data of the document's own kind may hold any tiles, except questions and grids on a
        // done-thanks page. Data of another kind passes only as a single graphic.
        if (h.kind == kind) {
            if (entry && (entry->flags & kPageDoneThanks) && IsQstOrGrid(h.tileKind)) return 0;
        } else if (!OneGraphic(h.tileKind)) {
            return 0;
        }
    }
    // Kept last because it may ask the user and, on Yes, change the managed tiles into ordinary
    // ones. Asked earlier, it could alter the document for a paste that is then refused.
    if (act && !Edit_CheckManagedTiles(d, op, owner)) return 0;
    return pos;
}

// A paste that found malformed data further on goes back to its snapshot,
// which then goes too, so that the project is as it was.
void BackToSnapshot(UNDO_STACK* undo, bool snapped) {
    // Without a snapshot there is nothing to return to, and the records pasted before the
    // malformed one stay.
    if (!snapped || Pending(U())) return;
    Undo_MarkChanged(undo, OBJ_UNDO_KINDS);
    // The snapshot is dropped only when the undo left it as the one entry above the current one:
    // with count 5, current must now be 3. In any other state the stack is left alone.
    if (Undo_CanUndo(undo) && Undo_Undo(undo) == 0 && undo->current == undo->count - 2)
        Undo_DropNewest(undo);
}

// The tree's paste: each record of the full block by its kind's manager,
// before the target and then after what was pasted.
int PasteTreeData(DOC_LIST* l, const pui::ClipData* data, int op, int at, pui::Wnd* owner) {
    MORVELL_UTIL* u = U(l);
    const char* caption = op == EDIT_DROP ? "Drag-and-Drop" : "Paste";
    CLIP_BLOCK block;
    Clip_InitBlock(&block);
    CLIP_HEADER h;
    const uint8_t* cur = nullptr;
    const uint8_t* end = nullptr;
    // -2 stands for unusable data, -1 for a limit that was reached. Starting at -2 means that a
    // block which can't be opened, or a kind that can't be pasted, ends in the message below
    // without a snapshot being pushed.
    int r = -2;
    const EDIT_KIND_OPS* ops = nullptr;
    if (Clip_GetBlockFromObject(&block, Clip_FullFormat(), data) &&
        Clip_OpenFullBlock(&block, &h, Lang_ProjectTable(), &cur, &end) == 1 &&
        (ops = Edit_KindOps(h.kind)) != nullptr && ops->fromClip)
        r = 0;
    int pasted = 0;
    if (r == 0) {
        UNDO_STACK* undo = Undo_GetStack();
        bool snapped = undo && (undo->flags & UNDO_ENABLED) &&
                       Undo_Push(undo, op == EDIT_DROP ? "Drag-Drop" : "Paste") == 0;
        char msg[80] = {};
        for (int i = 0; i < h.count && r >= 0 && !Pending(u); ++i) {
            // The manager advances cur past the record it read and returns the new object's
            // number. The next record goes right behind it: a return of 3 makes the next target 4,
            // which keeps the objects in their clipboard order.
            r = ops->fromClip(&cur, end, at, msg, owner);
            if (r > 0) {
                ++pasted;
                at = r + 1;
            }
        }
        if (r == -2) BackToSnapshot(undo, snapped);
        // Reaching a limit keeps what was already pasted, unlike malformed data. msg holds the end
        // of the sentence, supplied by the kind's manager.
        if (r == -1 && !Pending(u)) {
            std::string text = "Unable to complete operation because the maximum ";
            text += msg;
            pui::MessageBox(owner, text, caption, pui::kMbOk);
        }
    }
    if (block.handle) Clip_ReleaseBlock(&block);
    if (r == -2 && !Pending(u))
        pui::MessageBox(owner,
                        "Unable to complete operation because the clipboard conents were not a "
                        "current Zentriq object",
                        caption, pui::kMbOk);
    return r < 0 ? r : (pasted ? 1 : 0);
}

} // namespace

// The test behind Insert New, Paste and Drop, and the first step of the two actions below. It
// returns the target in the object tree or in the active document, 0 when there is none. The
// outputs are cleared before any check, so a caller can read them after every return.
int Edit_PasteDrop(DOC_LIST* l, const pui::ClipData* data, const uint32_t* entry, int op, int act,
                   int sameQsts, int doneThanks, int* pageOut, int* sameProjectOut,
                   uint32_t* kindOut, pui::Wnd* owner) {
    MORVELL_UTIL* u = U(l);
    if (pageOut) *pageOut = 0;
    if (sameProjectOut) *sameProjectOut = 0;
    if (kindOut) *kindOut = 0;
    if (Refuse(u, kSrcPasteDrop)) return 0;
    if (!l) return Fail(u, kSrcPasteDrop, 0xD003), 0;
    if (op < EDIT_INSERT_NEW || op > EDIT_DROP) return Fail(u, kSrcPasteDrop, 0xD005), 0;
    int r = 0;
    if (l->activeDoc == DOC_ACTIVE_TREE) {
        // The object tree has no pasting as the same questions, so that request yields 0 there.
        if (!sameQsts) r = TreeTarget(l, data, entry, op, act, sameProjectOut, kindOut, owner);
    } else if (l->activeDoc >= 1) {
        r = DocTarget(l, data, op, act, sameQsts, doneThanks, pageOut, kindOut, owner);
    }
    return Leave(u, kSrcPasteDrop) ? 0 : r;
}

// Runs the test with act set, so reminders and questions appear here, and then pastes at the
// position it returned. The result is 1 when something was pasted and 0 when nothing was; a
// negative code from the tree's paste is passed on.
int Edit_DoPasteDrop(DOC_LIST* l, const pui::ClipData* data, const uint32_t* entry, int op,
                     int sameQsts, pui::Wnd* owner) {
    MORVELL_UTIL* u = U(l);
    if (Refuse(u, kSrcDoPasteDrop)) return 0;
    if (!l) return Fail(u, kSrcDoPasteDrop, 0xD003), 0;
    if (!data) return Fail(u, kSrcDoPasteDrop, 0xD001), 0;
    if (op != EDIT_PASTE && op != EDIT_DROP) return Fail(u, kSrcDoPasteDrop, 0xD005), 0;
    int page = 0, same = 0;
    int pos = Edit_PasteDrop(l, data, entry, op, 1, sameQsts, 0, &page, &same, nullptr, owner);
    if (pos == 0 || Pending(u)) return Leave(u, kSrcDoPasteDrop), 0;
    int r = 0;
    if (l->activeDoc == DOC_ACTIVE_TREE) {
        r = PasteTreeData(l, data, op, pos, owner);
    } else {
        DOCUMENT* d = Proj_GetDoc(l, l->activeDoc);
        int mode = 0;
        // The test reports only the position and page, so the selection mode is read again for the
        // tile paste.
        Doc_GetNthSelTile(d, 1, &mode, nullptr);
        r = Tile_PasteData(data, l->activeDoc, pos, mode, page, sameQsts, op == EDIT_DROP, owner);
        // The tile paste reports success as 0, which is this function's value for nothing done, so
        // it is turned into 1.
        if (r == 0) r = 1;
    }
    // A paste that met malformed data went back to its snapshot, which put
    // other managers in place: the list is asked for again. The update that
    // formats the documents once comes after the paste for the same reason.
    l = Docs();
    if (l && !Pending(u)) {
        int level = Proj_BeginUpdate(l);
        Proj_SetCurQstnr(l, 0);
        if (level) Proj_EndUpdate(l, level, owner, 1);
    }
    return Leave(u, kSrcDoPasteDrop) ? 0 : r;
}

// Moves dragged objects to the drop target within the same project. The local block is checked
// completely before the update and the snapshot begin, so unsound data leaves the project and its
// undo stack as they were.
int Edit_TreeMove(DOC_LIST* l, const pui::ClipData* data, const uint32_t* entry, pui::Wnd* owner) {
    MORVELL_UTIL* u = U(l);
    if (Refuse(u, kSrcTreeMove)) return 0;
    if (!l) return Fail(u, kSrcTreeMove, 0xD003), 0;
    if (!data) return Fail(u, kSrcTreeMove, 0xD001), 0;
    int same = 0;
    uint32_t kind = 0;
    int to = Edit_PasteDrop(l, data, entry, EDIT_DROP, 1, 0, 0, nullptr, &same, &kind, owner);
    if (Pending(u)) return Leave(u, kSrcTreeMove), 0;
    if (!same) return Fail(u, kSrcTreeMove, MVERR_DATA), 0;
    if (to == 0) return 0;
    const EDIT_KIND_OPS* ops = Edit_KindOps(kind);
    // The local block is the program's own, but it is read as any outside
    // data: a whole header of the target's kind, as many numbers as it
    // counts, each naming an object that may move.
    CLIP_BLOCK block;
    Clip_InitBlock(&block);
    CLIP_HEADER h;
    std::vector<int> numbers;
    bool sound = false;
    const uint8_t* cur = Clip_GetBlockFromObject(&block, Clip_LocalFormat(), data);
    const uint8_t* end = cur ? cur + block.size : nullptr;
    // The numbers take two bytes each, so a count of 3 needs at least 6 bytes after the header.
    // The product is taken in 64 bits so that a huge count can't overflow and pass the test.
    if (cur && ops && ops->move && Clip_ReadHeader(&h, Clip_LocalFormat(), &cur, end) &&
        h.kind == kind && h.count >= 1 && int64_t(h.count) * 2 <= end - cur) {
        const int count = ops->count ? ops->count() : 0;
        sound = true;
        for (int i = 0; i < h.count && sound; ++i) {
            int n = pbase::LoadI16(cur + 2 * i);
            // A kind that can't tell its count gets 0, which makes every number fail. One bad
            // number rejects the whole move, not just its own object.
            sound = n >= 1 && n <= count && !(ops->builtIn && ops->builtIn(n));
            numbers.push_back(n);
        }
    }
    if (block.handle) Clip_ReleaseBlock(&block);
    if (!sound) return Fail(u, kSrcTreeMove, MVERR_DATA), 0;
    int level = Proj_BeginUpdate(l);
    Undo_Push(Undo_GetStack(), "Move");
    for (int n : numbers) {
        if (Pending(u)) break;
        ops->move(to, n);
    }
    if (!Pending(u)) Proj_SetCurQstnr(l, 0);
    if (level) Proj_EndUpdate(l, level, owner, 0);
    return Leave(u, kSrcTreeMove) ? 0 : 1;
}

// Gives the page and the point on it that new objects are placed at in the current view. The three
// outputs are written only on success; on failure the error code is returned and they keep their
// values.
int View_GetCenterPos(DOC_LIST* l, int32_t* page, int32_t* x, int32_t* y) {
    MORVELL_UTIL* u = U(l);
    if (Refuse(u, kSrcCenterPos)) return TopErr(u);
    if (!page || !x || !y) return Fail(u, kSrcCenterPos, 0xD001);
    DOCUMENT* d = l && l->activeDoc >= 1 ? Proj_GetDoc(l, l->activeDoc) : nullptr;
    if (!d) return Fail(u, kSrcCenterPos, MVERR_DATA);
    // The view's page area as the last layout measured it; the window's
    // client rectangle (which also holds the scroll bars) only before that.
    pui::Rect view{d->viewRect[0], d->viewRect[1], d->viewRect[2], d->viewRect[3]};
    auto* w = static_cast<pui::Wnd*>(d->viewWnd);
    if (view.right <= view.left && w && pui::IsWindow(w)) view = w->ClientRect();
    int p = 1, px = 0, py = 0;
    Doc_ViewPointToPage(d, &p, &px, &py, (view.left + view.right) / 4,
                        (view.top + view.bottom) / 2);
    if (Leave(u, kSrcCenterPos)) return TopErr(u);
    const int height = d->paperHeight;
    // Carries a point below the paper's bottom edge over to the following pages. With a height of
    // 1000, page 1 and py 2300 become page 3 and py 300. The test of height keeps an unset paper
    // size from looping forever.
    while (height > 0 && py > height) {
        p = p < 1 ? 1 : p + 1;
        py -= height;
    }
    if (p < 1) p = 1;
    if (py < 0) py = 0;
    if (px < 0) px = 0;
    if (px > d->paperWidth) px = d->paperWidth;
    *page = p;
    *x = px;
    *y = py;
    return 0;
}
