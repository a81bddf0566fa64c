// Tile streams: size, write and read of every tile kind in the full block.
#include "tiles/tile_stream.h"

#include <cstring>
#include <type_traits>
#include <vector>

#include "platform/base/codec.h"
#include "project/project.h"
#include "questionnaire/qst_clip.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/qst_tilehooks.h"
#include "tiles/tile_access.h"
#include "tiles/tile_clear.h"
#include "tiles/tile_clip.h"
#include "tiles/tile_err.h"
#include "tiles/tile_ref.h"
#include "tiles/tile_rpt.h"
#include "tiles/txsty.h"
#include "tiles/txsty_mgr.h"
#include "util/hook_call.h"

namespace {

// Graphic and question-like kinds: module 0x3B; report kinds: 0x3A; one
// tile: 0x39.
constexpr uint16_t kSrcGraphicSize = 0x3B60;
constexpr uint16_t kSrcGraphicWrite = 0x3B61;
constexpr uint16_t kSrcPageSize = 0x3B62;
constexpr uint16_t kSrcPageWrite = 0x3B63;
constexpr uint16_t kSrcInlineSize = 0x3B64;
constexpr uint16_t kSrcInlineWrite = 0x3B65;
constexpr uint16_t kSrcQstSize = 0x3B66;
constexpr uint16_t kSrcQstWrite = 0x3B67;
constexpr uint16_t kSrcGridSize = 0x3B68;
constexpr uint16_t kSrcGridWrite = 0x3B69;
// All of the reading reports under this one source: Tile_KindFromClip itself and the picture and
// figure hooks that Reader calls.
constexpr uint16_t kSrcKindRead = 0x3B6A;
constexpr uint16_t kSrcRptSize = 0x3A81;
constexpr uint16_t kSrcRptWrite = 0x3A82;
constexpr uint16_t kSrcTileSize = 0x3957;
constexpr uint16_t kSrcTileWrite = 0x3958;

constexpr uint16_t kErrNoCursor = 0xD002;
constexpr uint16_t kErrNoRecord = 0xD003;
constexpr uint16_t kErrNoArg = 0xD001;
// Covers a kind number with no stream form, a reference without a valid record, and a grid whose
// column arrays are too short for its column count.
constexpr uint16_t kErrBad = 0xD011;

// Result for bytes that do not form the expected tile. Reader also returns it to stop when an
// error is pending, but Tile_KindFromClip then answers 0, so a caller sees -2 only when no error
// was raised.
constexpr int kForeign = -2;
// The largest stored record (the grid).
constexpr size_t kMaxStored = 356;

// Values of the low three bits of a graphic's flags. The values 2 to 7 carry no content: they add
// nothing to the size, write nothing and read nothing.
enum : int { kGrText = 0, kGrPicture = 1 };

// Shared by the size, write and read paths. It is empty until Tile_SetClipHooks runs, and pictures
// and figures pass through it.
TILE_CLIP_HOOKS gHooks{};

int GraphicKind(const TILE_GRAPHIC* g) {
    return g->flags & 7;
}

// The test for 0 comes first so that a format of 0 is refused even if Clip_FullFormat itself
// returns 0.
bool IsFull(uint32_t format) {
    return format != 0 && format == Clip_FullFormat();
}

// Writer and reader both take the tag from here, so a changed mapping makes streams written
// earlier unreadable. Kinds outside the two tested groups, report kinds among them, get the report
// tag.
uint32_t TagOf(int kind) {
    if (kind == TILE_KIND_PAGE_GRAPHIC) return kClipTagPageTile;
    if (kind >= TILE_KIND_GRID && kind <= TILE_KIND_QST_BOXES) return kClipTagQstnrTile;
    return kClipTagRptTile;
}

// Relies on the report kinds being numbered without a gap. A kind added inside this range is
// treated as a record that begins with the FIG_TILE fields.
bool IsReportKind(int kind) {
    return kind >= TILE_KIND_FIG_TEXT && kind <= TILE_KIND_RPT_GRAPHIC;
}

// The record's tagged item: tag, value 0, the stored bytes.
void PutRecord(const void* rcd, int kind, uint8_t** cursor) {
    // The stored size differs from the size in memory, so the record is encoded into a buffer
    // first. The size functions count this item as 6 bytes of item header plus n.
    size_t n = Tile_RcdSize(kind);
    std::vector<uint8_t> img(n);
    Tile_EncodeRcd(rcd, img.data(), n);
    Clip_WriteTagged(cursor, TagOf(kind), 0, int(n), img.data());
}

// Four bytes of length followed by the content, which is the form GetBlock reads back. It has to
// agree with what PutBlock writes, or the caller's buffer size is wrong.
int BlockSize(const void* b) {
    return 4 + TSho_Size(b);
}

void PutBlock(uint8_t** cursor, const void* b) {
    TUtil()->ToClipSHOA(cursor, b);
}

// The per-column arrays go in their stored widths.
template <class T> int ArrayCount(const T* a) {
    // The count comes from the block's own byte size, not from the tile's column count. A null
    // array counts as 0, and a partial entry at the end is dropped by the division.
    return a ? TSho_Size(a) / int32_t(sizeof(T)) : 0;
}
template <class T> int ArraySize(const T* a, int w) {
    return 4 + ArrayCount(a) * w;
}
// Writes the same layout as a block, but the length is in stored bytes, not memory bytes. Three
// entries of stored width 20 give a length of 60 and move the cursor by 64, which equals ArraySize
// for the same array.
template <class T>
void PutArray(uint8_t** cursor, const T* a, int w, void (*enc)(const T&, uint8_t*)) {
    int n = ArrayCount(a);
    pbase::StoreI32(*cursor, n * w);
    for (int i = 0; i < n; ++i)
        enc(a[i], *cursor + 4 + i * w);
    *cursor += 4 + n * w;
}

int BoxBlocksSize(const BOX_LAYOUT& b) {
    return BlockSize(b.boxOrder) + BlockSize(b.boxBits1) + BlockSize(b.boxBits2);
}
// The order of the three blocks is the format: GetBoxBlocks reads them back by position, with
// nothing in the stream to tell them apart.
void PutBoxBlocks(uint8_t** cursor, const BOX_LAYOUT& b) {
    PutBlock(cursor, b.boxOrder);
    PutBlock(cursor, b.boxBits1);
    PutBlock(cursor, b.boxBits2);
}

int StyleSize(const TXSTY_LIST* styles, uint32_t format, int n) {
    return TxSty_ClipSize(styles, format, n);
}

// A grid tile's per-column arrays must hold an entry for every column.
bool GridColumnsSound(const TILE_GRID* g) {
    // Tests the two arrays that the column loops index. The colTails array is not indexed by
    // column here; it travels whole, by its own length.
    return g->colCount >= 0 && ArrayCount(g->colAnsAreas) >= g->colCount &&
           ArrayCount(g->colBoxes) >= g->colCount;
}

// ---- Reading ----

// One block at the cursor: false when its length runs past end (nothing
// allocated then). A length below 1 gives no block. read: the bytes taken.
bool GetBlock(const uint8_t** cursor, const uint8_t* end, void** out, int32_t* read = nullptr) {
    *out = nullptr;
    if (read) *read = 0;
    const uint8_t* p = *cursor;
    if (end - p < 4) return false;
    int32_t n = pbase::LoadI32(p);
    // The length is compared with what remains after the length word, not added to the pointer, so
    // a huge value cannot overflow. With 10 bytes left, a length of 6 passes and 7 fails. A
    // negative length passes and is treated as empty below.
    if (n > end - p - 4) return false;
    if (n > 0) {
        *out = TSho_Alloc(n);
        // The cursor has not moved yet, so a failed allocation leaves it on the length word, as a
        // length that is too large does.
        if (!*out) return false;
        std::memcpy(*out, p + 4, size_t(n));
        if (read) *read = n;
    }
    *cursor = p + 4 + (n > 0 ? n : 0);
    return true;
}

// A block into a pointer field of a packed record (which takes no address).
#define TSTREAM_BLOCK_INTO(field)                                                                  \
    [&]() {                                                                                        \
        void* b_ = nullptr;                                                                        \
        bool ok_ = GetBlock(cursor, end, &b_);                                                     \
        (field) = static_cast<std::remove_reference_t<decltype(field)>>(b_);                       \
        return ok_;                                                                                \
    }()

// A stored array into in-memory records; false when the block does not hold
// whole entries.
template <class T>
bool GetArray(const uint8_t** cursor, const uint8_t* end, T** out, int w,
              void (*dec)(const uint8_t*, T&)) {
    // Temporary block with the stored bytes; the decoded entries go into a separate block, because
    // their size in memory may differ from w.
    void* raw = nullptr;
    *out = nullptr;
    int32_t size = 0;
    if (!GetBlock(cursor, end, &raw, &size)) return false;
    // A stored length of 60 with w = 20 gives three entries; 50 leaves a remainder of 10 and is
    // refused. In that case the cursor has already passed the block.
    int n = size / w;
    // One entry per column at most.
    bool ok = size % w == 0 && n <= INT16_MAX;
    // An empty array is accepted and leaves *out null. Whether that is enough for the tile is
    // decided later by GridColumnsSound.
    if (ok && n) {
        *out = TSho_Alloc<T>(int32_t(n * sizeof(T)));
        ok = *out != nullptr;
        for (int i = 0; ok && i < n; ++i)
            dec(static_cast<const uint8_t*>(raw) + i * w, (*out)[i]);
    }
    // Reached on success and on failure alike. Whenever the result is false, *out is null, so the
    // caller can store it in the record without a check.
    TSho_Free(raw);
    return ok;
}

// Stops at the first block that fails. Blocks read before it stay in the layout, so the cleanup of
// the refused record can still reach them.
bool GetBoxBlocks(const uint8_t** cursor, const uint8_t* end, BOX_LAYOUT& b) {
    return TSTREAM_BLOCK_INTO(b.boxOrder) && TSTREAM_BLOCK_INTO(b.boxBits1) &&
           TSTREAM_BLOCK_INTO(b.boxBits2);
}

// Reads the items that follow a tile's record, in the order the writers put them. The cursor is
// the caller's own, so each member continues where the previous one stopped. Members return 0 to
// go on and a negative value to stop, which lets them be chained with a test for zero.
struct Reader {
    uint32_t format;
    const uint8_t** cursor;
    const uint8_t* end;
    const TILE_PASTE_CTX* ctx;
    char* msg;

    // The text style item: an identical style of the target is reused, else
    // the style is added. A negative result leaves the number 0.
    int Style(int16_t* number) {
        int r = TxSty_FromClip(ctx->styles, format, cursor, end, 0, 1, msg);
        // A pending error is looked at before r, because the returned number means nothing then.
        if (TErr_Pending()) return kForeign;
        *number = int16_t(r < 0 ? 0 : r);
        // A style number above 0 must not leak out as the result, since the callers take any
        // nonzero value as a reason to stop.
        return r < 0 ? r : 0;
    }

    // The style and picture numbers in the stored record belong to the source project. They are
    // zeroed first, so a failure part way leaves no number that would point at an unrelated entry
    // of the target.
    int Graphic(TILE_GRAPHIC* g) {
        g->textStyle = 0;
        g->picNum = 0;
        // The kind comes from the flags of the record just decoded; nothing else in the stream
        // says which item follows.
        int kind = GraphicKind(g);
        if (kind == kGrText) {
            void* text = nullptr;
            int32_t n = 0;
            if (!GetBlock(cursor, end, &text, &n)) return kForeign;
            // The record takes the text before it is checked, so a refused text is released
            // together with the record. An empty block gives a null text, which is accepted, and
            // the style item is still read.
            g->text = static_cast<char*>(text);
            // Text is used as a zero-terminated string: its zero travels.
            if (text && !std::memchr(text, 0, size_t(n))) return kForeign;
            return Style(&g->textStyle);
        }
        if (kind == kGrPicture) {
            int r = Hook_Call(kSrcKindRead, gHooks.pictPaste, cursor, end, msg);
            if (TErr_Pending()) return kForeign;
            // Negative hook results go to the caller unchanged, unlike those of the figure hook in
            // FigureParts.
            if (r < 0) return r;
            g->picNum = int16_t(r);
        }
        return 0;
    }

    // Pastes the question into the target store and gives the tile its new number; the number that
    // came with the record is overwritten.
    int Question(int16_t* number) {
        int r = Qst_PasteFromClip(ctx->store, format, cursor, end, ctx->list, ctx->qstBefore,
                                  ctx->mode, ctx->window);
        if (TErr_Pending()) return kForeign;
        if (r < 0) return r;
        *number = int16_t(r);
        return 0;
    }

    // Follows the order of QstToClip: question, paragraph style, answer label style, then the box
    // blocks for the one type that has them. Each step runs only if the ones before it returned 0.
    template <class T> int QstItems(T* t) {
        int r = Question(&t->qstNum);
        if (!r) r = Style(&t->para.textStyle);
        if (!r) r = Style(&t->ans.labelStyle);
        if constexpr (std::is_same_v<T, TILE_QST_BOXES>)
            if (!r && !GetBoxBlocks(cursor, end, t->box)) r = kForeign;
        return r;
    }

    int Grid(TILE_GRID* g) {
        // The grid definition comes before the tile's own blocks, as GridToClip writes it.
        int r = Grid_PasteFromClip(ctx->store, format, cursor, end, ctx->document, ctx->list,
                                   ctx->mode, ctx->window);
        if (TErr_Pending()) return kForeign;
        if (r < 0) return r;
        g->gridNum = int16_t(r);
        // The && operators fix the reading order as well as stopping at the first failure, so the
        // fields must stay in the order of GridToClip.
        bool ok = TSTREAM_BLOCK_INTO(g->rowList) && TSTREAM_BLOCK_INTO(g->p96) &&
                  TSTREAM_BLOCK_INTO(g->colList) && TSTREAM_BLOCK_INTO(g->p108);
        ANS_AREA* areas = nullptr;
        QST_TAIL* tails = nullptr;
        BOX_LAYOUT* boxes = nullptr;
        if (ok) {
            // Decoded into a local pointer first, as GetArray needs an address and fields of the
            // packed record have none to give. The field is assigned even on failure, when the
            // pointer is null.
            ok = GetArray(cursor, end, &areas, ANS_AREA_SIZE, Tile_DecodeAnsArea);
            g->colAnsAreas = areas;
        }
        if (ok) {
            ok = GetArray(cursor, end, &tails, QST_TAIL_SIZE, Tile_DecodeQstTail);
            g->colTails = tails;
        }
        if (ok) {
            ok = GetArray(cursor, end, &boxes, BOX_LAYOUT_SIZE, Tile_DecodeBoxLayout);
            g->colBoxes = boxes;
        }
        // The row and column lists hold their counts; every column has its
        // answer area and box layout.
        ok = ok && g->rowCount >= 0 && TSho_Size(g->rowList) >= int32_t(g->rowCount) * 2 &&
             TSho_Size(g->colList) >= int32_t(g->colCount) * 2 && GridColumnsSound(g);
        // These tests have to pass before the loop below indexes the arrays by colCount, which
        // came from the stream. A rowCount of 5, for example, needs a rowList of at least 10
        // bytes, 2 for each row.
        if (!ok) return kForeign;
        for (int c = 0; c < g->colCount; ++c) {
            // The arrays were decoded from stored bytes: their pointers are
            // null until the blocks below give them theirs.
            r = Style(&g->colAnsAreas[c].labelStyle);
            if (r) return r;
            if (!GetBoxBlocks(cursor, end, g->colBoxes[c])) return kForeign;
        }
        // Only these slots of p136 and p188 have blocks in the stream, in the same order as
        // GridToClip writes them.
        ok = TSTREAM_BLOCK_INTO(g->p136[3]) && TSTREAM_BLOCK_INTO(g->p136[4]) &&
             TSTREAM_BLOCK_INTO(g->p188[0]) && TSTREAM_BLOCK_INTO(g->p188[1]) &&
             TSTREAM_BLOCK_INTO(g->p188[4]);
        return ok ? 0 : kForeign;
    }

    // With figure set, the figure item is read before the break lists. Without it only the break
    // lists are read, and the caller reads the graphic afterwards. Both orders match RptToClip.
    int FigureParts(FIG_TILE* h, bool figure) {
        if (figure) {
            int r = Hook_Call(kSrcKindRead, gHooks.figPaste, cursor, end, msg);
            if (TErr_Pending()) return kForeign;
            // Hook failures are narrowed to two results: -2 stays -2, and any other negative
            // value, such as -5, becomes -1.
            if (r < 0) return r == kForeign ? kForeign : -1;
            h->figNum = int16_t(r);
        } else {
            h->figNum = 0;
        }
        if (!TSTREAM_BLOCK_INTO(h->breakLists)) return kForeign;
        h->flags2 &= ~(0x1Fu << 12);
        return 0;
    }
};

// Null for kinds without an outline. ConvertGraphic uses the result without a test, so both of its
// kinds must have passed IsGraphicKind.
TILE_OUTLINE* OutlineOf(void* rcd, int kind) {
    switch (kind) {
    case TILE_KIND_PAGE_GRAPHIC:
        return &static_cast<TILE_PAGE_GRAPHIC*>(rcd)->outline;
    case TILE_KIND_INLINE:
        return &static_cast<TILE_INLINE*>(rcd)->head.outline;
    case TILE_KIND_RPT_GRAPHIC:
        return &static_cast<TILE_RPT_GRAPHIC*>(rcd)->head.outline;
    default:
        return nullptr;
    }
}

TILE_GRAPHIC* GraphicOf(void* rcd, int kind) {
    switch (kind) {
    case TILE_KIND_PAGE_GRAPHIC:
        return &static_cast<TILE_PAGE_GRAPHIC*>(rcd)->graphic;
    case TILE_KIND_INLINE:
        return &static_cast<TILE_INLINE*>(rcd)->graphic;
    case TILE_KIND_RPT_GRAPHIC:
        return &static_cast<TILE_RPT_GRAPHIC*>(rcd)->graphic;
    default:
        return nullptr;
    }
}

bool IsGraphicKind(int kind) {
    return kind == TILE_KIND_PAGE_GRAPHIC || kind == TILE_KIND_INLINE ||
           kind == TILE_KIND_RPT_GRAPHIC;
}

// A pasted tile is an ordinary tile: its automatic tile type goes.
void ClearAutoType(void* rcd, int kind) {
    if (kind == TILE_KIND_PAGE_GRAPHIC) {
        // Clears bits 8 to 12: flags of 0x1F03 become 0x0003. The same five-bit value sits at bits
        // 0 to 4 in question-like records and at bits 12 to 16 in report records.
        static_cast<TILE_PAGE_GRAPHIC*>(rcd)->flags &= uint16_t(~(0x1Fu << 8));
    } else if (kind >= TILE_KIND_GRID && kind <= TILE_KIND_QST_BOXES) {
        static_cast<TILE_QHEAD*>(rcd)->flags2 &= uint16_t(~0x1Fu);
    } else if (IsReportKind(kind)) {
        static_cast<FIG_TILE*>(rcd)->flags2 &= ~(0x1Fu << 12);
    }
}

// A graphic in another kind than the target's becomes a new record of the
// target kind with the target's defaults, keeping the outline and the
// graphic content (text, style, picture).
void ConvertGraphic(TILE_REF* ref, int kind, int target, QST_STORE* store) {
    void* old = ref->owned;
    TILE_REF made{};
    Tile_NewRef(&made, target, 1, nullptr, store);
    // If the new record cannot be made, ref keeps the old one, so the tile stays in its own kind.
    if (TErr_Pending() || !made.owned) return;
    // The copy below is a plain assignment, so for a moment both records hold the same text and
    // cache pointers.
    TILE_GRAPHIC* og = GraphicOf(old, kind);
    *OutlineOf(made.owned, target) = *OutlineOf(old, kind);
    *GraphicOf(made.owned, target) = *og;
    // The text block now belongs to the new record.
    og->text = nullptr;
    // The caches moved along with the text. Left in the old record, they would be released with it
    // while the new record still uses them.
    og->cache52 = nullptr;
    og->cache56 = nullptr;
    // The old record has to be released while ref still refers to it, before the assignment below
    // replaces it.
    Tile_FreeSubRcds(ref);
    *ref = made;
}

} // namespace

void Tile_SetClipHooks(const TILE_CLIP_HOOKS* hooks) {
    // The table is copied, so the caller's structure need not outlive the call. Null puts back the
    // empty table.
    gHooks = hooks ? *hooks : TILE_CLIP_HOOKS{};
}

const TILE_CLIP_HOOKS& Tile_ClipHooks() {
    return gHooks;
}

// ---- Graphic content ----

int Tile_GraphicClipSize(const TILE_GRAPHIC* g, const TXSTY_LIST* styles, uint32_t format) {
    // Returns 0 without a new error when one is already pending or when the format is not the full
    // one. A result of 0 alone therefore does not tell a failure from an unsupported format.
    if (TErr_Enter(kSrcGraphicSize)) return 0;
    if (!IsFull(format)) return 0;
    if (!g) {
        TErr_Report(kSrcGraphicSize, kErrNoRecord);
        return 0;
    }
    int kind = GraphicKind(g);
    int size = 0;
    if (kind == kGrPicture) {
        size = Hook_Call(kSrcGraphicSize, gHooks.pictSize, g->picNum);
    } else if (kind == kGrText) {
        // Counts the same two items, in the same order, as the text branch of Tile_GraphicToClip;
        // a change to one needs the same change in the other.
        size = TUtil()->SizeClipSHOA(g->text) + StyleSize(styles, format, g->textStyle);
    }
    // A size added up from a failed call is unreliable, so it is dropped and 0 is returned.
    return TErr_Exit(kSrcGraphicSize) ? 0 : size;
}

void Tile_GraphicToClip(const TILE_GRAPHIC* g, const TXSTY_LIST* styles, uint32_t format,
                        uint8_t** cursor) {
    if (TErr_Enter(kSrcGraphicWrite)) return;
    if (!IsFull(format)) return;
    if (!g) {
        TErr_Report(kSrcGraphicWrite, kErrNoRecord);
        return;
    }
    if (!cursor || !*cursor) {
        TErr_Report(kSrcGraphicWrite, kErrNoCursor);
        return;
    }
    int kind = GraphicKind(g);
    if (kind == kGrPicture) {
        Hook_Call(kSrcGraphicWrite, gHooks.pictWrite, cursor, g->picNum);
    } else if (kind == kGrText) {
        // The text goes before its style, because Reader::Graphic reads them in that order.
        PutBlock(cursor, g->text);
        TxSty_ToClip(styles, format, cursor, g->textStyle);
    }
    TErr_Exit(kSrcGraphicWrite);
}

// ---- Graphic kinds ----

int Tile_PageGraphicClipSize(const TILE_PAGE_GRAPHIC* t, const TXSTY_LIST* styles,
                             uint32_t format) {
    if (TErr_Enter(kSrcPageSize)) return 0;
    if (!IsFull(format)) return 0;
    if (!t) {
        TErr_Report(kSrcPageSize, kErrNoRecord);
        return 0;
    }
    // The 6 is the header of the tagged item that PutRecord writes, so a stored record of 40 bytes
    // counts as 46. The literal 1 is the kind number, the same as the one passed to PutRecord for
    // this type.
    int size = 6 + int(Tile_RcdSize(1)) + Tile_GraphicClipSize(&t->graphic, styles, format);
    return TErr_Exit(kSrcPageSize) ? 0 : size;
}

void Tile_PageGraphicToClip(const TILE_PAGE_GRAPHIC* t, const TXSTY_LIST* styles, uint32_t format,
                            uint8_t** cursor) {
    if (TErr_Enter(kSrcPageWrite)) return;
    if (!IsFull(format)) return;
    if (!t) {
        TErr_Report(kSrcPageWrite, kErrNoRecord);
        return;
    }
    PutRecord(t, 1, cursor);
    Tile_GraphicToClip(&t->graphic, styles, format, cursor);
    TErr_Exit(kSrcPageWrite);
}

int Tile_InlineClipSize(const TILE_INLINE* t, const TXSTY_LIST* styles, uint32_t format) {
    if (TErr_Enter(kSrcInlineSize)) return 0;
    if (!IsFull(format)) return 0;
    if (!t) {
        TErr_Report(kSrcInlineSize, kErrNoRecord);
        return 0;
    }
    int size = 6 + int(Tile_RcdSize(3)) + Tile_GraphicClipSize(&t->graphic, styles, format);
    return TErr_Exit(kSrcInlineSize) ? 0 : size;
}

void Tile_InlineToClip(const TILE_INLINE* t, const TXSTY_LIST* styles, uint32_t format,
                       uint8_t** cursor) {
    if (TErr_Enter(kSrcInlineWrite)) return;
    if (!IsFull(format)) return;
    if (!t) {
        TErr_Report(kSrcInlineWrite, kErrNoRecord);
        return;
    }
    PutRecord(t, 3, cursor);
    Tile_GraphicToClip(&t->graphic, styles, format, cursor);
    TErr_Exit(kSrcInlineWrite);
}

// ---- Question-like and report kinds ----

namespace {

template <class T>
int QstClipSize(const T* t, int kind, const TXSTY_LIST* styles, QST_STORE* store, uint32_t format) {
    if (TErr_Enter(kSrcQstSize)) return 0;
    // One term for each item of QstToClip. The size sets how much room the writer needs, so the
    // two functions must change together.
    int size = 6 + int(Tile_RcdSize(kind)) + Qst_SizeClip(store, format, t->qstNum) +
               StyleSize(styles, format, t->para.textStyle) +
               StyleSize(styles, format, t->ans.labelStyle);
    if constexpr (std::is_same_v<T, TILE_QST_BOXES>) size += BoxBlocksSize(t->box);
    return TErr_Exit(kSrcQstSize) ? 0 : size;
}

template <class T>
void QstToClip(const T* t, int kind, const TXSTY_LIST* styles, QST_STORE* store, uint32_t format,
               uint8_t** cursor) {
    if (TErr_Enter(kSrcQstWrite)) return;
    PutRecord(t, kind, cursor);
    Qst_ToClip(store, format, cursor, t->qstNum);
    TxSty_ToClip(styles, format, cursor, t->para.textStyle);
    TxSty_ToClip(styles, format, cursor, t->ans.labelStyle);
    // The blocks are skipped once an earlier item has failed, since the stream is already
    // incomplete at that point.
    if constexpr (std::is_same_v<T, TILE_QST_BOXES>)
        if (!TErr_Pending()) PutBoxBlocks(cursor, t->box);
    TErr_Exit(kSrcQstWrite);
}

int GridClipSize(const TILE_GRID* g, const TXSTY_LIST* styles, QST_STORE* store, uint32_t format) {
    if (TErr_Enter(kSrcGridSize)) return 0;
    // Checked before the loop below reads colAnsAreas and colBoxes up to colCount. GridToClip
    // makes the same test, so a grid refused here is refused there too.
    if (!GridColumnsSound(g)) {
        TErr_Report(kSrcGridSize, kErrBad);
        return 0;
    }
    int size = 6 + int(Tile_RcdSize(TILE_KIND_GRID)) + Grid_SizeClip(store, format, g->gridNum);
    size += BlockSize(g->rowList) + BlockSize(g->p96) + BlockSize(g->colList) + BlockSize(g->p108);
    // The arrays count at their stored widths, not at their size in memory, to match PutArray.
    size += ArraySize(g->colAnsAreas, ANS_AREA_SIZE) + ArraySize(g->colTails, QST_TAIL_SIZE) +
            ArraySize(g->colBoxes, BOX_LAYOUT_SIZE);
    for (int c = 0; c < g->colCount; ++c)
        size +=
            StyleSize(styles, format, g->colAnsAreas[c].labelStyle) + BoxBlocksSize(g->colBoxes[c]);
    size += BlockSize(g->p136[3]) + BlockSize(g->p136[4]) + BlockSize(g->p188[0]) +
            BlockSize(g->p188[1]) + BlockSize(g->p188[4]);
    return TErr_Exit(kSrcGridSize) ? 0 : size;
}

void GridToClip(const TILE_GRID* g, const TXSTY_LIST* styles, QST_STORE* store, uint32_t format,
                uint8_t** cursor) {
    if (TErr_Enter(kSrcGridWrite)) return;
    if (!GridColumnsSound(g)) {
        TErr_Report(kSrcGridWrite, kErrBad);
        return;
    }
    PutRecord(g, TILE_KIND_GRID, cursor);
    Grid_ToClip(store, format, cursor, g->gridNum);
    // Nothing after the grid definition is written if it failed, as the reader needs it first.
    if (TErr_Exit(kSrcGridWrite)) return;
    PutBlock(cursor, g->rowList);
    PutBlock(cursor, g->p96);
    PutBlock(cursor, g->colList);
    PutBlock(cursor, g->p108);
    PutArray(cursor, g->colAnsAreas, ANS_AREA_SIZE, Tile_EncodeAnsArea);
    PutArray(cursor, g->colTails, QST_TAIL_SIZE, Tile_EncodeQstTail);
    PutArray(cursor, g->colBoxes, BOX_LAYOUT_SIZE, Tile_EncodeBoxLayout);
    // Styles and box blocks follow the arrays because the reader can attach them only once the
    // array entries exist. The style item also replaces the source's labelStyle number that
    // travels inside the array.
    for (int c = 0; c < g->colCount; ++c) {
        TxSty_ToClip(styles, format, cursor, g->colAnsAreas[c].labelStyle);
        PutBoxBlocks(cursor, g->colBoxes[c]);
    }
    PutBlock(cursor, g->p136[3]);
    PutBlock(cursor, g->p136[4]);
    PutBlock(cursor, g->p188[0]);
    PutBlock(cursor, g->p188[1]);
    PutBlock(cursor, g->p188[4]);
    TErr_Exit(kSrcGridWrite);
}

int RptClipSize(const void* rcd, int kind, const TXSTY_LIST* styles, uint32_t format) {
    if (TErr_Enter(kSrcRptSize)) return 0;
    // Every report kind is read through FIG_TILE here, so its fields must come first in each
    // report record.
    const auto* h = static_cast<const FIG_TILE*>(rcd);
    int size = 6 + int(Tile_RcdSize(kind)) + BlockSize(h->breakLists);
    if (kind == TILE_KIND_RPT_GRAPHIC) {
        size += Tile_GraphicClipSize(&static_cast<const TILE_RPT_GRAPHIC*>(rcd)->graphic, styles,
                                     format);
    } else {
        size += Hook_Call(kSrcRptSize, gHooks.figSize, h->figNum);
    }
    return TErr_Exit(kSrcRptSize) ? 0 : size;
}

void RptToClip(const void* rcd, int kind, const TXSTY_LIST* styles, uint32_t format,
               uint8_t** cursor) {
    if (TErr_Enter(kSrcRptWrite)) return;
    const auto* h = static_cast<const FIG_TILE*>(rcd);
    PutRecord(rcd, kind, cursor);
    // The two layouts differ on purpose of the reader: a report graphic has its break lists before
    // the content, the other kinds have the figure before the break lists.
    if (kind == TILE_KIND_RPT_GRAPHIC) {
        PutBlock(cursor, h->breakLists);
        Tile_GraphicToClip(&static_cast<const TILE_RPT_GRAPHIC*>(rcd)->graphic, styles, format,
                           cursor);
    } else {
        Hook_Call(kSrcRptWrite, gHooks.figWrite, cursor, h->figNum);
        if (!TErr_Pending()) PutBlock(cursor, h->breakLists);
    }
    TErr_Exit(kSrcRptWrite);
}

} // namespace

int Tile_RcdClipSize(const void* rcd, const TXSTY_LIST* styles, QST_STORE* store, uint32_t format) {
    if (TErr_Enter(kSrcTileSize)) return 0;
    if (!IsFull(format)) return 0;
    // Kind 0 is reported as a missing record, any other kind without a stream form as a bad one.
    // The size leaves out the leading kind byte, which Tile_SizeClip adds.
    int kind = Tile_RcdKind(rcd);
    switch (kind) {
    case TILE_KIND_PAGE_GRAPHIC:
        return Tile_PageGraphicClipSize(static_cast<const TILE_PAGE_GRAPHIC*>(rcd), styles, format);
    case TILE_KIND_INLINE:
        return Tile_InlineClipSize(static_cast<const TILE_INLINE*>(rcd), styles, format);
    case TILE_KIND_GRID:
        return GridClipSize(static_cast<const TILE_GRID*>(rcd), styles, store, format);
    case TILE_KIND_QST:
        return QstClipSize(static_cast<const TILE_QST*>(rcd), kind, styles, store, format);
    case TILE_KIND_QST_BOXES:
        return QstClipSize(static_cast<const TILE_QST_BOXES*>(rcd), kind, styles, store, format);
    default:
        if (IsReportKind(kind)) return RptClipSize(rcd, kind, styles, format);
        TErr_Report(kSrcTileSize, kind ? kErrBad : kErrNoRecord);
        return 0;
    }
}

void Tile_RcdToClip(const void* rcd, const TXSTY_LIST* styles, QST_STORE* store, uint32_t format,
                    uint8_t** cursor) {
    if (TErr_Enter(kSrcTileWrite)) return;
    if (!IsFull(format)) return;
    if (!cursor || !*cursor) {
        TErr_Report(kSrcTileWrite, kErrNoCursor);
        return;
    }
    int kind = Tile_RcdKind(rcd);
    switch (kind) {
    case TILE_KIND_PAGE_GRAPHIC:
        Tile_PageGraphicToClip(static_cast<const TILE_PAGE_GRAPHIC*>(rcd), styles, format, cursor);
        break;
    case TILE_KIND_INLINE:
        Tile_InlineToClip(static_cast<const TILE_INLINE*>(rcd), styles, format, cursor);
        break;
    case TILE_KIND_GRID:
        GridToClip(static_cast<const TILE_GRID*>(rcd), styles, store, format, cursor);
        break;
    case TILE_KIND_QST:
        QstToClip(static_cast<const TILE_QST*>(rcd), kind, styles, store, format, cursor);
        break;
    case TILE_KIND_QST_BOXES:
        QstToClip(static_cast<const TILE_QST_BOXES*>(rcd), kind, styles, store, format, cursor);
        break;
    default:
        if (IsReportKind(kind))
            RptToClip(rcd, kind, styles, format, cursor);
        else
            TErr_Report(kSrcTileWrite, kind ? kErrBad : kErrNoRecord);
        return;
    }
    TErr_Exit(kSrcTileWrite);
}

int Tile_SizeClip(const TILE_REF* ref, uint32_t format) {
    if (TErr_Enter(kSrcTileSize)) return 0;
    if (!IsFull(format)) return 0;
    // A reference counts only when its valid bit is set; otherwise its record is not even looked
    // up.
    const void* rcd = ref && (ref->kindWord & TILE_REF_VALID) ? Tile_RefRcd(ref) : nullptr;
    if (!rcd) {
        TErr_Report(kSrcTileSize, kErrBad);
        return 0;
    }
    // A tile without a store of its own belongs to the project's store. Tile_ToClip makes the same
    // choice, so size and content come from the same questions.
    QST_STORE* store = ref->store ? ref->store : Qst_ProjectStore();
    // The extra 1 is the kind byte that Tile_ToClip puts in front of the record.
    int size = 1 + Tile_RcdClipSize(rcd, TxSty_ProjectList(), store, format);
    return TErr_Exit(kSrcTileSize) ? 0 : size;
}

void Tile_ToClip(const TILE_REF* ref, uint32_t format, uint8_t** cursor) {
    if (TErr_Enter(kSrcTileWrite)) return;
    if (!IsFull(format)) return;
    if (!cursor || !*cursor) {
        TErr_Report(kSrcTileWrite, kErrNoCursor);
        return;
    }
    const void* rcd = ref && (ref->kindWord & TILE_REF_VALID) ? Tile_RefRcd(ref) : nullptr;
    if (!rcd) {
        TErr_Report(kSrcTileWrite, kErrBad);
        return;
    }
    QST_STORE* store = ref->store ? ref->store : Qst_ProjectStore();
    **cursor = uint8_t(Tile_RcdKind(rcd));
    // From here on the stream holds what Tile_KindFromClip expects. That function takes the kind
    // as a parameter, so its caller must have read this byte and moved past it.
    ++*cursor;
    Tile_RcdToClip(rcd, TxSty_ProjectList(), store, format, cursor);
    TErr_Exit(kSrcTileWrite);
}

// ---- Reading one tile ----

int Tile_KindFromClip(TILE_REF* ref, int kind, uint32_t format, const uint8_t** cursor,
                      const uint8_t* end, const TILE_PASTE_CTX* ctx, char* msg) {
    // A negative result means the content was refused. A result of 0 covers success, a reported
    // error and a format other than the full one, so the caller has to check the pending error and
    // the reference too.
    const uint16_t src = kSrcKindRead;
    if (TErr_Enter(src)) return 0;
    if (!ref || !ctx || !msg) {
        TErr_Report(src, kErrNoArg);
        return 0;
    }
    if (!cursor || !*cursor || !end || end < *cursor) {
        TErr_Report(src, kErrNoCursor);
        return 0;
    }
    *ref = TILE_REF{};
    ref->util.m_pUtil = TUtil();
    if (!IsFull(format)) return 0;
    size_t n = Tile_RcdSize(kind);
    if (kind < 1 || kind > TILE_KIND_RPT_GRAPHIC || !n) {
        TErr_Report(src, kErrBad);
        return 0;
    }
    // The record's item: the expected tag and the kind's own first byte.
    const uint8_t* at = *cursor;
    // Has room for the largest stored record. A kind whose stored size grows beyond kMaxStored
    // needs that constant raised first.
    uint8_t img[kMaxStored];
    int16_t value = 0;
    if (!Clip_ReadTagged(cursor, end, TagOf(kind), &value, int(n), img)) return kForeign;
    // The low six bits of the first stored byte hold the kind: 0x45 reads as 5. On a mismatch the
    // cursor goes back to the start of the item, and nothing has been allocated yet.
    if ((img[0] & 0x3F) != kind) {
        *cursor = at;
        return kForeign;
    }
    void* rcd = TSho_Alloc(int32_t(Tile_RcdMemSize(kind)));
    if (!rcd || TErr_Exit(src)) return 0;
    Tile_DecodeRcd(img, n, rcd);
    // Pointer fields decoded from the stream mean nothing in this process. They are cleared before
    // anything can use or free them, and Reader then fills in the ones that have blocks.
    Tile_ClearRcdPtrs(rcd);
    ClearAutoType(rcd, kind);
    Tile_BindNewRef(ref, kind, rcd);
    if (TErr_Exit(src)) {
        // Freeing the bare record is enough here, as no block has been attached to it yet.
        TSho_Free(rcd);
        return 0;
    }

    Reader rd{format, cursor, end, ctx, msg};
    int r = 0;
    switch (kind) {
    case TILE_KIND_PAGE_GRAPHIC:
    case TILE_KIND_INLINE:
    case TILE_KIND_RPT_GRAPHIC:
        // The break lists stand before the graphic in the stream, so this step has to run first,
        // and its failure skips the graphic.
        if (kind == TILE_KIND_RPT_GRAPHIC) r = rd.FigureParts(static_cast<FIG_TILE*>(rcd), false);
        if (!r) r = rd.Graphic(GraphicOf(rcd, kind));
        break;
    case TILE_KIND_GRID:
        r = rd.Grid(static_cast<TILE_GRID*>(rcd));
        break;
    case TILE_KIND_QST:
        r = rd.QstItems(static_cast<TILE_QST*>(rcd));
        break;
    case TILE_KIND_QST_BOXES:
        r = rd.QstItems(static_cast<TILE_QST_BOXES*>(rcd));
        break;
    default:
        r = rd.FigureParts(static_cast<FIG_TILE*>(rcd), true);
        break;
    }
    if (TErr_Exit(src)) return 0;
    if (r < 0) {
        // Releases the record with whatever blocks had been attached before the failure.
        // Questions, grids and styles already added to the target are not taken back here.
        Tile_FreeSubRcds(ref);
        return r;
    }

    // Fitting comes after all items are read, because the tile needs its new question number and
    // styles by then.
    if (kind == TILE_KIND_QST || kind == TILE_KIND_QST_BOXES) {
        QTile_FitQstTile(ref, ctx->doc);
    } else if (kind == TILE_KIND_GRID) {
        Tile_SetUpdFlags(ref, 4, 1);
        // Bound to its new grid; the grid layout is asked for both passes.
        Tile_BindRef(ref, rcd, 0, nullptr, ctx->store);
        // Has to be set after the binding and before QTile_FitGridTile, which works on this
        // reference.
        ref->walk.flags |= 3;
        QTile_FitGridTile(ref, ctx->doc);
    } else if (IsGraphicKind(kind) && IsGraphicKind(ctx->targetKind) && ctx->targetKind != kind) {
        // Runs only between two different graphic kinds. If the target is not a graphic kind, the
        // tile keeps the kind it was stored with.
        ConvertGraphic(ref, kind, ctx->targetKind, ctx->store);
    }
    TErr_Exit(src);
    return 0;
}
