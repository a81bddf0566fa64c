/*
 * Edits the project's document list: documents are inserted, deleted, moved and copied out, and
 * questionnaires get their web or kiosk settings replaced. Document numbers count from 1 while
 * slots count from 0, so document n sits in slot n - 1. An edit that shifts numbers changes the
 * slot array first and then calls Proj_RenumberItems, so that references held elsewhere follow.
 * Callers can bracket several edits between Proj_BeginUpdate and Proj_EndUpdate, which puts layout
 * off to the outermost end. A second array, entryDocs, holds separate questionnaire copies for
 * answer entry; it must be released before it can be built again.
 */
#include "project/docops.h"

#include <cstddef>
#include <cstring>

#include "answers/ans_access.h"
#include "answers/ans_db.h"
#include "appstate/appglob.h"
#include "project/docaccess.h"
#include "project/docformat.h"
#include "project/docview.h"
#include "project/kiosk.h"
#include "project/projchange.h"
#include "project/projutil.h"
#include "project/undo.h"
#include "project/websettings.h"
#include "questionnaire/qst_anspos.h"
#include "tiles/tile_listops.h"
#include "report/rpton.h"
#include "util/hook_call.h"

using namespace projutil;

namespace {

// These codes tell Refuse, Fail and Leave which operation is reporting. Proj_CloseDeleteDoc shares
// the delete code.
enum : uint16_t {
    kSrcDelete = 0x521D,
    kSrcInsert = 0x521E,
    kSrcCopyInto = 0x521F,
    kSrcMove = 0x5221,
    kSrcHasForms = 0x5224,
    kSrcSetKiosk = 0x5238,
    kSrcSetWeb = 0x523A,
    kSrcBegin = 0xD117,
    kSrcEnd = 0xD118,
    kSrcFreeEntry = 0xD12E,
    kSrcMakeEntry = 0xD12F,
};

MORVELL_UTIL* U() {
    return DocSet_Util();
}

// Every tile of both lists is marked for a full re-layout under document n.
void MarkAllTiles(DOCUMENT* d, int n) {
    if (d->pageGraphics) Tile_MarkUpdFrom(d->pageGraphics, 0, 4, n);
    if (d->body) Tile_MarkUpdFrom(d->body, 0, 4, n);
}

// The number is held by the document and by each tile list it has, so all of them are set
// together.
void SetOwner(DOCUMENT* d, int n) {
    d->owner = int16_t(n);
    if (d->pageGraphics) d->pageGraphics->owner = int16_t(n);
    if (d->body) d->body->owner = int16_t(n);
}

// Doc_Free handles the contents first; the block itself goes only if that left no error pending.
void FreeDocBlock(MORVELL_UTIL* u, DOCUMENT* d) {
    Doc_Free(d);
    if (!Pending(u)) FreeBlk(u, d);
}

// The questionnaire settings' record of one kind is freed with what it owns
// and the given one takes its place.
// field is the member's offset: the record is packed, so the pointer is
// copied in and out rather than reached through a typed address.
template <typename T>
int ReplaceSettings(DOCUMENT* d, T* rec, size_t field, int (*freeRec)(T**), uint16_t src) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, src)) return TopErr(u);
    if (!d) return Fail(u, src, 0xD003);
    if (!d->qstnr) return Fail(u, src, 0xD011);
    char* at = reinterpret_cast<char*>(d->qstnr) + field;
    T* old = nullptr;
    std::memcpy(&old, at, sizeof old);
    if (old) freeRec(&old);
    if (Pending(u)) return Leave(u, src);
    // The pointer itself is stored, so on success the document holds rec and the caller must not
    // free it. A null rec leaves the questionnaire without such settings. Passing the record
    // already in place is not allowed, since it has just been freed above.
    std::memcpy(at, &rec, sizeof rec);
    Proj_SetChanged(PROJ_CHG_CONTENT);
    return 0;
}

} // namespace

int Proj_InsertDoc(DOC_LIST* l, DOCUMENT* rec, int pos, int quiet) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcInsert)) return 0;
    if (!l) return Fail(u, kSrcInsert, 0xD003), 0;
    if (!rec) return Fail(u, kSrcInsert, 0xD001), 0;
    if (l->count >= DOC_LIST_MAX) return Fail(u, kSrcInsert, 0xD009), 0;
    // Any position outside the list means append: with 3 documents, 0 and 9 both become 4.
    if (pos < 1 || pos > l->count) pos = l->count + 1;
    DOCUMENT* d = AllocBlk<DOCUMENT>(u, long(sizeof(DOCUMENT)));
    if (!d) return Leave(u, kSrcInsert), 0;
    // The count is raised only further down, so a failed resize leaves the list as it was and only
    // the new block has to be given back.
    DOC_SLOT* docs = ReSizeBlk(u, l->docs, long(l->count + 1) * long(sizeof(DOC_SLOT)));
    if (!docs) {
        FreeBlk(u, d);
        return Leave(u, kSrcInsert), 0;
    }
    l->docs = docs;
    *d = *rec;
    d->util = u;
    SetOwner(d, pos);
    // Opens the gap at pos: with 3 documents and pos 2, two slots move up by one. When appending,
    // nothing moves.
    std::memmove(docs + pos, docs + pos - 1, size_t(l->count - (pos - 1)) * sizeof(DOC_SLOT));
    docs[pos - 1].doc = d;
    // Must be worked out before the count goes up, or the comparison would be off by one.
    const bool appended = pos == l->count + 1;
    l->count++;
    MarkAllTiles(d, pos);
    if (WEB_SETTINGS* w = Doc_WebSettings(d))
        if (Web_IsPagedMode(Web_SurveyMode(w))) w->flagsD |= WEB_D_REBUILD_PAGES;
    if (!quiet && !Pending(u)) {
        if (!appended) {
            // From 0 stands for an insertion at pos. An appended document shifts no other number,
            // so the other branch only records the change. A quiet insert does neither and leaves
            // that to the caller.
            Proj_RenumberItems(KIND_DOC, 0, pos);
        } else {
            Undo_MarkChanged(Undo_GetStack(), KIND_DOC);
            Proj_SetChanged(PROJ_CHG_OTHER);
        }
        if (!(l->options & DOCLIST_OPT_KEEP_UNUSED) && Proj_CountQstnrs(l) > 1)
            l->options |= DOCLIST_OPT_KEEP_UNUSED;
    }
    // Set after the renumbering, so the report's own document number ends as pos whatever that
    // call did to it. It is also set for quiet inserts.
    if (Doc_Kind(d) == DOC_RPT && d->rpt && d->rpt->reportOn)
        static_cast<REPORT_ON*>(d->rpt->reportOn)->doc = int16_t(pos);
    if (Pending(u)) return Leave(u, kSrcInsert), 0;
    return pos;
}

int Proj_DeleteDoc(DOC_LIST* l, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcDelete)) return TopErr(u);
    if (!l) return Fail(u, kSrcDelete, 0xD003);
    if (n < 1 || n > l->count || !l->docs) return Fail(u, kSrcDelete, 0xD005);
    DOCUMENT* d = l->docs[n - 1].doc;
    // The slot is closed before the document is freed, so the list does not point to it during the
    // freeing. With 5 documents and n 2, three slots move down.
    std::memmove(l->docs + n - 1, l->docs + n, size_t(l->count - n) * sizeof(DOC_SLOT));
    l->count--;
    if (d) FreeDocBlock(u, d);
    // To 0 stands for a deletion of n.
    if (!Pending(u)) Proj_RenumberItems(KIND_DOC, n, 0);
    return Leave(u, kSrcDelete);
}

int Proj_CloseDeleteDoc(DOC_LIST* l, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcDelete)) return TopErr(u);
    const DOCUMENT* d = Proj_GetDoc(l, n);
    const DOC_FORMAT_HOOKS& h = DocFmt_Hooks();
    // Read out of the packed record: the call takes its arguments by reference.
    void* wnd = d ? d->viewWnd : nullptr;
    // The view window is closed while its document still exists. If closing raises an error, the
    // document stays in the list.
    if (wnd && Hook_Call(kSrcDelete, h.isWindow, wnd)) Hook_Call(kSrcDelete, h.closeViewFrame, wnd);
    if (Pending(u)) return TopErr(u);
    return Proj_DeleteDoc(l, n);
}

int Proj_MoveDoc(DOC_LIST* l, int target, int source) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcMove)) return TopErr(u);
    if (!l) return Fail(u, kSrcMove, 0xD003);
    if (source == target) return 0;
    if (source < 1 || source > l->count || !l->docs) return Fail(u, kSrcMove, 0xD005);
    // The target is counted in the list as it was before the move and means "in front of that
    // document"; count + 1 means the end.
    if (target < 1 || target > l->count) target = l->count + 1;
    DOC_SLOT moving = l->docs[source - 1];
    std::memmove(l->docs + source - 1, l->docs + source,
                 size_t(l->count - source) * sizeof(DOC_SLOT));
    // Taking the document out lowers every later place by one. In A B C D E, source 2 and target 4
    // give place 3, so A C B D E; source 4 and target 2 give place 2, so A D B C E.
    const int at = source < target ? target - 1 : target; // 1-based place in the shortened list
    std::memmove(l->docs + at, l->docs + at - 1,
                 size_t(l->count - 1 - (at - 1)) * sizeof(DOC_SLOT));
    l->docs[at - 1] = moving;
    Proj_RenumberItems(KIND_DOC, source, target);
    return Leave(u, kSrcMove);
}

int Proj_CopyDocInto(DOC_LIST* l, DOCUMENT* target, int n, int withTiles, int ownFigures) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCopyInto)) return TopErr(u);
    if (!l) return Fail(u, kSrcCopyInto, 0xD003);
    if (!target) return Fail(u, kSrcCopyInto, 0xD001);
    const DOCUMENT* d = Proj_GetDoc(l, n);
    if (!d) return Fail(u, kSrcCopyInto, 0xD005);
    Doc_Copy(d, target, withTiles, ownFigures, 0);
    return Leave(u, kSrcCopyInto);
}

int Proj_BeginUpdate(DOC_LIST* l) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcBegin)) return 0;
    if (!l) return Fail(u, kSrcBegin, 0xD003), 0;
    // The returned level is the caller's ticket for Proj_EndUpdate; 0 means failure and is refused
    // there.
    return ++l->nesting;
}

int Proj_EndUpdate(DOC_LIST* l, int level, void* parent, int scroll) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcEnd)) return TopErr(u);
    if (!l) return Fail(u, kSrcEnd, 0xD003);
    // Levels must be closed innermost first. After two begins returned 1 and 2, ending 1 first
    // fails and leaves the nesting at 2.
    if (level <= 0 || level != l->nesting) return Fail(u, kSrcEnd, 0xD005);
    // The level is given up even when formatting is switched off; only the outermost end goes on
    // to layout and scrolling.
    if (--l->nesting != 0 || (l->state & DOCLIST_STATE_NO_FORMAT)) return 0;
    if (!App_IsAnsEntryOpen()) Fmt_FormatDocs(l, parent, 0, 0);
    if (scroll && !Pending(u))
        if (DOCUMENT* d = Proj_GetDoc(l, l->activeDoc)) Doc_ScrollToSelection(d);
    return Leave(u, kSrcEnd);
}

// Looks through the forms for the first normal one filled in on document n. An error also gives 0,
// so 0 alone does not prove that there are none.
int Proj_QstnrHasForms(DOC_LIST* l, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcHasForms)) return 0;
    const DOCUMENT* d = Proj_GetDoc(l, n);
    if (Doc_Kind(d) != DOC_QSTNR || !Ans_DbFileOpen(Ans_ProjectDb())) return 0;
    const int forms = Ans_GetFormCount();
    for (int f = 1; f <= forms; f++) {
        uint32_t flags = 0;
        if (Ans_GetFormFlags(f, &flags) != 0) return Leave(u, kSrcHasForms), 0;
        if (Form_IsNormal(flags) && Form_Qstnr(flags) == n) return 1;
    }
    return 0;
}

int Doc_SetWebSettings(DOCUMENT* d, WEB_SETTINGS* w) {
    const int rc =
        ReplaceSettings(d, w, offsetof(QSTNR_SETTINGS, web), Doc_FreeWebSettings, kSrcSetWeb);
    // Settings come in as copies, without the laid-out texts of the header
    // and footer cells and of the pages' furniture: a paged survey lays them
    // out again with its pages.
    if (rc == 0 && w && Web_IsPagedMode(Web_SurveyMode(w))) {
        w->flagsD |= WEB_D_REBUILD_PAGES;
        MarkAllTiles(d, d->owner);
    }
    return rc;
}

// Unlike the web settings, new kiosk settings mark no tiles for layout here.
int Doc_SetKioskSettings(DOCUMENT* d, KIOSK_SETTINGS* k) {
    return ReplaceSettings(d, k, offsetof(QSTNR_SETTINGS, kiosk), Kiosk_FreeSettings, kSrcSetKiosk);
}

int Proj_FreeEntryDocs(DOC_LIST* l) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFreeEntry)) return TopErr(u);
    if (!l) return Fail(u, kSrcFreeEntry, 0xD003);
    if (!l->entryDocs) {
        // Without an array there may be no current entry document either. If both are clear the
        // call does nothing, so it can be repeated.
        if (l->entryCur != 0) return Fail(u, kSrcFreeEntry, 0xD011);
        return 0;
    }
    l->entryCur = 0;
    // The slots are counted from the block's size, not from the list's count, which may have
    // changed since the copies were made.
    const long slots = Size(u, l->entryDocs) / long(sizeof(DOC_SLOT));
    for (long i = 0; i < slots && !Pending(u); i++) {
        DOCUMENT* d = l->entryDocs[i].doc;
        if (!d) continue;
        l->entryDocs[i].doc = nullptr;
        FreeDocBlock(u, d);
    }
    if (!Pending(u)) l->entryDocs = FreeBlk(u, l->entryDocs);
    return Leave(u, kSrcFreeEntry);
}

int DocList_MakeEntryCopies(DOC_LIST* l, void* window) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcMakeEntry)) return TopErr(u);
    if (!l) return Fail(u, kSrcMakeEntry, 0xD003);
    if (!window) return Fail(u, kSrcMakeEntry, 0xD001);
    if (l->entryDocs || l->entryCur != 0) return Fail(u, kSrcMakeEntry, 0xD011);
    // An empty list still gets one slot, because a null entryDocs means that no copies exist.
    l->entryDocs =
        AllocBlk<DOC_SLOT>(u, long(l->count > 0 ? l->count : 1) * long(sizeof(DOC_SLOT)));
    if (!l->entryDocs) return Leave(u, kSrcMakeEntry);
    // Done on the project's own questionnaires, before layout and before the copies are taken from
    // them. Those with web settings are left out.
    for (int i = 1; i <= l->count; i++) {
        DOCUMENT* d = Proj_GetDoc(l, i);
        if (Doc_Kind(d) == DOC_QSTNR && d->body && !(d->qstnr && d->qstnr->web))
            Qst_MarkRandomOrderTiles(d->body);
    }
    Fmt_FormatDocs(l, window, 0, 0);
    l->entryCur = 0;
    // Every questionnaire gets a copy of its own for the answer-entry view,
    // laid out afresh for that view when it is first shown.
    for (int i = 1; i <= l->count && !Pending(u); i++) {
        const DOCUMENT* src = Proj_GetDoc(l, i);
        if (Doc_Kind(src) != DOC_QSTNR) continue;
        DOCUMENT* d = AllocBlk<DOCUMENT>(u, long(sizeof(DOCUMENT)));
        if (!d) break;
        Doc_Copy(src, d, 1, 0, 0);
        if (Pending(u)) {
            FreeDocBlock(u, d);
            break;
        }
        d->viewWnd = window;
        d->viewFlags &= uint16_t(~0x20);
        d->viewMode = 3;
        d->layout[0] = d->layout[1] = -9999;
        d->viewValue = -9999;
        d->scrollPos[0] = d->scrollPos[1] = -10000;
        d->prevZoom = -99;
        d->zoom = 3;
        d->value99 = 0;
        if (d->body) Tile_ClearSel(d->body, 0);
        // Copies are filed under the number of their source document, so slots of other kinds hold
        // no copy and Proj_FreeEntryDocs skips them. Only a finished copy is stored.
        l->entryDocs[i - 1].doc = d;
    }
    return Leave(u, kSrcMakeEntry);
}
