// Copy, cut, paste and drag of tiles.
#include "tiles/tile_paste.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "appstate/objkind.h"
#include "platform/ui/seam.h"
#include "platform/ui/system.h"
#include "project/doclist.h"
#include "project/pagearr.h"
#include "project/projhist.h"
#include "project/project.h"
#include "project/undo.h"
#include "questionnaire/languages.h"
#include "questionnaire/lang_file.h"
#include "questionnaire/qst_store.h"
#include "tiles/tile_access.h"
#include "tiles/tile_clip.h"
#include "tiles/tile_err.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_stream.h"
#include "tiles/txsty_mgr.h"
#include "util/arrays.h"
#include "util/hook_call.h"

namespace {

// One tile's paste: module 0x39 function 0x5A; text and picture 0xC7-0xCA;
// the commands 0xCB-0xCE.
constexpr uint16_t kSrcFromClip = 0x395A;
constexpr uint16_t kSrcClipText = 0x39C7;
constexpr uint16_t kSrcCopyText = 0x39C8;
constexpr uint16_t kSrcDibSize = 0x39C9;
constexpr uint16_t kSrcWriteDib = 0x39CA;
constexpr uint16_t kSrcCopySel = 0x39CB;
constexpr uint16_t kSrcPasteData = 0x39CC;
constexpr uint16_t kSrcCut = 0x39CD;

// Limit handed to PtcToAnsi for one graphic's text; the buffer in Tile_ClipText is sized from it,
// so the two must change together.
constexpr int kMaxTextChars = 2000;
// Pasted page graphics whose place is in view move this far right and down.
constexpr int32_t kPasteOffset = 360;

// Zero-initialised, so every hook is null until Tile_SetPasteHooks stores a set.
TILE_PASTE_HOOKS gHooks{};

DOC_LIST* Docs() {
    PROJECT* p = Proj_Get();
    return p ? static_cast<DOC_LIST*>(p->slot[PS_DOC_LIST]) : nullptr;
}

// The list a copy or paste works on: the body in view mode 2 (inline tile
// editing), else the page graphics.
TILE_LIST* ActiveList(const DOCUMENT* d) {
    return d ? (d->viewMode == 2 ? d->body : d->pageGraphics) : nullptr;
}

// The page graphics list is recognised by its pointer, so the document's kind only matters for a
// body. The result goes into the clip header and selects the object limit checked on paste; 0
// means there is nothing to check.
uint32_t ListObjKind(const DOCUMENT* d, const TILE_LIST* list) {
    if (!d || !list) return 0;
    if (list == d->pageGraphics) return OBJ_PAGE_TILE;
    return Doc_Kind(d) == DOC_RPT ? OBJ_RPT_TILE : OBJ_QSTNR_TILE;
}

// Lock Changes of the document's kind keeps it as it is.
bool IsLocked(const DOCUMENT* d) {
    PROJECT* p = Proj_Get();
    return Proj_IsChangeLocked(p ? Proj_Access(p) : nullptr, Doc_Kind(d) == DOC_RPT ? 3 : 1);
}

bool IsGraphicKind(int k) {
    return k == TILE_KIND_PAGE_GRAPHIC || k == TILE_KIND_INLINE || k == TILE_KIND_RPT_GRAPHIC;
}

const TILE_GRAPHIC* GraphicOf(const TILE_REF* ref) {
    return ref ? ref->graphic : nullptr;
}

// Leaves the pointer as it is, so a caller must overwrite it or let it go out of scope straight
// after.
void FreeBlock(void** b) {
    if (*b) TUtil()->ShoFree(b);
}

} // namespace

// Passing null puts back the empty set.
void Tile_SetPasteHooks(const TILE_PASTE_HOOKS* hooks) {
    gHooks = hooks ? *hooks : TILE_PASTE_HOOKS{};
}

const TILE_PASTE_HOOKS& Tile_PasteHooks() {
    return gHooks;
}

// ---- Text and picture ----

int Tile_ClipText(const TILE_REF* ref, int doc, int index, VSTR* buf) {
    if (TErr_Enter(kSrcClipText)) return 0;
    if (!ref || !buf) {
        TErr_Report(kSrcClipText, 0xD001);
        return 0;
    }
    int kind = Tile_GetKind(ref);
    if (IsGraphicKind(kind)) {
        const TILE_GRAPHIC* g = GraphicOf(ref);
        // Only a graphic whose three low flag bits are all 0 and which has a text gives any;
        // others are passed over without an error.
        if (!g || (g->flags & 7) != 0 || !g->text) return 0;
        // A lone CR grows into CR LF: room for twice the characters.
        std::vector<char> plain(2 * kMaxTextChars + 3);
        int n = TUtil()->PtcToAnsi(plain.data(), g->text, kMaxTextChars);
        if (TErr_Exit(kSrcClipText) || n <= 0) return 0;
        buf->AddStrs(plain.data(), "\r\n");
        return n + 2 + 1;
    }
    // The range test relies on the order of the tile kinds. IsGraphicKind has already taken the
    // graphics, so only figure kinds get here.
    if (kind >= TILE_KIND_FIG_TEXT && kind <= TILE_KIND_FIG_LINE) {
        int32_t before = buf->nLength;
        Hook_Call(kSrcClipText, gHooks.figText, doc, ref, index, buf);
        // The hook's own result is ignored; what counts is how far the buffer grew.
        int added = buf->nLength - before;
        return TErr_Exit(kSrcClipText) || added <= 0 ? 0 : added + 1;
    }
    return 0;
}

void Tile_CopyClipText(const TILE_REF* ref, uint8_t* block, const VSTR* buf) {
    (void)ref;
    if (TErr_Enter(kSrcCopyText)) return;
    // An empty buffer is no error, so this comes before the check that reports a null block.
    if (!buf || buf->nLength <= 0 || !buf->pText) return;
    if (!block) {
        TErr_Report(kSrcCopyText, 0xD001);
        return;
    }
    // Copies the closing zero too, so the block must hold nLength + 1 bytes, which is the size
    // Tile_CopySel allocates.
    std::memcpy(block, buf->pText, size_t(buf->nLength) + 1);
}

// Fetches a figure's picture as two blocks and returns the bytes both need together. The caller
// starts with null pointers, may pass the same ones for tile after tile, and frees what is left in
// them.
int Tile_ClipDibSize(const TILE_REF* ref, int doc, int index, void** bits, int32_t* bitsSize,
                     void** header, int32_t* headerSize) {
    if (TErr_Enter(kSrcDibSize)) return 0;
    if (!ref || !bits || !header) {
        TErr_Report(kSrcDibSize, 0xD001);
        return 0;
    }
    if (!bitsSize || !headerSize) {
        TErr_Report(kSrcDibSize, 0xD002);
        return 0;
    }
    int kind = Tile_GetKind(ref);
    if (kind < TILE_KIND_FIG_TEXT || kind > TILE_KIND_RPT_GRAPHIC) return 0;
    void* b = nullptr;
    void* h = nullptr;
    int32_t bn = 0, hn = 0;
    // The hook may have filled one block and not the other, so both are freed here on failure and
    // the caller's earlier picture stays untouched.
    if (!Hook_Call(kSrcDibSize, gHooks.figDib, doc, ref, index, &b, &bn, &h, &hn) || bn <= 0 ||
        hn <= 0) {
        FreeBlock(&b);
        FreeBlock(&h);
        return 0;
    }
    // The last figure's picture is the one kept.
    FreeBlock(bits);
    FreeBlock(header);
    *bits = b;
    *header = h;
    *bitsSize = bn;
    *headerSize = hn;
    // Even when a pending error makes this 0, the blocks already belong to the caller, who still
    // has to free them.
    return TErr_Exit(kSrcDibSize) ? 0 : int(bn + hn);
}

void Tile_WriteClipDib(const TILE_REF* ref, uint8_t* block, const void* bits, int32_t bitsSize,
                       const void* header, int32_t headerSize) {
    (void)ref;
    if (TErr_Enter(kSrcWriteDib)) return;
    if (!block) {
        TErr_Report(kSrcWriteDib, 0xD001);
        return;
    }
    if (bitsSize <= 0 || !bits || !header || headerSize <= 0) return;
    // A DIB in memory is its header with the bits directly behind it; the block must hold
    // headerSize + bitsSize bytes, the sum Tile_ClipDibSize returned.
    std::memcpy(block, header, size_t(headerSize));
    std::memcpy(block + headerSize, bits, size_t(bitsSize));
}

// ---- Paste of one tile ----

int Tile_PasteQstNum(TILE_LIST* list, int pos, int doc) {
    QST_STORE* store = Qst_ProjectStore();
    int next = (store ? Qst_Count(store) : 0) + 1;
    DOC_LIST* docs = Docs();
    // Only the current questionnaire keeps its questions in tile order.
    const DOCUMENT* d = App_Doc(doc);
    if (!list || !d || Doc_Kind(d) != DOC_QSTNR || docs->curQstnr != doc) return next;
    // A pos below 1 means appending: the loop then starts past the last tile and never runs, which
    // leaves the number after the last question.
    for (int n = pos < 1 ? list->count + 1 : pos; n <= list->count; ++n) {
        TILE_REF r;
        if (!Tile_GetRef(list, &r, n, store)) break;
        int kind = Tile_GetKind(&r);
        if (kind == TILE_KIND_INLINE) continue;
        if (kind == TILE_KIND_GRID) {
            // A grid holds several questions, so its first one stands for the tile.
            if (r.gridRcd) return Grid_GetFirstQstNum(r.gridRcd);
            continue;
        }
        int q = Tile_GetQstNum(&r);
        if (q > 0) return q;
    }
    return next;
}

// Reads one tile at the cursor and inserts it, leaving the cursor ready for the next call. Returns
// -2 for data that is no tile, -1 when an object limit is reached (with msg filled), 0 after an
// error or for another format, and otherwise the result of Tile_KindFromClip.
int Tile_FromClip(TILE_LIST* list, uint32_t format, const uint8_t** cursor, const uint8_t* end,
                  int doc, int pos, int selMode, int reuse, int page, char* msg, pui::Wnd* owner) {
    const uint16_t src = kSrcFromClip;
    if (TErr_Enter(src)) return 0;
    if (!list) {
        TErr_Report(src, 0xD003);
        return 0;
    }
    if (!msg) {
        TErr_Report(src, 0xD001);
        return 0;
    }
    if (!cursor || !*cursor || !end || end < *cursor) {
        TErr_Report(src, 0xD002);
        return 0;
    }
    if (format == 0 || format != Clip_FullFormat()) return 0;
    DOCUMENT* d = App_Doc(doc);
    DOC_LIST* docs = Docs();
    bool active = docs && docs->activeDoc == doc;

    // A paged survey with an insertion handle and no page: the last page
    // after the last tile, the page before a page's first tile.
    if (page < 1 && d && selMode != 0 && Tile_IsPagedList(list, doc)) {
        int pages = 0;
        Tile_DocPageList(doc, &pages);
        if (pos < 1 || pos > list->count) {
            page = pages;
        } else if (Tile_FirstOnPage(list, pos) == pos) {
            int on = Tile_GetPageOf(list, pos);
            // If tile 5 is the first on page 3, pasting before it gives page 2. The first tile of
            // page 1 has no page before it, so page stays as passed.
            if (on > 1) page = on - 1;
        }
    }

    if (end - *cursor < 1) return -2;
    int kind = **cursor;
    // A kind byte of no tile kind is foreign data, not a fault of ours.
    if (kind < 1 || kind > TILE_KIND_RPT_GRAPHIC) return -2;
    uint32_t listKind = ListObjKind(d, list);
    // Tested before the record is built, so a refusal leaves nothing to free or take out of the
    // list.
    if (listKind && App_CheckObjLimit(nullptr, listKind, d, msg)) return -1;
    ++*cursor;

    bool pageEditing = d && d->viewMode == 1;
    int target = pageEditing ? TILE_KIND_PAGE_GRAPHIC
                             : (Doc_Kind(d) == DOC_RPT ? TILE_KIND_RPT_GRAPHIC : TILE_KIND_INLINE);
    TILE_PASTE_CTX ctx{};
    ctx.store = Qst_ProjectStore();
    ctx.styles = TxSty_ProjectList();
    ctx.doc = doc;
    ctx.document = d;
    ctx.window = owner;
    ctx.list = list;
    ctx.mode = reuse ? 1 : 2;
    ctx.targetKind = target;
    // Only the kinds from grid to question boxes need a question number; for others qstBefore
    // stays 0.
    if (kind >= TILE_KIND_GRID && kind <= TILE_KIND_QST_BOXES)
        ctx.qstBefore = Tile_PasteQstNum(list, pos, doc);

    TILE_REF ref{};
    int r = Tile_KindFromClip(&ref, kind, format, cursor, end, &ctx, msg);
    if (TErr_Exit(src)) return 0;
    // A result that is not negative but comes without an owned record inserts nothing, yet still
    // lets the caller's loop go on to the next tile.
    if (r < 0 || !(ref.kindWord & TILE_REF_VALID) || !ref.owned) return r;

    bool centred = pageEditing;
    // Report tiles have no stored position.
    TILE_POS* at = Tile_GetKind(&ref) <= TILE_KIND_QST_BOXES ? Tile_GetPosPtr(&ref) : nullptr;
    // A page graphic whose place the view shows goes beside its place, not to
    // the centre.
    if (kind == TILE_KIND_PAGE_GRAPHIC && target == TILE_KIND_PAGE_GRAPHIC && active && d && at) {
        // Stored places are page coordinates, so the rectangle is converted before it is compared
        // with what the view shows.
        TILE_RECT rc{};
        Doc_PageRectToView(d, &rc, at->page, at->left, at->top, at->right, at->bottom);
        if (Doc_ViewRectMeets(d, rc)) {
            // All four sides move by the same amount, which keeps the size: left 1000 and right
            // 3000 become 1360 and 3360.
            at->left += kPasteOffset;
            at->right += kPasteOffset;
            at->top += kPasteOffset;
            at->bottom += kPasteOffset;
            centred = false;
        }
    }
    if (centred && at) {
        // Page 1 and corner 0,0 stand if the hook sets nothing.
        int32_t cp = 1, cx = 0, cy = 0;
        Hook_Call(src, gHooks.centerPos, doc, &cp, &cx, &cy);
        // The size is taken before the corner is overwritten. With left 500, right 1700 and a new
        // left of 300, the width 1200 gives right 1500.
        int32_t w = at->right - at->left, h = at->bottom - at->top;
        at->page = cp;
        at->left = cx;
        at->top = cy;
        at->right = cx + w;
        at->bottom = cy + h;
    } else if (!centred && Tile_GetKind(&ref) != TILE_KIND_PAGE_GRAPHIC) {
        // Page graphics have no beside flag.
        Tile_SetBeside(&ref, selMode == 2);
    }
    // Update flags 4 mark the tile for a new layout, as the reader of old lists does for its
    // tiles.
    Tile_SetUpdFlags(&ref, 4, 1);
    TILE_LIST* pageGraphics = d ? d->pageGraphics : nullptr;
    Tile_Insert(list, &ref, pos, page, pageGraphics, doc, 0, 0);
    if (TErr_Exit(src)) {
        // A record the reference still owns after a failure was not taken by the list, so it is
        // freed here.
        if (ref.owned) Tile_FreeSubRcds(&ref);
        return 0;
    }
    return r;
}

// ---- The commands ----

int Tile_CopySel(int doc, int drag, pui::ClipData* data) {
    const uint16_t src = kSrcCopySel;
    if (TErr_Enter(src)) return 0;
    DOCUMENT* d = App_Doc(doc);
    TILE_LIST* list = ActiveList(d);
    if (!data || !list) {
        TErr_Report(src, 0xD003);
        return 0;
    }
    uint32_t full = Clip_FullFormat();
    if (!full || list->selCount < 1) return 0;
    QST_STORE* store = Qst_ProjectStore();
    std::vector<int> tiles;
    for (int i = 1; i <= list->selCount; ++i) {
        int n = Tile_GetNthSel(list, i, nullptr, nullptr);
        if (n >= 1 && n <= list->count) tiles.push_back(n);
    }
    if (tiles.empty()) return 0;
    uint32_t kind = ListObjKind(d, list);
    // The header names a tile kind only for a single tile; several tiles, or a failed lookup, give
    // 0.
    int single = tiles.size() == 1 ? Tile_GetKindAt(list, tiles[0]) : 0;
    CLIP_HEADER h;
    Clip_InitHeader(&h, kind, 1, int(tiles.size()), doc, single < 0 ? 0 : single);

    // Size pass: the full block, the text and the last figure's picture.
    const LANG_TABLE* langs = Lang_ProjectTable();
    // Summed in 64 bits so that the total can be held against kClipMaxBlock before it is narrowed
    // to 32 bits for the allocation.
    int64_t fullSize = Clip_HeaderSize(&h, full) + Lang_SizeClipTable(langs, full);
    int64_t textSize = 0;
    VSTR text;
    text.Initialize(0);
    void* bits = nullptr;
    void* info = nullptr;
    int32_t bitsSize = 0, infoSize = 0;
    int64_t dibSize = 0;
    for (int n : tiles) {
        TILE_REF r;
        if (!Tile_GetRef(list, &r, n, store)) break;
        int k = Tile_GetKind(&r);
        if (list == d->body) {
            // These counts must be complete before the second pass, which writes the header ahead
            // of the tiles.
            if (k == TILE_KIND_QST || k == TILE_KIND_QST_BOXES) h.qstTiles++;
            if (k == TILE_KIND_GRID) h.gridTiles++;
            if (k >= TILE_KIND_FIG_TEXT && k <= TILE_KIND_RPT_GRAPHIC) h.figTiles++;
        }
        fullSize += Tile_SizeClip(&r, full);
        // The sum only tells whether there is any text, since it counts a closing zero for each
        // tile. Two texts of 3 characters add up to 12, while the joined block needs 5 + 5 + 1 =
        // 11.
        textSize += Tile_ClipText(&r, doc, n, &text);
        int dib = Tile_ClipDibSize(&r, doc, n, &bits, &bitsSize, &info, &infoSize);
        // A tile without a picture leaves the size of the earlier one standing.
        if (dib > 0) dibSize = dib;
    }
    int ok = 0;
    if (!TErr_Exit(src) && fullSize > 0 && fullSize <= kClipMaxBlock) {
        // The text block is the buffer's whole text and its zero.
        if (textSize > 0) textSize = text.nLength + 1;
        CLIP_BLOCK blocks[4];
        for (CLIP_BLOCK& b : blocks)
            Clip_InitBlock(&b);
        uint8_t* pf = Clip_AllocBlock(&blocks[0], full, int32_t(fullSize));
        // Only a drag carries the local format, and that block holds the header alone.
        uint8_t* pl =
            drag ? Clip_AllocBlock(&blocks[1], Clip_LocalFormat(), kClipHeaderSize) : nullptr;
        uint8_t* pt =
            textSize > 0 ? Clip_AllocBlock(&blocks[2], kClipFmtText, int32_t(textSize)) : nullptr;
        uint8_t* pd =
            dibSize > 0 ? Clip_AllocBlock(&blocks[3], kClipFmtDib, int32_t(dibSize)) : nullptr;
        uint8_t* cur = pf;
        if (pf) {
            // Block order is header, language table, tiles; Tile_PasteData opens the block first
            // and then reads h.count tiles from the cursor.
            Clip_WriteHeader(&h, full, &cur);
            Lang_ToClipTable(langs, full, &cur);
        }
        if (pl) {
            uint8_t* lc = pl;
            Clip_WriteHeader(&h, Clip_LocalFormat(), &lc);
        }
        for (int n : tiles) {
            TILE_REF r;
            if (!pf || !Tile_GetRef(list, &r, n, store)) break;
            Tile_ToClip(&r, full, &cur);
        }
        if (pt) Tile_CopyClipText(nullptr, pt, &text);
        if (pd) Tile_WriteClipDib(nullptr, pd, bits, bitsSize, info, infoSize);
        // The writers must have filled the block to the last byte. If the sizing and writing of
        // any tile disagree, nothing is offered at all.
        if (!TErr_Pending() && pf && cur == pf + fullSize) {
            for (CLIP_BLOCK& b : blocks)
                if (b.size > 0) Clip_PutBlockToSource(&b, data, 0);
            ok = !TErr_Pending();
        }
        // Runs on success and failure alike, for whichever blocks still have a handle.
        for (CLIP_BLOCK& b : blocks)
            if (b.handle) Clip_ReleaseBlock(&b);
    }
    text.DeAlloc();
    FreeBlock(&bits);
    FreeBlock(&info);
    TErr_Exit(src);
    return ok;
}

int Tile_CopyToClipboard(int doc) {
    pui::ClipData data;
    if (!Tile_CopySel(doc, 0, &data)) return 0;
    return pui::ClipboardSet(data) ? 1 : 0;
}

int Tile_CutToClipboard(int doc) {
    const uint16_t src = kSrcCut;
    if (TErr_Enter(src)) return 0;
    DOCUMENT* d = App_Doc(doc);
    TILE_LIST* list = ActiveList(d);
    if (!list) {
        TErr_Report(src, 0xD003);
        return 0;
    }
    // Tested before the copy, so a locked document also leaves the clipboard as it was.
    if (IsLocked(d)) {
        pui::Beep();
        return TILE_PASTE_LOCKED;
    }
    // Nothing is deleted unless the clipboard has taken the copy.
    if (!Tile_CopyToClipboard(doc)) return 0;
    // Deleted from the highest number down, so the lower ones keep theirs.
    std::vector<int> tiles;
    // The numbers are gathered before the first deletion, so the loop below does not depend on the
    // selection while the list changes.
    for (int i = 1; i <= list->selCount; ++i)
        tiles.push_back(Tile_GetNthSel(list, i, nullptr, nullptr));
    // With tiles 2 and 5 selected, deleting 2 first would turn 5 into 4; going down from 5 avoids
    // that.
    std::sort(tiles.begin(), tiles.end());
    for (auto it = tiles.rbegin(); it != tiles.rend() && !TErr_Pending(); ++it)
        if (*it >= 1 && *it <= list->count)
            Tile_Delete(list, *it, list == d->body ? d->pageGraphics : nullptr, doc, 0);
    Qst_OrderByCurQstnr();
    return TErr_Exit(src) ? 0 : 1;
}

// Deletes nothing itself: the returned drop effect tells the caller whether the drop was a copy or
// a move.
uint32_t Tile_DragSel(pui::Wnd* source, int doc) {
    pui::ClipData data;
    if (!Tile_CopySel(doc, 1, &data)) return pui::kDropNone;
    return pui::DoDragDrop(source, data, pui::kDropCopy | pui::kDropMove);
}

int Tile_PasteData(const pui::ClipData* data, int doc, int pos, int selMode, int page, int reuse,
                   int drop, pui::Wnd* owner) {
    const uint16_t src = kSrcPasteData;
    if (TErr_Enter(src)) return 0;
    if (!data) {
        TErr_Report(src, 0xD001);
        return 0;
    }
    DOCUMENT* d = App_Doc(doc);
    if (!ActiveList(d)) {
        TErr_Report(src, 0xD003);
        return 0;
    }
    if (IsLocked(d)) {
        pui::Beep();
        return TILE_PASTE_LOCKED;
    }
    const char* caption = drop ? "Drag-and-Drop" : "Paste";
    CLIP_BLOCK block;
    Clip_InitBlock(&block);
    CLIP_HEADER h;
    const uint8_t* cur = nullptr;
    const uint8_t* end = nullptr;
    uint32_t full = Clip_FullFormat();
    // Stays -2, the result for foreign data, until the block has opened and its header names one
    // of the three tile kinds.
    int r = -2;
    if (Clip_GetBlockFromObject(&block, full, data) &&
        Clip_OpenFullBlock(&block, &h, Lang_ProjectTable(), &cur, &end) == 1 &&
        (h.kind == OBJ_PAGE_TILE || h.kind == OBJ_QSTNR_TILE || h.kind == OBJ_RPT_TILE))
        r = 0;
    if (r == 0) {
        UNDO_STACK* undo = Undo_GetStack();
        // Without a snapshot the paste still goes ahead, but malformed data then cannot be rolled
        // back.
        bool snap = undo && (undo->flags & UNDO_ENABLED) &&
                    Undo_Push(undo, drop ? "Drag-Drop" : "Paste") == 0;
        char msg[80] = {};
        // In page-graphic editing the tiles are appended, without handle or
        // same questions.
        bool pageEditing = d->viewMode != 2;
        int at = pageEditing ? 0 : pos;
        for (int i = 0; i < h.count && r >= 0 && !TErr_Pending(); ++i) {
            TILE_LIST* list = ActiveList(d);
            r = Tile_FromClip(list, full, &cur, end, doc, at, pageEditing ? 0 : selMode,
                              pageEditing ? 0 : reuse, page, msg, owner);
            // Tiles pasted at 3 go to 3, 4 and 5 and so keep their order. At 0 each one is
            // appended, which keeps the order without counting.
            if (at > 0) ++at;
        }
        if (!TErr_Pending() && r == -2 && snap) {
            // Malformed data further on: back to the snapshot, which then
            // goes, so the project is as it was before the paste.
            // What the paste changed counts as changed whether or not its
            // managers told the stack.
            Undo_MarkChanged(undo, OBJ_UNDO_KINDS);
            // The snapshot is dropped only if the undo left it as the one entry beyond the
            // current: with 4 entries, current must be 2.
            if (Undo_CanUndo(undo) && Undo_Undo(undo) == 0 && undo->current == undo->count - 2)
                Undo_DropNewest(undo);
        }
        if (!TErr_Pending()) Qst_OrderByCurQstnr();
        // Reaching a limit does not roll back: the tiles inserted before it stay, and msg, filled
        // by the limit check, completes the sentence.
        if (r == -1) {
            std::string text = "Unable to complete operation because the maximum ";
            text += msg;
            pui::MessageBox(owner, text, caption, pui::kMbOk);
        }
    }
    // The cursor and its end point into this block, so it is released only after the last tile has
    // been read.
    if (block.handle) Clip_ReleaseBlock(&block);
    if (r == -2 && !TErr_Pending())
        pui::MessageBox(owner,
                        "Unable to complete operation because the clipboard conents were not a "
                        "current Zentriq object",
                        caption, pui::kMbOk);
    TErr_Exit(src);
    return r;
}

int Tile_PasteFromClipboard(int doc, int pos, int selMode, int page, int reuse, pui::Wnd* owner) {
    pui::ClipData data;
    // A failed read goes on as empty data, so that Tile_PasteData alone decides what the user is
    // told.
    if (!pui::ClipboardGet(data)) data.Clear();
    return Tile_PasteData(&data, doc, pos, selMode, page, reuse, 0, owner);
}
