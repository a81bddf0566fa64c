// Delete, Cut, Copy and Drag of the selection, the managed-tile check and the
// document helpers of the edit operations.
#include "editing/edit_ops.h"

#include "appstate/appglob.h"
#include "appstate/objkind.h"
#include "app/objtree.h"
#include "editing/edit_util.h"
#include "platform/base/codec.h"
#include "platform/ui/seam.h"
#include "platform/ui/system.h"
#include "project/curqst.h"
#include "project/docformat.h"
#include "project/doclist.h"
#include "project/docops.h"
#include "project/docview.h"
#include "project/projchange.h"
#include "project/projhist.h"
#include "project/project.h"
#include "project/projutil.h"
#include "project/undo.h"
#include "questionnaire/languages.h"
#include "questionnaire/lang_file.h"
#include "questionnaire/qst_store.h"
#include "report/edit_kinds.h"
#include "tiles/tile_auto.h"
#include "tiles/tile_caption.h"
#include "tiles/tile_clip.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_paste.h"
#include "tiles/tile_refs.h"
#include "tiles/tile_select.h"
#include "tiles/tile_text.h"

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace projutil;
using namespace editutil;

namespace {

// Decides whether the current selection may be deleted, cut, copied or dragged, and then does it,
// for objects picked in the tree or tiles picked in a document. Edit_CanDelCutCopy gives just the
// answer, while Edit_DelCutCopy repeats the test interactively, hands the data to the clip source
// and deletes last. Tree entries are judged one by one and their refusals gathered in a TREE_TEST,
// which also shapes the confirmation question. Tiles managed by the document settings must first
// be turned into ordinary ones, with the user's consent. Errors travel in the shared utility
// state, which the loops poll through Pending.
constexpr uint16_t kSrcCanDelCutCopy = 0x5271;
constexpr uint16_t kSrcDelCutCopy = 0x5272;
constexpr uint16_t kSrcSizeClipData = 0x52E0;
constexpr uint16_t kSrcWriteClipData = 0x52E1;
constexpr uint16_t kSrcDeleteSel = 0x52E2;
constexpr uint16_t kSrcCheckManaged = 0x52E8;
constexpr uint16_t kSrcFillLangTexts = 0x521C;
constexpr uint16_t kSrcFindItemTileUser = 0xD113;

// View mode 1 edits the page graphics and mode 2 the body; other modes have no list, which callers
// must treat as nothing selected.
TILE_LIST* CurrentList(const DOCUMENT* d) {
    if (!d) return nullptr;
    if (d->viewMode == 1) return d->pageGraphics;
    if (d->viewMode == 2) return d->body;
    return nullptr;
}

// A tile that cannot be resolved gives 0, the same answer the callers read as not managed.
int TileGroup(TILE_LIST* list, int n) {
    TILE_REF r;
    if (!Tile_GetRef(list, &r, n, Qst_ProjectStore())) return 0;
    return Tile_AutoTypeGroup(Tile_GetAutoType(&r));
}

// The leading managed tiles of the body (title, logo and welcome groups) and
// the first tile of its trailing run of thanks-page tiles (0 when none).
void ManagedRuns(TILE_LIST* body, int* leading, int* thanksFrom) {
    *leading = 0;
    *thanksFrom = 0;
    // With groups 1, 2, 0, 0, 3, 3 the first loop stops after two tiles, so leading is 2. The
    // second walks back from 6 to 4, so thanksFrom is 5.
    int n = body ? body->count : 0;
    while (*leading < n) {
        int g = TileGroup(body, *leading + 1);
        if (g != 1 && g != 2) break;
        ++*leading;
    }
    int t = n;
    while (t > *leading && TileGroup(body, t) == 3)
        --t;
    if (t < n) *thanksFrom = t + 1;
}

const char* GroupName(int g) {
    static const char* const kNames[] = {
        "", "title or logo", "welcome page", "thanks page", "page header", "page footer"};
    return g >= 1 && g <= 5 ? kNames[g] : "";
}

// The selected tiles of a list, highest number first, so that deleting them
// in turn leaves the numbers of those still to go as they are.
std::vector<int> SelectedDescending(TILE_LIST* list) {
    std::vector<int> v;
    // Entries outside the list are dropped, and duplicates are removed after the sort so that no
    // tile is deleted twice. The last element is therefore the lowest selected tile.
    for (int i = 1; list && i <= list->selCount; ++i) {
        int t = Tile_GetNthSel(list, i, nullptr, nullptr);
        if (t >= 1 && t <= list->count) v.push_back(t);
    }
    std::sort(v.begin(), v.end(), std::greater<int>());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

// ---- The tree's test ----

struct TREE_TEST {
    bool lockQ = false, lockR = false;
    uint32_t marks = 0; // reminder bits of the built-in and automatic refusals
    bool usedInTiles = false, hasData = false;
    std::string docMsg;
};

// Kinds without a store or list count as 0, which makes every number fail the range tests of the
// callers. For grids this counts slots, and a slot may be unused, so the in-use flag has to be
// tested separately.
int CountOf(uint32_t kind) {
    DOC_LIST* l = Docs();
    QST_STORE* s = Qst_ProjectStore();
    switch (kind) {
    case OBJ_DOCS:
        return l ? l->count : 0;
    case OBJ_QST:
        return s ? Qst_Count(s) : 0;
    case OBJ_GRID:
        return s ? s->gridSlots : 0;
    default:
        return Edit_KindCount(kind);
    }
}

// Whether one tree entry passes; marks and messages go into t.
bool TreeEntryPasses(DOC_LIST* l, uint32_t kind, int n, int op, int interactive, pui::Wnd* owner,
                     TREE_TEST& t) {
    if (n < 1 || n > CountOf(kind)) return false;
    const bool del = op == EDIT_DELETE, cut = op == EDIT_CUT;
    QST_STORE* store = Qst_ProjectStore();
    switch (kind) {
    case OBJ_DOCS: {
        DOCUMENT* d = Proj_GetDoc(l, n);
        const bool qstnr = Doc_Kind(d) == DOC_QSTNR;
        // The comma expression records the lock and then returns false; the same form is used for
        // the refusals below.
        if (LockedQ()) return t.lockQ = true, false;
        if (!qstnr && LockedR()) return t.lockR = true, false;
        // Documents cannot be cut or copied from the tree. A cut of an automatic report still
        // leaves its mark so that the user can be told why.
        if (cut) {
            if (!qstnr && d->rpt && (d->rpt->flags & (RPT_EXSUMM | RPT_DATA_TABLE)))
                t.marks |= kRemindAutoReport;
            return false;
        }
        if (!del) return false;
        const int refusal = Edit_DocDeleteCheck(l, n, interactive, owner, &t.docMsg);
        // Only positive results are reminder bits. A result of -1 means no such document or a
        // refusal already explained in a message box, and merging it would set every bit.
        if (refusal > 0) t.marks |= uint32_t(refusal);
        return refusal == 0;
    }
    case OBJ_QST: {
        if (LockedQ()) return t.lockQ = true, false;
        if (!del) return false;
        // Questions inside a grid, role questions and those used by logins are refused without a
        // mark. Use in tiles or stored answers does not refuse the deletion; it only adds to the
        // confirmation text.
        const QST_RCD* q = Qst_Get(store, n);
        if (!q || q->grid != 0 || Qst_IsRoleQst(store, n) || Proj_IsQstUsedByLogins(l, n))
            return false;
        if (Proj_FindItemTileUser(l, OBJ_QST, n)) t.usedInTiles = true;
        if (q->flags & QST_F_ANSWERED) t.hasData = true;
        return true;
    }
    case OBJ_GRID: {
        if (LockedQ()) return t.lockQ = true, false;
        if (!del) return false;
        const GRID_RCD* g = Qst_GridSlot(store, n);
        if (!g || !(g->flags & GRID_F_IN_USE)) return false;
        if (Proj_FindItemTileUser(l, OBJ_GRID, n)) t.usedInTiles = true;
        return true;
    }
    default:
        break;
    }
    const EDIT_KIND_OPS* ops = Edit_KindOps(kind);
    if (!ops) return false;
    const uint8_t locks = Edit_KindLocks(kind);
    if ((locks & EDIT_LOCK_QSTNR) && LockedQ()) return t.lockQ = true, false;
    if ((locks & EDIT_LOCK_RPT) && LockedR()) return t.lockR = true, false;
    if (del || cut) {
        // A kind without a deleteRefusal function accepts the deletion. Otherwise any nonzero
        // result is kept as reminder bits, and the entry fails.
        uint32_t refusal = ops->deleteRefusal ? ops->deleteRefusal(n) : 0;
        if (refusal) return t.marks |= refusal, false;
        return true;
    }
    if (op == EDIT_COPY) return true;
    // Copying was let through above, so the built-in test concerns the remaining operations, such
    // as a drag.
    if (ops->builtIn && ops->builtIn(n)) return t.marks |= kRemindFirstBuiltIn, false;
    return true;
}

// Returns how many selected objects pass and, if asked, lists them in passed. Refusals can replace
// that count by the result of Refusal or by 0 or 1, so a nonzero answer alone does not prove that
// anything passed; Edit_DelCutCopy checks the list as well.
int TreeTest(DOC_LIST* l, int op, int interactive, pui::Wnd* owner, std::string* msg,
             std::vector<int>* passed) {
    const OBJ_TREE_SEL& sel = ObjTree_GetSel();
    if (sel.kind == 0 || sel.count == 0 || (op == EDIT_DRAG && sel.count > 1)) return 0;
    TREE_TEST t;
    int count = 0;
    for (int n : sel.numbers) {
        // An object in use is neither cut nor deleted (questions and grids
        // take their tiles with them).
        if ((op == EDIT_DELETE || op == EDIT_CUT) && sel.kind != OBJ_QST && sel.kind != OBJ_GRID &&
            n >= 1 && Proj_IsItemInUse(sel.kind, n)) {
            if (interactive && !Shown(kRemindInUse)) {
                pui::Beep();
                Edit_Remind(App_GetOptions(), kRemindInUse, owner, 0);
            }
            return 0;
        }
        if (Pending(U(l))) return 0;
        if (TreeEntryPasses(l, sel.kind, n, op, interactive, owner, t)) {
            ++count;
            if (passed) passed->push_back(n);
        }
        if (Pending(U(l))) return 0;
    }
    // A lock met by one entry decides for the whole selection, and it goes before the reminders.
    // If both locks were met, the questionnaire lock is the one reported.
    if (t.lockQ || t.lockR) {
        return Refusal(t.lockQ ? kRemindLockQ : kRemindLockR, interactive, 1, owner);
    }
    if (t.marks) {
        // Without interaction the answer stays 1 while the matching reminder is still unseen, so
        // that the command remains available and choosing it can bring up the explanation. Once it
        // has been shown the answer is 0.
        if (!interactive) {
            for (uint32_t bit : {kRemindBuiltIn, kRemindFirstBuiltIn, kRemindAutoGroup,
                                 kRemindOnlyQstnr, kRemindMaster, kRemindAutoReport})
                if (t.marks & bit) return Shown(bit) ? 0 : 1;
        }
        // Interactively the first unseen reminder ends the test. If all of them have been seen,
        // the entries that passed still go ahead without the refused ones.
        for (uint32_t bit : {kRemindBuiltIn, kRemindFirstBuiltIn, kRemindAutoReport,
                             kRemindAutoGroup, kRemindOnlyQstnr, kRemindMaster})
            if ((t.marks & bit) && !Shown(bit)) return Refusal(bit, 1, 0, owner);
    }
    if (msg) {
        *msg = t.docMsg;
        // The question text replaces the document text; both cannot arise together because a
        // selection has one kind. With both flags set the two reasons are joined by " and ".
        if (t.usedInTiles || t.hasData) {
            *msg = "The question(s) selected for deletion ";
            if (t.usedInTiles) *msg += "are used in questionnaire tiles";
            if (t.usedInTiles && t.hasData) *msg += " and ";
            if (t.hasData) *msg += "have data in the database";
            *msg += ".  Delete will remove these references to the questions too.\r\n\r\nAre you "
                    "sure you want to remove them?";
        }
    }
    return count;
}

// ---- The document's test ----

int DocTest(DOC_LIST* l, int op, int interactive, pui::Wnd* owner) {
    DOCUMENT* d = Proj_GetDoc(l, l->activeDoc);
    if (!d) return 0;
    const bool rpt = Doc_Kind(d) == DOC_RPT;
    if (rpt ? LockedR() : LockedQ()) {
        return Refusal(rpt ? kRemindLockR : kRemindLockQ, interactive, 1, owner);
    }
    TILE_LIST* list = CurrentList(d);
    if (!list || (d->viewFlags & EDIT_VIEW_FORMAT_PENDING)) return 0;
    if (list->selCount < 1 || Tile_GetNthSel(list, 1, nullptr, nullptr) < 1) return 0;
    if (Tile_IsHandleSel(list)) return 0;
    // The managed-tile check may ask the user and convert tiles, so it is left out of a silent
    // test. The count is read after it.
    if (interactive && !Edit_CheckManagedTiles(d, op, owner)) return 0;
    return list->selCount;
}

bool IsComponent(uint32_t kind) {
    return Edit_KindOps(kind) != nullptr;
}

} // namespace

// ---- Tests and actions ----

int Edit_DocDeleteCheck(DOC_LIST* l, int n, int interactive, pui::Wnd* owner, std::string* msg) {
    if (msg) msg->clear();
    DOCUMENT* d = Proj_GetDoc(l, n);
    if (!d) return -1;
    const bool qstnr = Doc_Kind(d) == DOC_QSTNR;
    if (!qstnr && d->rpt && (d->rpt->flags & (RPT_EXSUMM | RPT_DATA_TABLE)))
        return kRemindAutoReport;
    // The last questionnaire is tested before the current one, so a project with a single
    // questionnaire reports that reason even though it may also be the current one.
    if (qstnr && Proj_CountQstnrs(l) <= 1) return kRemindOnlyQstnr;
    if (qstnr && Proj_CurQstnrIndex(l) == n) return kRemindMaster;
    const char* name = d->name ? d->name : "";
    char text[700];
    // The forms test runs only interactively, because it explains itself in a message box. A
    // silent test can therefore answer 0 for a questionnaire that the real deletion then refuses.
    if (interactive && qstnr && Proj_QstnrHasForms(l, n)) {
        std::snprintf(text, sizeof text,
                      "You have asked to delete the questionnaire %d: %s from this project.  "
                      "However there are database forms using it so it cannot be deleted until "
                      "those forms are removed.",
                      n, name);
        pui::MessageBox(owner, text, "Document Delete", pui::kMbOk | pui::kMbIconWarning);
        return -1;
    }
    const char* word = qstnr ? "questionnaire" : "report";
    std::snprintf(text, sizeof text,
                  "You have asked to delete the %s %s from this project.  If you just want to hide "
                  "it temporarily, then cancel here and close the tabbed window "
                  "instead.\r\n\r\nOK to delete the %s?",
                  word, name, word);
    if (msg) *msg = text;
    return 0;
}

int Edit_CanDelCutCopy(DOC_LIST* l, int op, int interactive, pui::Wnd* owner, std::string* msg) {
    MORVELL_UTIL* u = U(l);
    if (msg) msg->clear();
    if (Refuse(u, kSrcCanDelCutCopy)) return 0;
    if (!l) return Fail(u, kSrcCanDelCutCopy, 0xD003), 0;
    if (op < EDIT_DELETE || op > EDIT_DRAG) return Fail(u, kSrcCanDelCutCopy, 0xD005), 0;
    // An active document that is neither the tree nor a number from 1 up gives 0, as does an error
    // raised during the test.
    int r = 0;
    if (l->activeDoc == DOC_ACTIVE_TREE)
        r = TreeTest(l, op, interactive, owner, msg, nullptr);
    else if (l->activeDoc >= 1)
        r = DocTest(l, op, interactive, owner);
    return Leave(u, kSrcCanDelCutCopy) ? 0 : r;
}

// Works out the exact byte counts that Edit_DelCutCopy later compares with what was written, so
// each part written there must be counted here. Both sizes are zeroed first and stay 0 on failure;
// localSize also stays 0 unless it is a drag.
int Edit_SizeClipData(uint32_t kind, const std::vector<int>& numbers, int drag, int32_t* fullSize,
                      int32_t* localSize) {
    MORVELL_UTIL* u = U();
    if (fullSize) *fullSize = 0;
    if (localSize) *localSize = 0;
    if (Refuse(u, kSrcSizeClipData)) return 0;
    const EDIT_KIND_OPS* ops = Edit_KindOps(kind);
    if (!fullSize || !localSize) return Fail(u, kSrcSizeClipData, 0xD005), 0;
    if (!ops || !ops->clipSize || !ops->toClip) return Fail(u, kSrcSizeClipData, 0xD005), 0;
    CLIP_HEADER h;
    Clip_InitHeader(&h, kind, 1, int(numbers.size()), kClipTreeDoc, 0);
    const uint32_t full = Clip_FullFormat();
    // The sum is kept in 64 bits so that a large selection is caught by the limit test before it
    // is narrowed to 32.
    int64_t size = Clip_HeaderSize(&h, full) + Lang_SizeClipTable(Lang_ProjectTable(), full);
    for (int n : numbers) {
        size += ops->clipSize(n);
        if (Pending(u)) break;
    }
    if (Leave(u, kSrcSizeClipData)) return 0;
    if (size > kClipMaxBlock) return Fail(u, kSrcSizeClipData, MVERR_LIMIT), 0;
    *fullSize = int32_t(size);
    // The local form holds just a header and a two-byte number for each object, so three objects
    // add 6 bytes to the header.
    if (drag) *localSize = int32_t(Clip_HeaderSize(&h, Clip_LocalFormat()) + 2 * numbers.size());
    return 1;
}

// Appends the objects and moves the caller's pointers past them. The headers and the language
// table must already be written, and the blocks must have been sized by Edit_SizeClipData for the
// same numbers, since no bounds are checked here.
void Edit_WriteClipData(uint32_t kind, const std::vector<int>& numbers, uint8_t** full,
                        uint8_t** local) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcWriteClipData)) return;
    const EDIT_KIND_OPS* ops = Edit_KindOps(kind);
    if (!ops || !ops->toClip || !full || !*full) return void(Fail(u, kSrcWriteClipData, 0xD005));
    for (int n : numbers) {
        ops->toClip(full, n);
        if (Pending(u)) break;
        if (local && *local) {
            pbase::StoreI16(*local, int16_t(n));
            *local += 2;
        }
    }
    Leave(u, kSrcWriteClipData);
}

void Edit_DeleteSel(DOC_LIST* l, int op, pui::Wnd* owner, const std::string& msg,
                    const std::vector<int>& passed) {
    MORVELL_UTIL* u = U(l);
    if (Refuse(u, kSrcDeleteSel)) return;
    if (!l) return void(Fail(u, kSrcDeleteSel, 0xD003));
    if (op != EDIT_DELETE && op != EDIT_CUT) return void(Fail(u, kSrcDeleteSel, 0xD005));
    // The question comes before any undo step or deletion, so answering No leaves the project
    // untouched. An empty message deletes without asking.
    if (!msg.empty() &&
        pui::MessageBox(owner, msg, "Delete", pui::kMbYesNo | pui::kMbIconQuestion) != pui::kIdYes)
        return;
    const std::string start = op == EDIT_DELETE ? "Delete " : "Cut ";
    UNDO_STACK* undo = Undo_GetStack();
    if (l->activeDoc == DOC_ACTIVE_TREE) {
        const uint32_t kind = ObjTree_GetSel().kind;
        const char* word = kind == OBJ_DOCS   ? "Document"
                           : kind == OBJ_QST  ? "Question"
                           : kind == OBJ_GRID ? "Question Grid"
                                              : Edit_KindUndoWord(kind);
        const EDIT_KIND_OPS* ops = Edit_KindOps(kind);
        // The highest number first: each deletion renumbers the objects after
        // it, never those still to go.
        std::vector<int> order = passed;
        std::sort(order.begin(), order.end(), std::greater<int>());
        for (int n : order) {
            // The range is tested again for each object because the count shrinks as the loop
            // deletes. In the tree every object gets its own undo step, while the tiles further
            // down share one.
            if (n < 1 || n > CountOf(kind)) continue;
            Undo_Push(undo, (start + (word ? word : "")).c_str());
            if (Pending(u)) break;
            if (kind == OBJ_DOCS)
                Proj_CloseDeleteDoc(l, n);
            else if (kind == OBJ_QST)
                Qst_Delete(Qst_ProjectStore(), n);
            else if (kind == OBJ_GRID)
                Grid_Delete(Qst_ProjectStore(), n);
            else if (ops && ops->remove)
                ops->remove(n);
            if (Pending(u)) break;
        }
    } else if (DOCUMENT* d = Proj_GetDoc(l, l->activeDoc)) {
        TILE_LIST* list = CurrentList(d);
        std::vector<int> tiles = SelectedDescending(list);
        if (!tiles.empty()) {
            Undo_Push(undo, (start + "Tile").c_str());
            const int doc = l->activeDoc;
            // The selection goes first, so that no deletion renumbers the
            // selection of the tiles still to go; the tile that then stands
            // at the first deleted place is selected, as the deletions of a
            // selection leave it.
            Tile_ClearSel(list, doc);
            for (int n : tiles) {
                if (Pending(u)) break;
                // The page graphics are passed along only when the body is being edited; for a
                // deletion in the page graphics themselves there is no second list.
                Tile_Delete(list, n, list == d->body ? d->pageGraphics : nullptr, doc, 0);
            }
            if (!Pending(u)) {
                Tile_ClearSel(list, doc);
                // For tiles 7, 5 and 2 the last element is 2, so whatever now stands at place 2 is
                // selected. If fewer than two tiles remain, nothing is.
                if (tiles.back() <= list->count) Tile_Select(list, tiles.back(), 0, doc);
            }
            View_InvalidateDoc(d, doc, nullptr);
        }
    }
    Leave(u, kSrcDeleteSel);
}

// Tests, then writes the clip data, then deletes. Only a plain delete may come without a data
// source. Returns 1 when the steps ran through and 0 on a refusal or error.
int Edit_DelCutCopy(DOC_LIST* l, int op, pui::Wnd* owner, pui::ClipData* source) {
    MORVELL_UTIL* u = U(l);
    if (Refuse(u, kSrcDelCutCopy)) return 0;
    if (!l) return Fail(u, kSrcDelCutCopy, 0xD003), 0;
    if (op < EDIT_DELETE || op > EDIT_DRAG || (op != EDIT_DELETE && !source))
        return Fail(u, kSrcDelCutCopy, 0xD005), 0;
    const bool tree = l->activeDoc == DOC_ACTIVE_TREE;
    std::string msg;
    std::vector<int> passed;
    int count = tree ? TreeTest(l, op, 1, owner, &msg, &passed) : DocTest(l, op, 1, owner);
    if (Leave(u, kSrcDelCutCopy) || count == 0) return 0;
    // A refusal explained by an unseen reminder already ended above; what is
    // left of a tree test are the objects that passed.
    if (tree && passed.empty()) return 0;
    if (op != EDIT_DELETE) {
        source->Clear();
        if (tree) {
            const uint32_t kind = ObjTree_GetSel().kind;
            // Documents, questions and grids that have no component operations stop here, after
            // the source has been cleared.
            if (!IsComponent(kind)) return 0;
            int32_t fullSize = 0, localSize = 0;
            if (!Edit_SizeClipData(kind, passed, op == EDIT_DRAG, &fullSize, &localSize))
                return Leave(u, kSrcDelCutCopy), 0;
            CLIP_HEADER h;
            Clip_InitHeader(&h, kind, 1, int(passed.size()), kClipTreeDoc, 0);
            CLIP_BLOCK blocks[2];
            Clip_InitBlock(&blocks[0]);
            Clip_InitBlock(&blocks[1]);
            const uint32_t full = Clip_FullFormat(), local = Clip_LocalFormat();
            uint8_t* pf = Clip_AllocBlock(&blocks[0], full, fullSize);
            // Only a drag has a local size, so for cut and copy the second block stays empty and
            // every later step has to allow for a null pointer.
            uint8_t* pl = localSize ? Clip_AllocBlock(&blocks[1], local, localSize) : nullptr;
            uint8_t* cf = pf;
            uint8_t* cl = pl;
            // The write order matches the sizes added up in Edit_SizeClipData: header, language
            // table, then the objects. The running pointers cf and cl move on while pf and pl keep
            // the starts for the length check.
            if (pf && (pl || !localSize)) {
                Clip_WriteHeader(&h, full, &cf);
                Lang_ToClipTable(Lang_ProjectTable(), full, &cf);
                if (pl) Clip_WriteHeader(&h, local, &cl);
                Edit_WriteClipData(kind, passed, &cf, pl ? &cl : nullptr);
            }
            // Only a block written to its last byte goes to the data source.
            bool whole = !Pending(u) && pf && cf == pf + fullSize && (!pl || cl == pl + localSize);
            for (CLIP_BLOCK& b : blocks) {
                if (whole && b.size > 0) Clip_PutBlockToSource(&b, source, 0);
                // Released whether or not the block was put into the source, so an incomplete
                // write does not leave its handle behind.
                if (b.handle) Clip_ReleaseBlock(&b);
            }
            if (!whole) return Leave(u, kSrcDelCutCopy), 0;
        } else if (!Tile_CopySel(l->activeDoc, op == EDIT_DRAG, source)) {
            return Leave(u, kSrcDelCutCopy), 0;
        }
    }
    // Deletion comes after the data has reached the source, so a cut whose copy fails has removed
    // nothing.
    if (op == EDIT_DELETE || op == EDIT_CUT) {
        int level = Proj_BeginUpdate(l);
        Edit_DeleteSel(l, op, owner, msg, passed);
        // The current questionnaire is set again inside the update, since the deletion may have
        // changed the documents; after an error this is skipped, but an update that was begun is
        // still ended.
        if (!Pending(u)) Proj_SetCurQstnr(l, 0);
        if (level) Proj_EndUpdate(l, level, owner, 0);
    }
    return Leave(u, kSrcDelCutCopy) ? 0 : 1;
}

// ---- Managed tiles ----

bool Edit_CheckManagedTiles(DOCUMENT* d, int op, pui::Wnd* owner) {
    MORVELL_UTIL* u = U();
    if (op == EDIT_COPY || Refuse(u, kSrcCheckManaged)) return true;
    if (op < EDIT_DELETE || op > EDIT_DROP) return Fail(u, kSrcCheckManaged, 0xD005), true;
    if (!d) return true;
    TILE_LIST* list = nullptr;
    if (d->viewMode == 1) {
        // In the page graphics view only deleting and cutting are checked.
        if (op != EDIT_DELETE && op != EDIT_CUT) return true;
        list = d->pageGraphics;
    } else if (d->viewMode == 2) {
        list = d->body;
    }
    if (!list) return true;
    char text[300];
    int group = 0;
    if (op >= EDIT_INSERT_NEW) {
        int mode = 0;
        int m = Tile_GetNthSel(list, 1, &mode, nullptr);
        int leading = 0, thanksFrom = 0;
        ManagedRuns(list, &leading, &thanksFrom);
        int examined = 0;
        const char* place = "";
        // Mode 0 stands for the place before tile m, other modes for the place after it. With
        // leading 2 and thanksFrom 5, a place before tile 2 is caught but after it is free; before
        // tile 5 is free but after it is caught.
        if (leading > 0 && m > 0 && (m < leading || (m == leading && mode == 0))) {
            examined = 1;
            place = "before or between";
        } else if (thanksFrom > 0 && (m > thanksFrom || (m == thanksFrom && mode != 0))) {
            examined = list->count;
            place = "between or after";
        }
        // The end tile of the run that was hit, the first or the last of the list, decides which
        // group is named and converted.
        if (examined) group = TileGroup(list, examined);
        if (!group) return true;
        std::snprintf(text, sizeof text,
                      "Cannot insert %s these %s tiles because they are being managed by the "
                      "Document, Properties menu.",
                      place, GroupName(group));
    } else {
        // The first managed tile found in the selection sets the group; any other managed group in
        // the same selection is not looked at.
        for (int i = 1; i <= list->selCount && !group; ++i) {
            int t = Tile_GetNthSel(list, i, nullptr, nullptr);
            if (t >= 1 && t <= list->count) group = TileGroup(list, t);
        }
        if (!group) return true;
        std::snprintf(text, sizeof text,
                      "Selected %s tile is currently being managed by the Document, Properties "
                      "menu and cannot be edited directly.",
                      GroupName(group));
    }
    std::string ask = text;
    ask += "\r\n\r\nYes: Converts these to ordinary in-line tiles and continues with your "
           "edits.\r\nNo: Leaves them alone and cancels this edit.";
    if (pui::MessageBox(owner, ask, "Document-Managed Tiles",
                        pui::kMbYesNo | pui::kMbIconWarning | pui::kMbDefButton2) != pui::kIdYes)
        return false;
    DOC_LIST* l = Docs();
    int level = l ? Proj_BeginUpdate(l) : 0;
    QST_STORE* store = Qst_ProjectStore();
    // Converts every tile of the group in the list, not just the selected ones, so that no part of
    // that screen stays managed.
    for (int t = 1; t <= list->count && !Pending(u); ++t) {
        TILE_REF r;
        if (!Tile_GetRef(list, &r, t, store)) continue;
        if (Tile_AutoTypeGroup(Tile_GetAutoType(&r)) == group) Tile_SetAutoType(&r, 0);
    }
    if (!Pending(u)) Proj_NotifyItemChanged(KIND_TILE, d->owner);
    if (level) Proj_EndUpdate(l, level, owner, 0);
    if (Leave(u, kSrcCheckManaged)) return false;
    // A drag stops even after the conversion and has to be started again; the other edits
    // continue.
    return op != EDIT_DRAG;
}

// ---- Document helpers ----

int Doc_GetNthSelTile(DOCUMENT* d, int n, int* mode, int* page) {
    if (mode) *mode = 0;
    if (page) *page = 0;
    TILE_LIST* list = CurrentList(d);
    return list ? Tile_GetNthSel(list, n, mode, page) : 0;
}

// Returns the number of the first body tile that uses the question or grid, searching the
// questionnaires in order, and puts the document's number in docOut. 0 means no user or an error;
// a kind other than question or grid is an error.
int Proj_FindItemTileUser(DOC_LIST* l, uint32_t kind, int item, int* docOut) {
    MORVELL_UTIL* u = U(l);
    if (docOut) *docOut = 0;
    if (Refuse(u, kSrcFindItemTileUser)) return 0;
    if (!l) return Fail(u, kSrcFindItemTileUser, 0xD003), 0;
    int cls = kind == OBJ_QST ? TILE_CLASS_QST : kind == OBJ_GRID ? TILE_CLASS_GRID : 0;
    if (!cls) return Fail(u, kSrcFindItemTileUser, 0xD005), 0;
    for (int n = 0; Proj_NextDoc(l, &n, DOC_QSTNR);) {
        DOCUMENT* d = Proj_GetDoc(l, n);
        if (!d->body) continue;
        int t = Tile_FindItemUser(d->body, cls, item, 0);
        if (Leave(u, kSrcFindItemTileUser)) return 0;
        if (t) {
            if (docOut) *docOut = n;
            return t;
        }
    }
    return 0;
}

// Fills only the question, question-box and grid tiles of the body; page graphics are not visited.
// A null document is an error, whereas a document without a body is simply skipped.
void Doc_FillTileLangTexts(DOCUMENT* d, int a, int b) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFillLangTexts)) return;
    if (!d) return void(Fail(u, kSrcFillLangTexts, 0xD003));
    TILE_LIST* body = d->body;
    QST_STORE* store = Qst_ProjectStore();
    for (int t = 1; body && t <= body->count && !Pending(u); ++t) {
        TILE_REF r;
        if (!Tile_GetRef(body, &r, t, store)) continue;
        int k = Tile_GetKind(&r);
        if (k == TILE_KIND_GRID || k == TILE_KIND_QST || k == TILE_KIND_QST_BOXES)
            Tile_FillUnsetLangTexts(&r, b, a);
    }
    Leave(u, kSrcFillLangTexts);
}
