// Banners: the records, the list with its broadcasts, the part texts and
// label runs, the reference bookkeeping, the equality test, the edit set of
// the banner dialogs and the object tree's folder.
#include "report/banner.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "answers/formsel.h"
#include "appstate/objkind.h"
#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "report/rpt_layouts.h"
#include "project/doclist.h"
#include "project/project.h"
#include "report/qgroup.h"
#include "report/rescale.h"
#include "report/rptlbl.h"
#include "report/rpt_mgr.h"
#include "report/rpt_util.h"
#include "report/rpton.h"
#include "util/renum.h"

using namespace rptutil;

namespace {

// Manages banner records from creation through editing to release, and answers queries on their
// texts, references and equality. A banner is one heap block with its items inline, but its name
// and labels are separate blocks it owns, so copying and freeing walk seven label slots per item.
// Editing runs on a working copy inside an edit set: Banner_BeginEdit builds it, Banner_CheckEdit
// judges it, and Banner_CommitEdit stores a trimmed and tidied copy in the list, while
// Banner_EndEdit discards it. Errors collect in the shared utility object, which the code tests
// with Pending between steps and reports through Leave.
enum : uint16_t {
    kSrcFreeItemStrings = 0x6250,
    kSrcFreeContents = 0x6251,
    kSrcInitItem = 0x6252,
    kSrcResize = 0x6253,
    kSrcListNew = 0x6254,
    kSrcListFree = 0x6255,
    kSrcListDelete = 0x6256,
    kSrcListInsert = 0x6257,
    kSrcCopyTo = 0x6259,
    kSrcCopyBanner = 0x625A,
    kSrcListMove = 0x625B,
    kSrcIsEqual = 0x625F,
    kSrcFree = 0x6264,
    kSrcListRenumber = 0x6265,
    kSrcListInUse = 0x6266,
    kSrcListChanged = 0x6267,
    kSrcRenumber = 0x6268,
    kSrcRefers = 0x626A,
    kSrcListCopy = 0x626B,
    kSrcBeginEdit = 0x6271,
    kSrcCheckEdit = 0x6272,
    kSrcCommitEdit = 0x6273,
    kSrcEndEdit = 0x6274,
    kSrcXtabText = 0x6275,
    kSrcOuterText = 0x6276,
    kSrcFilterLabel = 0x6277,
    kSrcHeaderLabel = 0x6278,
    kSrcTreeText = 0x627E,
    kSrcItemXtabText = 0x6D86,
    kSrcItemOuterText = 0x6D87,
};

constexpr uint32_t kKindQst = 4;
constexpr uint32_t kKindFormSel = 128;
constexpr uint32_t kKindRescale = 256;
constexpr uint32_t kKindGroup = 1024;

// Renumbering, the reference test and the change broadcast return at once for a kind not accepted
// here, so a new kind of reference must be added both here and in their branches.
bool Answers(uint32_t kind) {
    return kind == kKindQst || kind == kKindFormSel || kind == kKindRescale || kind == kKindGroup;
}

// Null and empty text count as equal, so a label that was not given matches one given as an empty
// string. Letter case matters here, unlike in the comparison of banner names.
bool SameText(const char* a, const char* b) {
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}
bool SameTextNoCase(const char* a, const char* b) {
    return MORVELL_UTIL::StrCmpi(a ? a : "", b ? b : "") == 0;
}
// Compares raw bytes, so two settings are equal when every field matches, including fields that
// are not in effect.
bool SameBins(const BIN_SORT& a, const BIN_SORT& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Whether part 1 / part 2 of an item of its kind is a crosstab reference.
bool HasPart1(const BANNER_ITEM& i) {
    int k = BannerItem_Kind(&i);
    return k == BANNER_KIND_2D || k == BANNER_KIND_3D || k == BANNER_KIND_GROUP;
}
bool HasPart2(const BANNER_ITEM& i) {
    return BannerItem_Kind(&i) == BANNER_KIND_3D;
}
// Leaves out group items, whose part 1 is read as a group reference. Question and rescale numbers
// are looked for in the two kinds accepted here.
bool XtabKind(const BANNER_ITEM& i) {
    int k = BannerItem_Kind(&i);
    return k == BANNER_KIND_2D || k == BANNER_KIND_3D;
}

// Gives null for a reference that is not to a group, as the group number is then 0, so callers
// test the result before using it.
const QGROUP* GroupOf(ITEM_REF r) {
    int g = ItemRef_GroupNum(r);
    return g ? QGroup_Get(QGroup_ProjectList(), g) : nullptr;
}

// The text of a crosstab part: its own label, else the rescale's name
// joined to the question's or group's text.
const char* PartText(const BANNER_ITEM* i, bool outer, int generated, char* buf) {
    const uint32_t own = outer ? BNI_OUTER_LABEL : BNI_XTAB_LABEL;
    // A non-zero generated skips the item's own label and gives the text built from its
    // references. The result may point into the item, into the text of the reference or into buf,
    // so the caller must not free it.
    if (!generated && (i->flags & own)) return outer ? i->outerLabel : i->xtabLabel;
    const ITEM_REF ref = outer ? i->part2 : i->part1;
    const int rescale = outer ? i->rescale2 : i->rescale1;
    const char* base = ItemRef_GetText(&ref);
    if (!base) base = "";
    const RESCALE* r = rescale > 0 ? Rescale_Get(Rescale_ProjectList(), rescale) : nullptr;
    if (!r) return base;
    // The rescale's name is cut to 150 characters so that the question number and some of the base
    // text still fit in the 200 characters of buf. The outer snprintf cuts off whatever is left
    // over.
    char head[200];
    std::snprintf(head, sizeof head, "%.150s", r->name ? r->name : "");
    std::snprintf(buf, kBannerTextMax + 1, outer ? "%s on Q%d%s" : "%s on Q%d:%s", head,
                  ItemRef_QstNum(ref), base);
    return buf;
}

// Frees label k of an item and clears its place.
void FreeLabel(MORVELL_UTIL* u, BANNER_ITEM& i, int k) {
    BannerItem_SetLabel(&i, k, FreeBlk(u, BannerItem_Label(&i, k)));
}
// Names for the label numbers of BannerItem_Label and BannerItem_SetLabel. The order must match
// their switches, and the three header values must stay consecutive because Banner_CommitEdit
// computes kHead1 + h.
enum { kXtab, kOuter, kFilterLbl, kHead1, kHead2, kHead3, kColumn };

// Every banner of the list with its number, until f answers non-zero.
template <class F> int EachBanner(const BANNER_LIST* list, F f) {
    // Hands f the 1-based banner number and returns the first non-zero answer, which doubles as a
    // found flag or as an error that ends the walk. A null list gives 0.
    for (int i = 0; list && i < list->count; ++i)
        if (int r = f(list->recs[i].banner, i + 1)) return r;
    return 0;
}

// The list's entry functions over local holders.
void FreeEntry(BANNER_ENTRY* e) {
    // The entry is packed and its pointer may be only 4-byte aligned, so Banner_Free gets the
    // address of a local and the result is stored back.
    BANNER* b = e->banner;
    Banner_Free(&b);
    e->banner = b;
}

// Accepts a null or empty holder, so failure paths can call it without checking first. The working
// banner goes before the set, as the set holds the pointer to it.
void FreeSet(RPT_EDIT_SET** holder) {
    MORVELL_UTIL* u = U();
    if (!holder || !*holder) return;
    // Banner_Free returns without freeing when Refuse answers true, and this function is also
    // reached after a failure. The frees therefore run inside the ErrAside scope.
    ErrAside aside;
    auto* w = static_cast<BANNER*>((*holder)->work);
    Banner_Free(&w);
    *holder = FreeBlk(u, *holder);
}

} // namespace

// ---- Records ----

long Banner_MemSize(int n) {
    // Room is counted for at least two items, so 0, 1 and 2 items give the same size and 3 items
    // add one more slot.
    return long(offsetof(BANNER, items)) + long(std::max(n, 2)) * long(sizeof(BANNER_ITEM));
}

BANNER_ITEM* Banner_GetItem(const BANNER* b, int n) {
    // The bound is the item count in the flags and not the room in the block. In a full-size
    // working copy the slots past the count are therefore out of reach here.
    if (!b || n < 1 || n > Banner_Count(b)) return nullptr;
    return const_cast<BANNER_ITEM*>(&b->items[n - 1]);
}

// The stored layouts, one description each for the reader, the writer and
// the layout listing. An item's texts come back null and its flag bits past
// the kept ones clear (the file holds them as the writer had them); so do the
// head's past the count and the kept ones.
template <class IO> void Fields(IO& io, BANNER_ITEM& i) {
    ZQ_PTR(io, "mu", i.mu);
    io.UnkeptBits("flags", i.flags, ~uint32_t(BNI_KEPT));
    ZQ_PTR(io, "xtabLabel", i.xtabLabel);
    ZQ_PTR(io, "outerLabel", i.outerLabel);
    ZQ_PTR(io, "filterLabel", i.filterLabel);
    ZQ_PTRS(io, "header", i.header, 3);
    ZQ_PTR(io, "colLabel", i.colLabel);
    io.U16("part1", i.part1);
    io.I16("rescale1", i.rescale1);
    io.Sub("bins1", i.bins1);
    io.U16("part2", i.part2);
    io.I16("rescale2", i.rescale2);
    io.Sub("bins2", i.bins2);
    io.I16("formSel", i.formSel);
    io.U16("reserved", i.reserved);
}

// The head of the banner's block (its items follow).
// The head's fields. Bits above the kept ones are held as the writer had
// them and dropped when read; runTime, the bits the form stores as a reader
// leaves them (zero).
template <class IO> void HeadFields(IO& io, BANNER& b, uint32_t runTime) {
    io.Zero("mu", 4);
    pbase::FlagRules rules;
    rules.runTime = runTime;
    rules.unkept = ~uint32_t(BANNER_KEPT | BANNER_COUNT);
    io.FlagBits("flags", b.flags, rules);
    io.Zero("name", 4);
    io.I16("sortOn", b.sortOn);
    io.U16("reserved", b.reserved);
}

// The clipboard's head carries the whole-figure mark of a figure's own
// banner.
template <class IO> void Fields(IO& io, BANNER& b) {
    HeadFields(io, b, 0);
}

namespace {
// The file's head does not: a figure marks its own banner when it reads it.
struct BANNER_FILE_HEAD {
    BANNER head;
};
// The separate type selects this overload, which is the one difference between the two heads: here
// BANNER_OVERALL is passed as a run-time bit, while the clipboard's head passes none.
template <class IO> void Fields(IO& io, BANNER_FILE_HEAD& h) {
    HeadFields(io, h.head, BANNER_OVERALL);
}
} // namespace

void BannerItem_Encode(const BANNER_ITEM& i, uint8_t* out) {
    pbase::WriteFields(out, kBannerItemSize, i);
}

void BannerItem_Decode(const uint8_t* in, BANNER_ITEM& i) {
    pbase::ReadFields(in, kBannerItemSize, i);
}

// The file form encodes from a plain copy of the head. That copy shares the banner's pointers for
// the length of the call and owns nothing.
void Banner_EncodeHead(const BANNER& b, uint8_t* out, bool inFile) {
    if (inFile)
        pbase::WriteFields(out, kBannerHeadSize, BANNER_FILE_HEAD{b});
    else
        pbase::WriteFields(out, kBannerHeadSize, b);
}

void Banner_DecodeHead(const uint8_t* in, BANNER& b, bool inFile) {
    if (!inFile) {
        pbase::ReadFields(in, kBannerHeadSize, b);
        return;
    }
    // Starts from the present banner, so whatever the reader does not set keeps its value when the
    // head is assigned back. The assignment covers the one declared item as well, but no items
    // behind it.
    BANNER_FILE_HEAD h{b};
    pbase::ReadFields(in, kBannerHeadSize, h);
    b = h.head;
}

std::string Banner_Layouts() {
    return pbase::LayoutText<BANNER_ITEM>("BANNER_ITEM", kBannerItemSize) +
           pbase::LayoutText<BANNER>("BANNER (head)", kBannerHeadSize) +
           pbase::LayoutText<BANNER_FILE_HEAD>("BANNER (head in a file)", kBannerHeadSize);
}

void Banner_InitItem(BANNER_ITEM* i) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcInitItem)) return;
    if (!i) return void(Fail(u, kSrcInitItem, 0xD001));
    *i = {};
    i->mu.Initialize(u);
    // Fresh bins carry the flag value 2 and not 0. A slot that was merely cleared to zero
    // therefore differs from an initialised one in SameBins.
    i->bins1.binFlags = 2;
    i->bins2.binFlags = 2;
}

// The block is wiped after sizing, so the old content is lost and its strings are not freed. A
// caller that passes a used banner must call Banner_FreeContents first, as BannerList_CopyBanner
// does. If the allocation fails the holder is left as it was.
int Banner_Resize(BANNER** holder, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcResize)) return TopErr(u);
    if (!holder) return Fail(u, kSrcResize, 0xD002);
    if (n < 0 || n > kBannerItemMax) return Fail(u, kSrcResize, 0xD005);
    const long size = Banner_MemSize(n);
    BANNER* b = *holder ? ReSizeBlk(u, *holder, size) : AllocBlk<BANNER>(u, size);
    if (!b) return Leave(u, kSrcResize);
    *holder = b;
    // Clears the whole block, including the spare slots when n is below two. Banner_FreeContents
    // later frees the labels of every slot the block holds and relies on unused ones being null.
    std::memset(static_cast<void*>(b), 0, size_t(size));
    b->mu.Initialize(u);
    for (int k = 0; k < n; ++k)
        Banner_InitItem(&b->items[k]);
    return Leave(u, kSrcResize);
}

// Gives access to the seven label fields by number, which lets the copy, clear and free loops run
// from 0 to 6. An added label needs a case here and in BannerItem_SetLabel, and a higher bound in
// those loops.
char* BannerItem_Label(const BANNER_ITEM* i, int k) {
    if (!i) return nullptr;
    switch (k) {
    case 0:
        return i->xtabLabel;
    case 1:
        return i->outerLabel;
    case 2:
        return i->filterLabel;
    case 3:
    case 4:
    case 5:
        return i->header[k - 3];
    case 6:
        return i->colLabel;
    default:
        return nullptr;
    }
}

void BannerItem_SetLabel(BANNER_ITEM* i, int k, char* text) {
    if (!i) return;
    switch (k) {
    case 0:
        i->xtabLabel = text;
        break;
    case 1:
        i->outerLabel = text;
        break;
    case 2:
        i->filterLabel = text;
        break;
    case 3:
    case 4:
    case 5:
        i->header[k - 3] = text;
        break;
    case 6:
        i->colLabel = text;
        break;
    default:
        break;
    }
}

// Drops the pointers without freeing them, which suits an item whose bytes were copied from
// another that still owns the strings. On an owning item it would leak them. The kind and label
// flags stay, so a label flag can be set while its text is null.
void Banner_ClearItemStrings(BANNER_ITEM* i) {
    if (!i) return;
    for (int k = 0; k < 7; ++k)
        BannerItem_SetLabel(i, k, nullptr);
    i->flags &= BNI_KEPT;
}

void Banner_ClearStrings(BANNER* b) {
    if (!b) return;
    b->name = nullptr;
    b->flags &= BANNER_KEPT;
    // The count survives the masking above, as its bits are among the kept ones. It can read up to
    // 255 from its 8 bits, so it is capped at the item limit before the slots are touched.
    const int n = std::min(Banner_Count(b), kBannerItemMax);
    for (int k = 0; k < n; ++k)
        Banner_ClearItemStrings(&b->items[k]);
}

void Banner_FreeItemStrings(BANNER_ITEM* i) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFreeItemStrings) || !i) return;
    for (int k = 0; k < 7; ++k)
        FreeLabel(u, *i, k);
}

// Empties a banner but keeps its block, count and settings. The room is worked out from the heap
// size, so b must be the start of a heap block and not a BANNER embedded in something else.
void Banner_FreeContents(BANNER* b) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFreeContents) || !b) return;
    b->name = FreeBlk(u, b->name);
    // A block may hold more items than its count (a full-size working copy
    // whose count shrank): every slot the block holds is freed.
    const long room =
        (long(BlkSize(b)) - long(offsetof(BANNER, items))) / long(sizeof(BANNER_ITEM));
    const int n = int(std::min<long>(room, kBannerItemMax));
    for (int k = 0; k < n; ++k)
        Banner_FreeItemStrings(&b->items[k]);
}

void Banner_Free(BANNER** holder) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFree) || !holder || !*holder) return;
    // The strings are reached through the block, so they have to go first.
    Banner_FreeContents(*holder);
    *holder = FreeBlk(u, *holder);
}

// Overwrites the target without freeing its old labels, so the caller must have released them.
// Source and target must be different items, because the labels of the target are cleared before
// those of the source are duplicated.
int Banner_CopyItem(const BANNER_ITEM* src, BANNER_ITEM* dst) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCopyTo)) return TopErr(u);
    if (!src || !dst) return Fail(u, kSrcCopyTo, 0xD001);
    *dst = *src;
    dst->mu.Initialize(u);
    // After the byte copy both items point at the same strings. Clearing them before the first
    // duplication means that a failure halfway leaves nulls behind, not pointers that would be
    // freed twice.
    Banner_ClearItemStrings(dst);
    for (int k = 0; k < 7 && !Pending(u); ++k)
        BannerItem_SetLabel(dst, k, DupStr(u, BannerItem_Label(src, k)));
    return Leave(u, kSrcCopyTo);
}

// The target must already be a heap block with enough room, normally from Banner_Resize, and its
// old strings must have been freed. The room may exceed the count, and the surplus slots end up
// zero.
int Banner_CopyTo(const BANNER* src, BANNER* dst) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCopyTo)) return TopErr(u);
    if (!src || !dst) return Fail(u, kSrcCopyTo, 0xD001);
    const int n = Banner_Count(src);
    if (n > kBannerItemMax) return Fail(u, kSrcCopyTo, 0xD011);
    if (BlkSize(dst) < Banner_MemSize(n)) return Fail(u, kSrcCopyTo, 0xD005);
    std::memset(static_cast<void*>(dst), 0, size_t(BlkSize(dst)));
    dst->mu.Initialize(u);
    // The flags are rebuilt from the count and the two known marks, so other bits are lost. Source
    // flags of 0x903, which are count 3 with bits 8 and 11, arrive as 0x803.
    dst->flags = uint32_t(n) | (src->flags & (BANNER_OVERALL | BANNER_WHOLE_GROUP));
    dst->sortOn = src->sortOn;
    dst->name = DupStr(u, src->name);
    for (int k = 0; k < n && !Pending(u); ++k)
        Banner_CopyItem(&src->items[k], &dst->items[k]);
    return Leave(u, kSrcCopyTo);
}

// ---- Texts ----

const char* Banner_GetItemXtabText(const BANNER_ITEM* i, int generated) {
    static char buf[kBannerTextMax + 1];
    MORVELL_UTIL* u = U();
    // Filter and group items have no crosstab text and give null. So does a null item, which lets
    // Banner_GetXtabText pass on the result of an out-of-range lookup unchecked.
    if (Refuse(u, kSrcItemXtabText) || !i || !XtabKind(*i)) return nullptr;
    return PartText(i, false, generated, buf);
}

const char* Banner_GetXtabText(const BANNER* b, int n, int generated) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcXtabText)) return nullptr;
    return Banner_GetItemXtabText(Banner_GetItem(b, n), generated);
}

// Has its own static buffer, separate from that of the crosstab text, so a caller can hold the
// inner and outer text of a column at the same time.
const char* Banner_GetItemOuterText(const BANNER_ITEM* i, int generated) {
    static char buf[kBannerTextMax + 1];
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcItemOuterText) || !i || !HasPart2(*i)) return nullptr;
    return PartText(i, true, generated, buf);
}

const char* Banner_GetOuterText(const BANNER* b, int n, int generated) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcOuterText)) return nullptr;
    return Banner_GetItemOuterText(Banner_GetItem(b, n), generated);
}

// Finds the text first and then the span of neighbouring items that share it. An invalid item
// number gives null and a span of 0 to 0. Form select 0 without an own label has a span but a null
// text.
const char* Banner_GetFilterLabel(const BANNER* b, int n, int* first, int* last, int generated,
                                  uint8_t* lookup, const RPT_LABEL_SET* tileLabels) {
    static char buf[kRptLblTextSize];
    MORVELL_UTIL* u = U();
    int lo = 0, hi = 0;
    const char* text = nullptr;
    const BANNER_ITEM* it = Refuse(u, kSrcFilterLabel) ? nullptr : Banner_GetItem(b, n);
    if (it) {
        const bool own = !generated && (it->flags & BNI_FILTER_LABEL);
        // A report-on item takes its text from the tile's label set, or from the project's when
        // none is passed. It gets no span: first and last stay 0.
        if (it->formSel < 0) {
            if (own) {
                text = it->filterLabel;
            } else {
                RptLbl_GetText(tileLabels ? tileLabels : RptLbl_ProjectSet(), 41, buf, 1, lookup);
                text = buf;
            }
        } else {
            if (own) {
                text = it->filterLabel;
            } else if (it->formSel > 0) {
                const FORM_SEL* s = FormSel_Get(FormSel_ProjectList(), it->formSel);
                text = s ? s->name : nullptr;
            }
            // The run: neighbours with the same select and the same own
            // label state (and, for own labels, the same text).
            auto same = [&](const BANNER_ITEM& o) {
                if (o.formSel != it->formSel) return false;
                if (!own) return !(o.flags & BNI_FILTER_LABEL);
                return (o.flags & BNI_FILTER_LABEL) && SameText(o.filterLabel, it->filterLabel);
            };
            // Item numbers are 1-based and the array 0-based, so items[lo - 2] is the item before
            // the span and items[hi] the one after it. With form selects 2, 2, 3 and no own
            // labels, item 2 gives lo = 1 because item 1 matches, and hi stays 2 because item 3
            // differs.
            lo = hi = n;
            while (lo > 1 && same(b->items[lo - 2]))
                --lo;
            while (hi < Banner_Count(b) && same(b->items[hi]))
                ++hi;
        }
    }
    if (first) *first = lo;
    if (last) *last = hi;
    return text;
}

// Only the item that starts a span holds the text of a header row. The lookup walks back from item
// n to the nearest start and then forward to the item before the next one. With no start at or
// before n, the text is null and the span 0 to 0.
const char* Banner_GetHeaderLabel(const BANNER* b, int level, int n, int* first, int* last) {
    MORVELL_UTIL* u = U();
    int lo = 0, hi = 0;
    const char* text = nullptr;
    if (!Refuse(u, kSrcHeaderLabel)) {
        if (level < 1 || level > 4) {
            Fail(u, kSrcHeaderLabel, 0xD005);
        } else if (const BANNER_ITEM* it = Banner_GetItem(b, n)) {
            // The column label belongs to a single item, so its span is the item itself.
            if (level == 4) {
                text = it->colLabel;
                lo = hi = n;
            } else {
                // The three header flags are adjacent bits, so level 2 gives 0x200. With starts at
                // items 1 and 4 of five, item 3 yields the span 1 to 3 and item 5 yields 4 to 5.
                const uint32_t bit = BNI_HEADER1 << (level - 1);
                for (int k = n; k >= 1 && !lo; --k)
                    if (b->items[k - 1].flags & bit) lo = k;
                if (lo) {
                    text = b->items[lo - 1].header[level - 1];
                    hi = n;
                    while (hi < Banner_Count(b) && !(b->items[hi].flags & bit))
                        ++hi;
                }
            }
        }
    }
    if (first) *first = lo;
    if (last) *last = hi;
    return text;
}

int Banner_UsesWeightsOrScaleGroups(const BANNER* b, const REPORT_ON* reportOn) {
    if (!b) return 0;
    // A reference counts as scored when it names a group of the scales kind. The checks below ask
    // this only for a part without a rescale.
    auto scored = [](ITEM_REF r) {
        const QGROUP* g = GroupOf(r);
        return g && QGroup_Kind(g) == QG_KIND_SCALES;
    };
    for (int k = 0; k < Banner_Count(b); ++k) {
        const BANNER_ITEM& i = b->items[k];
        if (i.formSel > 0) {
            const FORM_SEL* s = FormSel_Get(FormSel_ProjectList(), i.formSel);
            if (s && s->weights) return 1;
        } else if (i.formSel < 0 && RptOn_UsesWeights(reportOn)) {
            return 1;
        }
        const int kind = BannerItem_Kind(&i);
        if ((kind == BANNER_KIND_2D || kind == BANNER_KIND_GROUP) && i.rescale1 == 0 &&
            scored(i.part1))
            return 1;
        if (kind == BANNER_KIND_3D && i.rescale2 == 0 && scored(i.part2)) return 1;
    }
    return 0;
}

// ---- References ----

int Banner_Renumber(BANNER* b, uint32_t kind, int from, int to, int* changed) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRenumber)) return TopErr(u);
    if (!b || !Answers(kind) || from == to) return 0;
    // A reference packs the number together with a mark for groups. The number is taken out for
    // RenumberAnItem and then packed again, with the group mark restored for a group. A reference
    // of the other sort is passed over, so question 5 and group 5 are not confused.
    auto ref = [&](ITEM_REF* r) {
        if (kind == kKindQst && ItemRef_QstNum(*r)) {
            int16_t v = int16_t(*r & ITEM_REF_NUMBER);
            RenumberAnItem(&v, from, to, changed);
            *r = ITEM_REF(v & ITEM_REF_NUMBER);
        } else if (kind == kKindGroup && ItemRef_GroupNum(*r)) {
            int16_t v = int16_t(*r & ITEM_REF_NUMBER);
            RenumberAnItem(&v, from, to, changed);
            *r = ITEM_REF((v & ITEM_REF_NUMBER) | ITEM_REF_QGROUP);
        }
    };
    for (int k = 0; k < Banner_Count(b); ++k) {
        BANNER_ITEM& i = b->items[k];
        const int itemKind = BannerItem_Kind(&i);
        if (kind == kKindFormSel) {
            // Form select 0 means all forms and a negative one the report-on value. Neither is a
            // number in the form select list, so both are kept out of the renumbering.
            if (i.formSel > 0) RenumberAnItem(&i.formSel, from, to, changed);
        } else if (kind == kKindRescale) {
            if (XtabKind(i) && i.rescale1 != 0) RenumberAnItem(&i.rescale1, from, to, changed);
            if (HasPart2(i) && i.rescale2 != 0) RenumberAnItem(&i.rescale2, from, to, changed);
        } else {
            // Part 1 of a group item is renumbered for groups only, while for questions just the
            // crosstab kinds are considered.
            if (kind == kKindGroup ? HasPart1(i) : XtabKind(i)) ref(&i.part1);
            if (itemKind == BANNER_KIND_3D) ref(&i.part2);
        }
    }
    return Leave(u, kSrcRenumber);
}

// Looks at the direct references of each item and then at what its question groups refer to. A
// banner can thus depend on a question that appears in it only through a group.
int Banner_RefersToItem(const BANNER* b, uint32_t kind, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRefers)) return 0;
    // Numbers below 1 are turned away because they are special values in the items: with n = 0,
    // every item that uses all forms would match.
    if (!b || !Answers(kind) || n <= 0) return 0;
    for (int k = 0; k < Banner_Count(b); ++k) {
        const BANNER_ITEM& i = b->items[k];
        const bool xtab = XtabKind(i), p1 = HasPart1(i), p2 = HasPart2(i);
        switch (kind) {
        case kKindQst:
            if ((xtab && ItemRef_QstNum(i.part1) == n) || (p2 && ItemRef_QstNum(i.part2) == n))
                return 1;
            break;
        case kKindFormSel:
            if (i.formSel == n) return 1;
            break;
        case kKindRescale:
            if ((xtab && i.rescale1 == n) || (p2 && i.rescale2 == n)) return 1;
            break;
        default:
            if ((p1 && ItemRef_GroupNum(i.part1) == n) || (p2 && ItemRef_GroupNum(i.part2) == n))
                return 1;
            break;
        }
        // The group test runs for every accepted kind, after the direct one found nothing. Parts
        // that the item's kind does not use are skipped, so leftover references do not count.
        const QGROUP* g1 = p1 ? GroupOf(i.part1) : nullptr;
        const QGROUP* g2 = p2 ? GroupOf(i.part2) : nullptr;
        if ((g1 && QGroup_RefersTo(g1, kind, n)) || (g2 && QGroup_RefersTo(g2, kind, n))) return 1;
    }
    return 0;
}

// Compares what is in effect for the kind of each item and ignores leftovers, such as the part
// references of a filter item or a label text whose flag is off. Two null banners are equal, and a
// null one differs from any other.
int Banner_IsEqual(const BANNER* a, const BANNER* b) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcIsEqual)) return 0;
    if (!a || !b) return !a && !b;
    const int n = Banner_Count(a);
    if (n != Banner_Count(b) || a->sortOn != b->sortOn ||
        (a->flags & BANNER_OVERALL) != (b->flags & BANNER_OVERALL) ||
        !SameTextNoCase(a->name, b->name))
        return 0;
    // These flags are compared up front, so from here on both items have the same kind and the
    // same filter and header flags. Testing the flags of x is then enough.
    const uint32_t common = BNI_KIND | BNI_FILTER_LABEL | BNI_HEADER1 | BNI_HEADER2 | BNI_HEADER3;
    for (int k = 0; k < n; ++k) {
        const BANNER_ITEM& x = a->items[k];
        const BANNER_ITEM& y = b->items[k];
        if ((x.flags & common) != (y.flags & common) || x.formSel != y.formSel) return 0;
        const int kind = BannerItem_Kind(&x);
        if (kind == BANNER_KIND_GROUP) {
            // The whole-group mark belongs to the banner, not to an item. It is compared once, and
            // only when the first item is a group.
            if (k == 0 && (a->flags & BANNER_WHOLE_GROUP) != (b->flags & BANNER_WHOLE_GROUP))
                return 0;
            if (ItemRef_GroupNum(x.part1) != ItemRef_GroupNum(y.part1)) return 0;
        }
        if (kind == BANNER_KIND_2D || kind == BANNER_KIND_3D) {
            const uint32_t m = BNI_NO_ANSWERS | BNI_SHOW_EMPTY | BNI_XTAB_LABEL;
            if ((x.flags & m) != (y.flags & m) || !SameBins(x.bins1, y.bins1) ||
                !ItemRef_IsEqual(&x.part1, &y.part1) || x.rescale1 != y.rescale1)
                return 0;
            if ((x.flags & BNI_XTAB_LABEL) && !SameText(x.xtabLabel, y.xtabLabel)) return 0;
        }
        if (kind == BANNER_KIND_3D) {
            if ((x.flags & BNI_OUTER_LABEL) != (y.flags & BNI_OUTER_LABEL) ||
                !SameBins(x.bins2, y.bins2) || !ItemRef_IsEqual(&x.part2, &y.part2) ||
                x.rescale2 != y.rescale2)
                return 0;
            if ((x.flags & BNI_OUTER_LABEL) && !SameText(x.outerLabel, y.outerLabel)) return 0;
        }
        if ((x.flags & BNI_FILTER_LABEL) && !SameText(x.filterLabel, y.filterLabel)) return 0;
        for (int h = 0; h < 3; ++h)
            if ((x.flags & (BNI_HEADER1 << h)) && !SameText(x.header[h], y.header[h])) return 0;
        if (kind == BANNER_KIND_FILTER && !SameText(x.colLabel, y.colLabel)) return 0;
    }
    return 1;
}

// ---- The list ----

int BannerList_New(BANNER_LIST** holder) {
    return ListNew(holder, kSrcListNew);
}

void BannerList_Free(BANNER_LIST** holder) {
    ListFree(holder, FreeEntry, kSrcListFree);
}

// The list keeps ownership of the banner returned, which the caller may change but not free.
// Numbers outside 1 to the count give null.
BANNER* BannerList_Get(const BANNER_LIST* list, int n) {
    return list && list->recs && n >= 1 && n <= list->count ? list->recs[n - 1].banner : nullptr;
}

int BannerList_Insert(BANNER_LIST* list, BANNER** banner, int position) {
    if (!banner || !*banner) return Fail(U(), kSrcListInsert, 0xD001), 0;
    const BANNER_ENTRY e{*banner};
    const int at = ListInsert(list, &e, position, kBannerMax, kSrcListInsert, OBJ_BANNER, 0);
    // The holder is cleared once the list has taken the banner, so that the caller's cleanup does
    // not free it a second time.
    if (at > 0) *banner = nullptr;
    return at;
}

int BannerList_Delete(BANNER_LIST* list, int n) {
    return ListDelete(list, n, kSrcListDelete, OBJ_BANNER, FreeEntry);
}

int BannerList_Move(BANNER_LIST* list, int to, int from) {
    if (to == from) return 0;
    return ListMove(list, to, from, kSrcListMove, OBJ_BANNER);
}

// The arguments and the source are checked before the holder's old content is released, so a call
// with a bad number leaves an existing copy intact. The holder's block is reused by resizing, and
// its address may change.
int BannerList_CopyBanner(const BANNER_LIST* list, BANNER** holder, int n, int full) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCopyBanner)) return TopErr(u);
    if (!holder) return Fail(u, kSrcCopyBanner, 0xD002);
    const BANNER* b = BannerList_Get(list, n);
    if (!b) return Fail(u, kSrcCopyBanner, 0xD005);
    const int count = Banner_Count(b);
    if (count > kBannerItemMax) return Fail(u, kSrcCopyBanner, 0xD011);
    // Must come before Banner_Resize, which wipes the block and would lose the only pointers to
    // the old strings.
    if (*holder) Banner_FreeContents(*holder);
    if (!Banner_Resize(holder, full ? kBannerItemMax : count)) Banner_CopyTo(b, *holder);
    return Leave(u, kSrcCopyBanner);
}

int BannerList_Copy(const BANNER_LIST* list, BANNER_LIST** holder) {
    return ListCopy(list, holder, BannerList_New, BannerList_Free, kSrcListCopy,
                    [](const BANNER_ENTRY* from, BANNER_ENTRY* to) {
                        // The copy is sized to the item count, so spare room in the source is not
                        // carried over. The block is handed to the new entry even when filling it
                        // failed, so that freeing the new list also frees it.
                        BANNER* b = nullptr;
                        if (!Banner_Resize(&b, Banner_Count(from->banner)))
                            Banner_CopyTo(from->banner, b);
                        to->banner = b;
                    });
}

int BannerList_Renumber(BANNER_LIST* list, uint32_t kind, int from, int to, int* changed) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcListRenumber)) return TopErr(u);
    // The result of the walk can be ignored: an error ends it early and is still reported by
    // Leave.
    EachBanner(list, [&](BANNER* b, int) { return Banner_Renumber(b, kind, from, to, changed); });
    return Leave(u, kSrcListRenumber);
}

// Passes a change of a question, form select, rescale or group on to the banners that use it, by
// announcing each such banner as changed under its own number.
int BannerList_ItemChanged(BANNER_LIST* list, uint32_t kind, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcListChanged)) return TopErr(u);
    if (!Answers(kind) || n <= 0) return 0;
    EachBanner(list, [&](BANNER* b, int i) {
        if (Banner_RefersToItem(b, kind, n)) Proj_NotifyItemChanged(OBJ_BANNER, i);
        // Stops the broadcast at the first error. Otherwise it goes on to the end, since several
        // banners may use the same object.
        return Pending(u) ? 1 : 0;
    });
    return Leave(u, kSrcListChanged);
}

int BannerList_IsItemInUse(const BANNER_LIST* list, uint32_t kind, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcListInUse)) return 0;
    return EachBanner(list, [&](BANNER* b, int) { return Banner_RefersToItem(b, kind, n); });
}

void BannerList_GetTreeText(const BANNER_LIST* list, int n, char* out) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcTreeText)) return;
    if (!out) return void(Fail(u, kSrcTreeText, 0xD001));
    // Emptied before the list and number checks, so a caller that ignores their errors shows an
    // empty caption and not old text.
    out[0] = 0;
    if (!list) return void(Fail(u, kSrcTreeText, 0xD003));
    // The number after the last banner is the entry for adding one. With an empty list that is
    // already number 1, and larger numbers give the same text.
    if (n > list->count) return void(std::strcpy(out, "Add New Banner"));
    if (n < 1) return void(Fail(u, kSrcTreeText, 0xD005));
    PlainCaption(n, list->recs[n - 1].banner->name, out);
}

// ---- The edit set ----

int Banner_BeginEdit(BANNER_LIST* list, RPT_EDIT_SET** holder, int* mode, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcBeginEdit)) return TopErr(u);
    if (!list) return Fail(u, kSrcBeginEdit, 0xD003);
    if (!holder) return Fail(u, kSrcBeginEdit, 0xD002);
    if (!mode) return Fail(u, kSrcBeginEdit, 0xD001);
    if (*mode != 1 && *mode != 2 && *mode != 5) return Fail(u, kSrcBeginEdit, 0xD005);
    auto* set = AllocBlk<RPT_EDIT_SET>(u, sizeof(RPT_EDIT_SET));
    if (!set) return Leave(u, kSrcBeginEdit);
    std::memset(static_cast<void*>(set), 0, sizeof *set);
    set->mu.Initialize(u);
    set->objKind = OBJ_BANNER;
    BANNER* w = nullptr;
    // The working copy has room for the full 100 items, so items can be added during editing
    // without moving the block.
    Banner_Resize(&w, kBannerItemMax);
    set->work = w;
    if (n < 1 || n > list->count || *mode == 1) *mode = 1;
    // A new or copied banner is aimed at the place after the last one. With 4 banners, copying
    // number 2 gives target 5, while editing number 2 gives target 2.
    set->target = int16_t(*mode == 2 ? n : list->count + 1);
    if (*mode != 1) BannerList_CopyBanner(list, &w, n, 1);
    // Stored again because copying the banner resizes the block and may have moved it.
    set->work = w;
    if (w && !Pending(u) && *mode == 5) {
        set->flags |= kRptEditNew;
        // The new name is made from the old one, so the old text may be freed only afterwards.
        char* copy = CopyOfName(w->name);
        w->name = FreeBlk(u, w->name);
        w->name = copy;
    } else if (w && !Pending(u) && *mode == 1) {
        set->flags |= kRptEditNew;
        // The value 1 is the item count with all marks off. A new banner thus starts with a single
        // filter item for all forms, which already passes Banner_CheckEdit.
        w->flags = 1;
        w->sortOn = 1;
        w->items[0].flags = BANNER_KIND_FILTER;
        char label[kRptLblTextSize] = {};
        RptLbl_GetText(RptLbl_ProjectSet(), 7, label, 1, nullptr);
        w->items[0].colLabel = DupStr(u, label);
    }
    if (Pending(u)) {
        // The error code is fetched before the cleanup, which runs with the error set aside.
        int e = Leave(u, kSrcBeginEdit);
        FreeSet(&set);
        return e;
    }
    *holder = set;
    return 0;
}

// Returns the code of the first problem found, in item order. A set of another object kind also
// returns 0 but records an error, so Banner_CommitEdit tests the kind itself before calling.
int Banner_CheckEdit(const BANNER_LIST*, const RPT_EDIT_SET* set) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCheckEdit)) return 0;
    if (!set || set->objKind != OBJ_BANNER) return Fail(u, kSrcCheckEdit, 0xD011), 0;
    const BANNER* w = Banner_EditWork(set);
    if (!w || Banner_Count(w) == 0) return 1;
    for (int k = 0; k < Banner_Count(w); ++k) {
        const BANNER_ITEM& i = w->items[k];
        switch (BannerItem_Kind(&i)) {
        case BANNER_KIND_3D:
            if (!i.part1 || !i.part2) return 2;
            break;
        case BANNER_KIND_2D:
            if (!i.part1) return 4;
            break;
        case BANNER_KIND_FILTER:
            break;
        // Group items land here along with items of no kind, so a banner that contains one cannot
        // be committed through the edit set.
        default:
            return 3;
        }
    }
    return 0;
}

const char* Banner_CheckText(int code) {
    switch (code) {
    case 1:
        return "no items were defined";
    case 2:
        return "one of the 3D crosstabs is undefined";
    case 3:
        return "one of the items is not defined";
    case 4:
        return "one of the 2D crosstabs is undefined";
    default:
        return nullptr;
    }
}

// Consumes the edit set on success and on failure alike, so the holder must not be used for
// another attempt afterwards.
int Banner_CommitEdit(BANNER_LIST* list, RPT_EDIT_SET** holder) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCommitEdit)) {
        FreeSet(holder);
        return 0;
    }
    if (!list || !holder || !*holder) {
        Fail(u, kSrcCommitEdit, !list ? 0xD003 : !holder ? 0xD002 : 0xD001);
        FreeSet(holder);
        return 0;
    }
    RPT_EDIT_SET* set = *holder;
    const BANNER* w = Banner_EditWork(set);
    if (set->objKind != OBJ_BANNER || Banner_CheckEdit(list, set) != 0) {
        if (!Pending(u)) Fail(u, kSrcCommitEdit, 0xD011);
        FreeSet(holder);
        return 0;
    }
    // The tidying is done on a fresh copy sized to the real item count. The list gets no spare
    // slots, and the old banner stays untouched until the new one is complete.
    BANNER* b = nullptr;
    if (!Banner_Resize(&b, Banner_Count(w))) Banner_CopyTo(w, b);
    const int n = Banner_Count(b);
    // Runs from the last item to the first because each header is compared with that of the item
    // before it, and repeated headers are freed. With A, A, A in forward order, item 2 would lose
    // its text first and item 3 would then look like a new start.
    for (int k = n - 1; b && k >= 0 && !Pending(u); --k) {
        BANNER_ITEM& i = b->items[k];
        const int kind = BannerItem_Kind(&i);
        if (kind == BANNER_KIND_FILTER) {
            i.part1 = 0;
            i.rescale1 = 0;
            i.bins1 = {};
        } else {
            // A column label is kept for filter items only.
            FreeLabel(u, i, kColumn);
        }
        if (!(i.flags & BNI_XTAB_LABEL) || kind == BANNER_KIND_FILTER) FreeLabel(u, i, kXtab);
        if (kind != BANNER_KIND_3D) {
            i.part2 = 0;
            i.rescale2 = 0;
            i.bins2 = {};
        }
        if (!(i.flags & BNI_OUTER_LABEL) || kind != BANNER_KIND_3D) FreeLabel(u, i, kOuter);
        if (!(i.flags & BNI_FILTER_LABEL)) FreeLabel(u, i, kFilterLbl);
        for (int h = 0; h < 3; ++h) {
            const uint32_t bit = BNI_HEADER1 << h;
            if (k == 0) {
                // The first item has nothing before it to continue, so its flag simply follows
                // whether it has a text.
                i.flags = i.header[h] ? i.flags | bit : i.flags & ~bit;
            } else if (!SameText(i.header[h], b->items[k - 1].header[h])) {
                // An item without a text after one with a text also counts as a start. That is
                // what ends the earlier span in Banner_GetHeaderLabel.
                i.flags |= bit;
            } else {
                FreeLabel(u, i, kHead1 + h);
            }
        }
    }
    int number = 0;
    if (!Pending(u)) {
        if (set->flags & kRptEditNew) {
            number = BannerList_Insert(list, &b, set->target);
        } else if (BANNER* old = BannerList_Get(list, set->target)) {
            // Frees the old banner through a local, so the list entry still holds the stale
            // pointer until the next line replaces it. Nothing that reads the list may come
            // between the two.
            Banner_Free(&old);
            list->recs[set->target - 1].banner = b;
            // The list owns the new banner now. Without this the cleanup below would free it.
            b = nullptr;
            number = set->target;
        } else {
            Fail(u, kSrcCommitEdit, 0xD005);
        }
    }
    // Announced once the list holds the new banner, so that a receiver looking up the number finds
    // the new definition.
    if (number > 0 && !Pending(u)) Proj_NotifyItemChanged(OBJ_BANNER, number);
    if (Pending(u)) number = 0;
    Leave(u, kSrcCommitEdit);
    // Still set when the banner did not reach the list, for example after a failed insertion. It
    // is freed with the error set aside, as Banner_Free may otherwise refuse.
    if (b) {
        ErrAside aside;
        Banner_Free(&b);
    }
    FreeSet(holder);
    return number;
}

// Cancels an edit. The changes exist only in the working copy, so freeing the set is enough and
// the list needs no restoring.
void Banner_EndEdit(BANNER_LIST*, RPT_EDIT_SET** holder) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcEndEdit)) return;
    FreeSet(holder);
}

BANNER_LIST* BannerList_ProjectList() {
    PROJECT* p = Proj_Get();
    // The slot is cast without any type information of its own, so the manager registered for it
    // is compared first. With no project or a different manager the result is null.
    if (!p || Proj_GetManagerOps(PS_BANNERS) != &Banner_MgrOps) return nullptr;
    return static_cast<BANNER_LIST*>(p->slot[PS_BANNERS]);
}
