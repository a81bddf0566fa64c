// Figure items and stub item lists: codecs, the helpers that free and detach
// them, the fractional-count tests and their clipboard forms.
#include "report/fig_items.h"

#include <algorithm>
#include <cstring>

#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "report/rpt_layouts.h"
#include "questionnaire/qst_clip.h"
#include "questionnaire/qst_store.h"
#include "report/qgroup.h"
#include "report/rescale.h"
#include "report/rpt_util.h"
#include "tiles/tile_clip.h"

using namespace rptutil;

namespace {

// Converts figure items and stub item lists between memory, their stored bytes and the private
// clipboard format, and manages the blocks they own. An item owns its label, and a list owns its
// items in one block with a count that tells the freeing loops how far to go. The clipboard side
// runs in matching threes: a size pass, a write pass and a read pass that must test the same
// fields in the same order. Reading pastes the questions, groups and rescales an item names and
// puts their new numbers into the item.
constexpr uint16_t kSrcFreeItem = 0x6D11;
constexpr uint16_t kSrcFreeItems = 0x6D12;
constexpr uint16_t kSrcInitItem = 0x6D13;
constexpr uint16_t kSrcSizeList = 0x6D14;
constexpr uint16_t kSrcFreeList = 0x6D19;
constexpr uint16_t kSrcSizeClipList = 0x6D1D;
constexpr uint16_t kSrcListToClip = 0x6D1E;
constexpr uint16_t kSrcListFromClip = 0x6D1F;
constexpr uint16_t kSrcSizeClipItem = 0x6D21;
constexpr uint16_t kSrcItemToClip = 0x6D22;
constexpr uint16_t kSrcItemFromClip = 0x6D23;

int ItemQst(const FIG_ITEM& i) {
    return ItemRef_QstNum(i.item);
}
int ItemGroup(const FIG_ITEM& i) {
    return ItemRef_GroupNum(i.item);
}

} // namespace

// ---- Codecs ----

void BinSort_Encode(const BIN_SORT& b, uint8_t* out) {
    pbase::WriteFields(out, BIN_SORT_SIZE, b);
}

void BinSort_Decode(const uint8_t* in, BIN_SORT& b) {
    pbase::ReadFields(in, BIN_SORT_SIZE, b);
}

void StatSel_Encode(const STAT_SEL& s, uint8_t* out) {
    pbase::WriteFields(out, STAT_SEL_SIZE, s);
}

void StatSel_Decode(const uint8_t* in, STAT_SEL& s) {
    pbase::ReadFields(in, STAT_SEL_SIZE, s);
}

// A box count matters only when its statistic is selected. With only STAT_TOP_BOX set, boxes 0x32
// and 0x52 are equal: the low halves are both 2, and 3 against 5 is ignored. The spare bytes are
// not compared.
bool StatSel_IsEqual(const STAT_SEL& a, const STAT_SEL& b) {
    if (a.stats != b.stats) return false;
    // Testing a alone is enough, as the statistic bits are known to match by now.
    if ((a.stats & STAT_TOP_BOX) && (a.boxes & 0xF) != (b.boxes & 0xF)) return false;
    if ((a.stats & STAT_BOTTOM_BOX) && (a.boxes & 0xF0) != (b.boxes & 0xF0)) return false;
    return true;
}

void FigItem_Encode(const FIG_ITEM& i, uint8_t* out) {
    pbase::WriteFields(out, FIG_ITEM_SIZE, i);
}

void FigItem_Decode(const uint8_t* in, FIG_ITEM& i) {
    pbase::ReadFields(in, FIG_ITEM_SIZE, i);
}

// Two item places are the least stored: count 1 gives 8 + 32 x 2 = 72 bytes, count 3 gives 104.
int32_t FigItemList_StoredSize(int count) {
    return int32_t(FIG_ITEM_LIST_HEAD + FIG_ITEM_SIZE * size_t(std::max(count, 2)));
}

// The list's block: a head, then count items (and zeros up to two).
template <class IO> void Fields(IO& io, FIG_ITEM_LIST& l) {
    io.Zero("util", 4);
    io.I16("count", l.count);
    io.U16("reserved", l.reserved);
    // The count has to come before this, since a reader takes the number of items from the field
    // it has just filled.
    io.Tail("items", l.items, l.count);
}

void FigItemList_Encode(const FIG_ITEM_LIST* l, uint8_t* out) {
    const size_t size = size_t(FigItemList_StoredSize(l ? l->count : 0));
    // Fields covers only count items, so this is what zeroes the unused places up to two. A null
    // list comes out as 72 zero bytes, the same as an empty one.
    std::memset(out, 0, size);
    pbase::SpanWriter w(out, size);
    if (l) pbase::WriteFields(w, *l);
}

int FigItemList_Decode(const uint8_t* in, int32_t size, FIG_ITEM_LIST** out) {
    MORVELL_UTIL* u = U();
    if (size < int32_t(FIG_ITEM_LIST_HEAD)) return 3;
    // The count is needed before there is a list to read into, so it is taken straight from its
    // place after the four utility bytes.
    const int n = pbase::LoadI16(in + 4);
    // The count is checked before anything is sized. Bytes beyond the needed size are accepted,
    // fewer are not.
    if (n < 0 || n > kFigItemListMax || size < FigItemList_StoredSize(n)) return 3;
    Fig_SizeItemList(out, n);
    if (Pending(u) || !*out) return 3;
    pbase::ByteReader r(in, size_t(size));
    pbase::ReadFields(r, **out);
    // The stored form has no pointers, so each item gets its utility holder back here.
    for (int k = 0; k < n; ++k)
        (*out)->items[k].util.m_pUtil = u;
    return 0;
}

std::string FigItems_Layouts() {
    // The list is described with a single item, 8 + 32 = 40 bytes, although a stored block is
    // never under 72.
    return pbase::LayoutText<BIN_SORT>("BIN_SORT", BIN_SORT_SIZE) +
           pbase::LayoutText<STAT_SEL>("STAT_SEL", STAT_SEL_SIZE) +
           pbase::LayoutText<FIG_ITEM>("FIG_ITEM", FIG_ITEM_SIZE) +
           pbase::LayoutText<FIG_ITEM_LIST>("FIG_ITEM_LIST (block)",
                                            FIG_ITEM_LIST_HEAD + FIG_ITEM_SIZE);
}

// ---- Items and item lists ----

void Fig_InitItem(FIG_ITEM* i) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcInitItem)) return;
    if (!i) return Report(u, kSrcInitItem, 0xD003);
    *i = {};
    i->util.m_pUtil = u;
    // Bit 0 stays clear (not binned) and the count in bits 1-15 becomes 1, as 2 >> 1 = 1.
    i->bins.binFlags = 2;
}

void Fig_FreeItem(FIG_ITEM* i) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFreeItem)) return;
    if (!i) return Report(u, kSrcFreeItem, 0xD003);
    i->label = FreeBlk(u, i->label);
}

// Gives up the label without freeing it, for when another copy of the item has taken it over.
// Fig_FreeItem would otherwise free the same block twice.
void Fig_DetachItem(FIG_ITEM* i) {
    if (i) i->label = nullptr;
}

void Fig_SizeItemList(FIG_ITEM_LIST** holder, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSizeList)) return;
    if (!holder) return Report(u, kSrcSizeList, 0xD002);
    if (n < 0 || n > kFigItemListMax) return Report(u, kSrcSizeList, 0xD005);
    // This is the size in memory, which differs from FigItemList_StoredSize where pointers are
    // wider than four bytes.
    const long size = FigItemList_BlockSize(n);
    FIG_ITEM_LIST* l = ReSizeBlk(u, *holder, size);
    if (!l) return (void)Leave(u, kSrcSizeList);
    // Clears old items too, so their labels must be freed or handed over before a list is resized.
    // The count is left 0 and the caller sets it once items are filled.
    std::memset(static_cast<void*>(l), 0, size_t(size));
    l->util.m_pUtil = u;
    *holder = l;
}

// Frees the labels only; the block and its count stay as they were.
void Fig_FreeItems(FIG_ITEM_LIST* l) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFreeItems)) return;
    if (!l) return Report(u, kSrcFreeItems, 0xD003);
    for (int k = 0; k < l->count && !Pending(u); ++k)
        Fig_FreeItem(&l->items[k]);
}

void Fig_FreeItemList(FIG_ITEM_LIST** holder) {
    MORVELL_UTIL* u = U();
    // An absent list is not an error here, unlike in Fig_FreeItems.
    if (Refuse(u, kSrcFreeList) || !holder || !*holder) return;
    Fig_FreeItems(*holder);
    *holder = FreeBlk(u, *holder);
}

int Fig_ItemNeedsCountDecimal(const FIG_ITEM* i) {
    // Any nonzero value in the three property bits rules the item out before its group is looked
    // up.
    if (!i || (i->flags & FIGITEM_PROPERTY)) return 0;
    const QGROUP* g = QGroup_Get(QGroup_ProjectList(), ItemGroup(*i));
    return g && QGroup_Kind(g) == QG_KIND_SCALES ? 1 : 0;
}

int Fig_ItemsNeedCountDecimal(const FIG_ITEM_LIST* l) {
    for (int k = 0; l && k < l->count; ++k)
        if (Fig_ItemNeedsCountDecimal(&l->items[k])) return 1;
    return 0;
}

// ---- Clipboard ----

int Fig_SizeClipItem(const FIG_ITEM* i) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSizeClipItem)) return 0;
    if (!i) return Report(u, kSrcSizeClipItem, 0xD003), 0;
    const uint32_t f = Clip_FullFormat();
    int n = int(FIG_ITEM_SIZE);
    // The terminator is counted even for a null label, because the flag alone tells the reader to
    // expect a string. An own label "Yes" with no question, group or rescale gives 32 + 4 = 36.
    if (i->flags & FIGITEM_OWN_LABEL) n += (i->label ? int(std::strlen(i->label)) : 0) + 1;
    if (ItemQst(*i))
        n += Qst_SizeClip(Qst_ProjectStore(), f, ItemQst(*i));
    else if (i->item & ITEM_REF_QGROUP)
        n += QGroup_SizeClip(QGroup_ProjectList(), f, ItemGroup(*i));
    if (i->rescale > 0) n += Rescale_SizeClip(Rescale_ProjectList(), f, i->rescale);
    // An error part way gives 0 rather than a partial size.
    return Leave(u, kSrcSizeClipItem) ? 0 : n;
}

// Writes without a bounds check, so the buffer must have the room Fig_SizeClipItem reported for
// the same unchanged item.
void Fig_ItemToClip(const FIG_ITEM* i, uint8_t** cursor) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcItemToClip)) return;
    if (!i) return Report(u, kSrcItemToClip, 0xD003);
    if (!cursor || !*cursor) return Report(u, kSrcItemToClip, 0xD002);
    const uint32_t f = Clip_FullFormat();
    // The record goes out with this project's numbers; the pieces after it let the paste replace
    // them.
    FigItem_Encode(*i, *cursor);
    *cursor += FIG_ITEM_SIZE;
    if (i->flags & FIGITEM_OWN_LABEL) {
        const size_t n = i->label ? std::strlen(i->label) : 0;
        if (n) std::memcpy(*cursor, i->label, n);
        (*cursor)[n] = 0;
        *cursor += n + 1;
    }
    if (ItemQst(*i))
        Qst_ToClip(Qst_ProjectStore(), f, cursor, ItemQst(*i));
    else if (i->item & ITEM_REF_QGROUP)
        QGroup_ToClip(QGroup_ProjectList(), f, cursor, ItemGroup(*i));
    if (i->rescale > 0) Rescale_ToClip(Rescale_ProjectList(), f, cursor, i->rescale);
    Leave(u, kSrcItemToClip);
}

int Fig_ItemFromClip(FIG_ITEM* i, const uint8_t** cursor, const FIG_PASTE_CTX* ctx) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcItemFromClip)) return 0;
    if (!i) return Report(u, kSrcItemFromClip, 0xD003), 0;
    if (!ctx || !ctx->window) return Report(u, kSrcItemFromClip, 0xD001), 0;
    if (!cursor || !*cursor || !ctx->end) return Report(u, kSrcItemFromClip, 0xD002), 0;
    const uint32_t f = Clip_FullFormat();
    ClipIn in{*cursor, ctx->end};
    if (in.end - in.p < int(FIG_ITEM_SIZE)) return -2;
    // Work is done on a local copy, so the caller's item changes only once every piece has been
    // read.
    FIG_ITEM item;
    FigItem_Decode(in.p, item);
    in.p += FIG_ITEM_SIZE;
    item.util.m_pUtil = u;
    if (item.flags & FIGITEM_OWN_LABEL) {
        item.label = in.Str(kFigGroupLabelMax);
        if (!in.ok) return -2;
    }
    auto fail = [&](int r) {
        // The pending error is set aside while the label is freed, then the result is passed on.
        ErrAside aside;
        item.label = FreeBlk(u, item.label);
        *cursor = in.p;
        return r;
    };
    if (ItemQst(item)) {
        const int q = Qst_PasteFromClip(Qst_ProjectStore(), f, &in.p, in.end, ctx->target, 0,
                                        QST_PASTE_ONLY_SAME, ctx->window);
        if (q < 0 || Pending(u)) return fail(q < 0 ? q : -2);
        // The number in the record belongs to the source, so the pasted question's number takes
        // its place.
        item.item = ITEM_REF(q);
    } else if (item.item & ITEM_REF_QGROUP) {
        const int g = QGroup_FromClip(QGroup_ProjectList(), f, &in.p, in.end, 0, 1, ctx->window);
        if (g < 0 || Pending(u)) return fail(g < 0 ? g : -2);
        // A result of 0 must become a plain 0: the group bit alone would still read as a group
        // reference. A result of 5 becomes ITEM_REF_QGROUP | 5.
        item.item = ITEM_REF(g ? (ITEM_REF_QGROUP | g) : 0);
    }
    // Same test as in Fig_ItemToClip: a rescale of 0 or below has no data behind it.
    if (item.rescale > 0) {
        const int r = Rescale_FromClip(Rescale_ProjectList(), f, &in.p, in.end, 0, 1, ctx->window);
        if (r < 0 || Pending(u)) return fail(r < 0 ? r : -2);
        item.rescale = int16_t(r);
    }
    *i = item;
    *cursor = in.p;
    return 0;
}

int Fig_SizeClipItemList(const FIG_ITEM_LIST* l, uint32_t format) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSizeClipList)) return 0;
    if (format != Clip_FullFormat()) return Report(u, kSrcSizeClipList, 0xD005), 0;
    // Two bytes for the count, which is written even for a null list.
    int n = 2;
    for (int k = 0; l && k < l->count && !Pending(u); ++k)
        n += Fig_SizeClipItem(&l->items[k]);
    return Leave(u, kSrcSizeClipList) ? 0 : n;
}

void Fig_ItemListToClip(const FIG_ITEM_LIST* l, uint32_t format, uint8_t** cursor) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcListToClip)) return;
    if (!cursor || !*cursor) return Report(u, kSrcListToClip, 0xD002);
    if (format != Clip_FullFormat()) return Report(u, kSrcListToClip, 0xD005);
    const int n = l ? l->count : 0;
    pbase::StoreI16(*cursor, int16_t(n));
    *cursor += 2;
    for (int k = 0; k < n && !Pending(u); ++k)
        Fig_ItemToClip(&l->items[k], cursor);
    Leave(u, kSrcListToClip);
}

int Fig_ItemListFromClip(uint32_t format, const uint8_t** cursor, FIG_ITEM_LIST** out,
                         const FIG_PASTE_CTX* ctx) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcListFromClip)) return 0;
    if (!ctx || !ctx->window) return Report(u, kSrcListFromClip, 0xD001), 0;
    if (!cursor || !*cursor || !out || !ctx->end) return Report(u, kSrcListFromClip, 0xD002), 0;
    if (format != Clip_FullFormat()) return Report(u, kSrcListFromClip, 0xD005), 0;
    if (ctx->end - *cursor < 2) return -2;
    const int n = pbase::LoadI16(*cursor);
    if (n > kFigItemListMax) return -2;
    *cursor += 2;
    // The old list goes only after the arguments and count have passed, so earlier failures leave
    // it untouched. From here on it is replaced, whatever the outcome.
    Fig_FreeItemList(out);
    if (n <= 0) return 0;
    FIG_ITEM_LIST* l = nullptr;
    Fig_SizeItemList(&l, n);
    if (!l) return Leave(u, kSrcListFromClip), 0;
    int rc = 0;
    for (int k = 0; k < n && !rc; ++k) {
        rc = Fig_ItemFromClip(&l->items[k], cursor, ctx);
        // A result of 0 can also mean the item was refused because of a pending error, hence the
        // second test. The count grows only with finished items: if the second of three fails, the
        // caller gets a list of count 1 along with the failure code, and Fig_FreeItemList can
        // still free it correctly.
        if (!rc && !Pending(u))
            l->count = int16_t(k + 1);
        else if (!rc)
            rc = -2;
    }
    *out = l;
    return rc;
}
