// Figures: the project's figure list with its broadcasts, copying, the
// references a figure holds, group-as-crosstab, and the items and stub lists
// of figures.
#include "report/figure.h"

#include <cstring>

#include "appstate/objkind.h"
#include "project/projchange.h"
#include "project/project.h"
#include "report/fig_file.h"
#include "report/qgroup.h"
#include "report/rpt_mgr.h"
#include "report/rpt_util.h"
#include "util/renum.h"

using namespace rptutil;

namespace {

enum : uint16_t {
    kSrcNewList = 0x6281,
    kSrcFreeList = 0x6282,
    kSrcDelete = 0x6283,
    kSrcInsert = 0x6284,
    kSrcCopyOut = 0x6286,
    kSrcRenumber = 0x628B,
    kSrcInUse = 0x628C,
    kSrcAdd = 0x6292,
    kSrcNotify = 0x6293,
    kSrcRelease = 0x6294,
    kSrcCopyList = 0x629C,
    kSrcInit = 0x62A8,
    kSrcFreeContents = 0x62A9,
    kSrcCopy = 0x62AA,
    kSrcItemCopy = 0x6D15,
    kSrcCopyItemList = 0x6D16,
    kSrcRenumberList = 0x6D1A,
    kSrcListRefers = 0x6D1B,
    kSrcItemEqual = 0x6D24,
    kSrcItemText = 0x6D26,
    kSrcListsEqual = 0x6D27,
    kSrcNewCmp = 0x6D31,
    kSrcFreeCmp = 0x6D32,
    kSrcGroupXtab = 0x6D73,
    kSrcRefers = 0x6D88,
};

// Kinds are compared for equality here, so a value that combines several of these bits matches
// none of them.
constexpr uint32_t kKindQst = 4;
constexpr uint32_t kKindBanner = 64;
constexpr uint32_t kKindRescale = 256;
constexpr uint32_t kKindGroup = 1024;

// The kinds a stub row can name. Banners are not among them, so the stub-list functions turn a
// banner kind away before looking at any row.
bool RowKind(uint32_t kind) {
    return kind == kKindQst || kind == kKindRescale || kind == kKindGroup;
}

// Looks the group up in the project's list by the number in the reference; null when the reference
// names no group.
const QGROUP* GroupOf(ITEM_REF r) {
    const int g = ItemRef_GroupNum(r);
    return g ? QGroup_Get(QGroup_ProjectList(), g) : nullptr;
}

// The contents go first, because the record holds the pointers to them. Fig_FreeContents does
// nothing while an error is pending, so cleaning up after a failure needs the error set aside
// first, as NewCopy does.
void FreeFigure(FIGURE** holder) {
    MORVELL_UTIL* u = U();
    if (!holder || !*holder) return;
    Fig_FreeContents(*holder);
    *holder = FreeBlk(u, *holder);
}
void FreeEntry(FIG_ENTRY* e) {
    FIGURE* f = e->fig;
    FreeFigure(&f);
    e->fig = f;
}

// A new heap record holding a deep copy of fig; null after a failure (what
// was copied is freed).
FIGURE* NewCopy(const FIGURE* fig) {
    MORVELL_UTIL* u = U();
    auto* r = AllocBlk<FIGURE>(u, sizeof(FIGURE));
    if (!r) return nullptr;
    // Fig_Copy can stop before it writes anything, for example on a null source. The zeroed record
    // then has only null pointers and can still be freed.
    std::memset(static_cast<void*>(r), 0, sizeof *r);
    Fig_Copy(fig, r);
    if (Pending(u)) {
        // With the error still pending, the freeing below would be refused and the parts copied so
        // far would be lost.
        ErrAside aside;
        FreeFigure(&r);
    }
    return r;
}

} // namespace

// ---- Bins and statistics ----

bool Tally_SameBins(const BIN_SORT* a, const BIN_SORT* b) {
    // Two missing records count as equal, one missing record as different.
    if (!a || !b) return !a && !b;
    // Comparing the encoded forms keeps the layout of the structs in memory out of the answer.
    uint8_t x[BIN_SORT_SIZE], y[BIN_SORT_SIZE];
    BinSort_Encode(*a, x);
    BinSort_Encode(*b, y);
    return std::memcmp(x, y, sizeof x) == 0;
}

bool Tally_SameStatSel(const STAT_SEL* a, const STAT_SEL* b) {
    if (!a || !b) return !a && !b;
    return StatSel_IsEqual(*a, *b);
}

// ---- The list ----

int Fig_NewList(FIG_LIST** holder) {
    return ListNew(holder, kSrcNewList);
}

void Fig_FreeList(FIG_LIST** holder) {
    ListFree(holder, FreeEntry, kSrcFreeList);
}

// Also serves as the range check for callers such as Fig_CopyOut: a null list, an empty one and a
// number outside it all give null.
FIGURE* Fig_Get(const FIG_LIST* list, int n) {
    return list && list->recs && n >= 1 && n <= list->count ? list->recs[n - 1].fig : nullptr;
}

int Fig_Count(const FIG_LIST* list) {
    return list ? list->count : 0;
}

int Fig_Insert(FIG_LIST* list, const FIGURE* fig, int position, int quiet) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcInsert)) return 0;
    if (!list) return Fail(u, kSrcInsert, 0xD003), 0;
    if (!fig) return Fail(u, kSrcInsert, 0xD001), 0;
    if (list->count >= kFigListMax) return Fail(u, kSrcInsert, 0xD009), 0;
    auto* r = AllocBlk<FIGURE>(u, sizeof(FIGURE));
    if (!r) return Leave(u, kSrcInsert), 0;
    std::memcpy(static_cast<void*>(r), fig, sizeof *r);
    // The byte copy brought along the utility pointers of the caller's record; both the figure and
    // its item are given the current one.
    r->mu.Initialize(u);
    r->item.util.m_pUtil = u;
    // A position outside the list appends. With 5 figures, positions 0 and 6 both give number 6,
    // while position 3 gives 3 and moves the old figures 3 to 5 up by one.
    const int at = position < 1 || position > list->count ? list->count + 1 : position;
    void* h = list->recs;
    int16_t count = list->count;
    const FIG_ENTRY e{r};
    u->ArrayInsert(&h, &e, at, int(sizeof e), &count);
    // Array and count are written back before the error test, so the list matches what ArrayInsert
    // left even when it failed.
    list->recs = static_cast<FIG_ENTRY*>(h);
    list->count = count;
    if (Pending(u)) {
        // The caller keeps the parts: the record goes without them.
        ErrAside aside;
        FreeBlk(u, r);
        return Leave(u, kSrcInsert), 0;
    }
    if (!quiet) {
        // From 0 to a number stands for an insertion, the reverse of the call in Fig_Delete.
        // Renumbering goes out before the change notice, which names the figure by its new number.
        // A quiet insert sends neither, so references to later figures are then the caller's
        // concern.
        Proj_RenumberItems(kObjKindFigure, 0, at);
        Proj_NotifyItemChanged(kObjKindFigure, at);
    }
    return Leave(u, kSrcInsert) ? 0 : at;
}

int Fig_Add(FIG_LIST* list, FIGURE* fig, int position) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcAdd)) return 0;
    // The mark is cleared in the caller's own record, before the byte copy is taken. A null figure
    // is left for Fig_Insert to report.
    if (fig) fig->flags &= ~FIG_MARK;
    const int at = Fig_Insert(list, fig, position, 0);
    return Leave(u, kSrcAdd) ? 0 : at;
}

int Fig_Delete(FIG_LIST* list, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcDelete)) return TopErr(u);
    if (!list) return Fail(u, kSrcDelete, 0xD003);
    if (!list->recs || n < 1 || n > list->count) return Fail(u, kSrcDelete, 0xD005);
    // The record is taken out first, since its entry is gone after ArrayDelete and the figure
    // could no longer be reached for freeing.
    FIGURE* r = list->recs[n - 1].fig;
    void* h = list->recs;
    int16_t count = list->count;
    u->ArrayDelete(&h, nullptr, n, int(sizeof(FIG_ENTRY)), &count);
    list->recs = static_cast<FIG_ENTRY*>(h);
    list->count = count;
    FreeFigure(&r);
    // To 0 stands for a removal. It is sent once the figure is out of the list, and not at all
    // when an error is pending.
    if (!Pending(u)) Proj_RenumberItems(kObjKindFigure, n, 0);
    return Leave(u, kSrcDelete);
}

int Fig_CopyOut(const FIG_LIST* list, FIGURE* target, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCopyOut)) return TopErr(u);
    if (!list) return Fail(u, kSrcCopyOut, 0xD003);
    if (!target) return Fail(u, kSrcCopyOut, 0xD001);
    const FIGURE* f = Fig_Get(list, n);
    if (!f) return Fail(u, kSrcCopyOut, 0xD005);
    Fig_Copy(f, target);
    return Leave(u, kSrcCopyOut);
}

int Fig_CopyList(const FIG_LIST* list, FIG_LIST** holder) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCopyList)) return TopErr(u);
    if (!holder) return Fail(u, kSrcCopyList, 0xD002);
    // Each entry gets a deep copy of its own. A copy that fails leaves a null entry, which
    // FreeEntry accepts when the unfinished list is freed.
    return ListCopy(list, holder, Fig_NewList, Fig_FreeList, kSrcCopyList,
                    [](const FIG_ENTRY* from, FIG_ENTRY* to) { to->fig = NewCopy(from->fig); });
}

// Figures in this list keep no computed data, so the call has nothing to release and only passes
// on an error that is already pending.
int Fig_ReleaseComputed(FIG_LIST*) {
    MORVELL_UTIL* u = U();
    return Refuse(u, kSrcRelease) ? TopErr(u) : 0;
}

int Fig_RenumberItems(FIG_LIST* list, uint32_t kind, int from, int to, int* changed) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRenumber)) return TopErr(u);
    // Equal numbers would change nothing, so the walk over the figures is saved.
    if (!list || from == to) return 0;
    for (int k = 0; k < list->count && !Pending(u); ++k) {
        FIGURE& f = *list->recs[k].fig;
        // When a figure names a project banner, that number is the one place changed for this kind
        // and the rest of the figure is passed over. With banner 0 the search goes on to the own
        // banner.
        if (kind == kKindBanner && f.banner != 0) {
            RenumberAnItem(&f.banner, from, to, changed);
            continue;
        }
        if (f.ownBanner) Banner_Renumber(f.ownBanner, kind, from, to, changed);
        if (f.stubs) Fig_RenumberItemList(f.stubs, kind, from, to, changed);
        if (f.groups) Fig_RenumberGroups(f.groups, kind, from, to, changed);
        if (kind == kKindQst && ItemRef_QstNum(f.item.item)) {
            // RenumberAnItem works on a signed 16-bit number, so the reference goes through a
            // local and only its number bits are put back.
            int16_t v = int16_t(f.item.item);
            RenumberAnItem(&v, from, to, changed);
            f.item.item = ITEM_REF(v & ITEM_REF_NUMBER);
        } else if (kind == kKindGroup && ItemRef_GroupNum(f.item.item)) {
            // The group bit is taken off before the call and set again afterwards. If group 7
            // becomes 6, RenumberAnItem sees a plain 7 and the stored reference is 6 with the
            // group bit; with the bit left on, the value would not match from.
            int16_t v = int16_t(f.item.item & ITEM_REF_NUMBER);
            RenumberAnItem(&v, from, to, changed);
            f.item.item = ITEM_REF((v & ITEM_REF_NUMBER) | ITEM_REF_QGROUP);
        } else if (kind == kKindRescale && f.item.rescale != 0) {
            RenumberAnItem(&f.item.rescale, from, to, changed);
        }
    }
    return Leave(u, kSrcRenumber);
}

int Fig_NotifyItemChanged(FIG_LIST* list, uint32_t kind, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNotify)) return TopErr(u);
    // Zero means none in the banner and rescale fields, so looking for 0 would report figures that
    // use nothing.
    if (!list || n <= 0) return 0;
    for (int k = 0; k < list->count && !Pending(u); ++k) {
        const FIGURE& f = *list->recs[k].fig;
        // One combined test per figure, so a figure that uses the item in several places is
        // announced once.
        const bool changed = (kind == kKindBanner && f.banner == n) ||
                             (f.ownBanner && Banner_RefersToItem(f.ownBanner, kind, n)) ||
                             (f.stubs && Fig_ItemListUses(f.stubs, kind, n)) ||
                             (kind == kKindQst && ItemRef_QstNum(f.item.item) == n) ||
                             (kind == kKindGroup && ItemRef_GroupNum(f.item.item) == n) ||
                             (kind == kKindRescale && f.item.rescale == n) ||
                             (f.groups && Fig_GroupsRefer(f.groups, kind, n));
        if (changed) Proj_NotifyItemChanged(kObjKindFigure, k + 1);
    }
    return Leave(u, kSrcNotify);
}

// Stops at the first figure that refers to the item, directly or through a question group. A
// pending error also gives 0, so check for errors before taking 0 to mean that the item is free.
int Fig_IsItemInUse(const FIG_LIST* list, uint32_t kind, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcInUse) || !list || n <= 0) return 0;
    for (int k = 0; k < list->count; ++k)
        if (Fig_RefersToItem(list->recs[k].fig, kind, n)) return 1;
    return 0;
}

FIG_LIST* Fig_ProjectList() {
    PROJECT* p = Proj_Get();
    // The slot is an untyped pointer. Comparing the manager operations makes sure that it belongs
    // to the figure manager before it is cast to a figure list.
    if (!p || Proj_GetManagerOps(PS_FIGURES) != &Fig_MgrOps) return nullptr;
    return static_cast<FIG_LIST*>(p->slot[PS_FIGURES]);
}

// ---- One figure ----

int Fig_Init(FIGURE* fig) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcInit)) return TopErr(u);
    if (!fig) return Fail(u, kSrcInit, 0xD003);
    // Overwrites the record without freeing anything, so it is meant for a figure that owns
    // nothing yet. The utility and the item are set up afterwards, as the clearing would wipe
    // them.
    std::memset(static_cast<void*>(fig), 0, sizeof *fig);
    fig->mu.Initialize(u);
    Fig_InitItem(&fig->item);
    return Leave(u, kSrcInit);
}

// Frees the parts, including the label of the own item, but not the record itself. A figure in the
// caller's own storage needs just this call; a heap record goes through FreeFigure. While an error
// is pending nothing is freed.
void Fig_FreeContents(FIGURE* fig) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFreeContents) || !fig) return;
    fig->title = FreeBlk(u, fig->title);
    fig->caption = FreeBlk(u, fig->caption);
    FIG_STUB_LIST* stubs = fig->stubs;
    Fig_FreeItemList(&stubs);
    fig->stubs = stubs;
    BANNER* own = fig->ownBanner;
    Banner_Free(&own);
    fig->ownBanner = own;
    FIG_CMPGRP* groups = fig->groups;
    Fig_FreeCmpGroups(&groups);
    fig->groups = groups;
    fig->item.label = FreeBlk(u, fig->item.label);
}

// Forgets the parts without freeing them, for a record whose pointers now belong to another one,
// such as the caller's figure after Fig_Insert. Freeing there would destroy the figure in the
// list. It works while an error is pending too.
void Fig_DetachContents(FIGURE* fig) {
    if (!fig) return;
    fig->title = nullptr;
    fig->caption = nullptr;
    fig->ownBanner = nullptr;
    fig->groups = nullptr;
    fig->stubs = nullptr;
    Fig_DetachItem(&fig->item);
}

// Takes the plain fields over by a byte copy, then duplicates each owned part in turn until one
// fails. The old contents of dst are overwritten, not freed, so it must own nothing on entry.
// After a failure dst holds the parts copied so far, and the caller frees them.
int Fig_Copy(const FIGURE* src, FIGURE* dst) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCopy)) return TopErr(u);
    if (!src) return Fail(u, kSrcCopy, 0xD003);
    if (!dst) return Fail(u, kSrcCopy, 0xD001);
    std::memcpy(static_cast<void*>(dst), src, sizeof *dst);
    Fig_ClearRunTime(*dst);
    dst->mu.Initialize(u);
    dst->item.util.m_pUtil = u;
    // The byte copy left dst pointing at the parts of src. They must be dropped before the first
    // duplicate is made, or freeing dst after a failure would free parts of the source.
    Fig_DetachContents(dst);
    dst->title = DupStr(u, src->title);
    if (!Pending(u)) dst->caption = DupStr(u, src->caption);
    if (!Pending(u)) FigItem_Copy(&src->item, &dst->item);
    if (!Pending(u) && src->stubs) {
        FIG_STUB_LIST* l = nullptr;
        // The list is sized first because Fig_CopyItemList does not allocate; it refuses a block
        // that is too small.
        Fig_SizeItemList(&l, src->stubs->count);
        // Stored before the error test, so a list that was made but not filled is still freed
        // together with dst. The banner and the compare groups below follow the same order.
        dst->stubs = l;
        if (!Pending(u)) Fig_CopyItemList(src->stubs, l);
    }
    if (!Pending(u) && src->ownBanner) {
        BANNER* b = nullptr;
        Banner_Resize(&b, Banner_Count(src->ownBanner));
        dst->ownBanner = b;
        if (!Pending(u)) Banner_CopyTo(src->ownBanner, b);
    }
    if (!Pending(u) && src->groups) {
        FIG_CMPGRP* g = nullptr;
        Fig_NewCmpGroups(&g);
        dst->groups = g;
        if (!Pending(u)) Fig_CopyGroups(src->groups, g);
    }
    return Leave(u, kSrcCopy);
}

bool Fig_RefersToItem(const FIGURE* fig, uint32_t kind, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRefers)) return false;
    if (!fig) return Fail(u, kSrcRefers, 0xD003), false;
    if (n <= 0) return false;
    if (kind == kKindBanner && fig->banner == n) return true;
    if (fig->ownBanner && Banner_RefersToItem(fig->ownBanner, kind, n)) return true;
    if (fig->stubs && Fig_ItemListRefersTo(fig->stubs, kind, n)) return true;
    if (kind == kKindQst && ItemRef_QstNum(fig->item.item) == n) return true;
    if (kind == kKindGroup && ItemRef_GroupNum(fig->item.item) == n) return true;
    if (kind == kKindRescale && fig->item.rescale == n) return true;
    if (fig->groups && Fig_GroupsRefer(fig->groups, kind, n)) return true;
    // Last comes indirect use: a figure on group 3 also refers to question 12 when group 3 does.
    // Stub rows got the same treatment in Fig_ItemListRefersTo.
    const QGROUP* g = GroupOf(fig->item.item);
    return g && QGroup_RefersTo(g, kind, n);
}

// Makes the figure's own banner a single item that names the question group. FIG_XTAB and the
// project banner number are left as they are.
int Fig_SetGroupAsXtab(FIGURE* fig, int group, int formSel, int wholeColumn) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcGroupXtab)) return TopErr(u);
    if (!fig) return Fail(u, kSrcGroupXtab, 0xD003);
    const QGROUP_LIST* groups = QGroup_ProjectList();
    // A missing group list counts as 0 groups, so every number is refused then.
    if (group < 1 || group > (groups ? groups->count : 0)) return Fail(u, kSrcGroupXtab, 0xD005);
    // An own banner that is already there is reused and its first item rewritten. A new one is
    // attached only once it has been sized, so a failure leaves the figure unchanged.
    if (!fig->ownBanner) {
        BANNER* own = nullptr;
        if (Banner_Resize(&own, 1)) return Leave(u, kSrcGroupXtab);
        fig->ownBanner = own;
    }
    BANNER* b = fig->ownBanner;
    // The number of items sits in the low bits of the flags. Setting it to 1 takes any further
    // items of a reused banner out of use; the other flags stay.
    b->flags = (b->flags & ~BANNER_COUNT) | 1u;
    b->flags = wholeColumn ? b->flags | BANNER_WHOLE_GROUP : b->flags & ~BANNER_WHOLE_GROUP;
    BANNER_ITEM& i = b->items[0];
    i.flags = (i.flags & ~BNI_KIND) | BANNER_KIND_GROUP;
    i.part1 = ITEM_REF((group & ITEM_REF_NUMBER) | ITEM_REF_QGROUP);
    i.formSel = int16_t(formSel);
    // The bin and sort settings of the figure's item are replaced on each call, even when the
    // group was already shown this way. A caller that wants to keep them must save them first.
    fig->item.bins.bin = 0;
    fig->item.bins.sort = 0;
    fig->item.bins.binFlags = 1;
    return 0;
}

// Only the first item of the own banner decides. The count is tested before that item is read.
bool Fig_IsGroupAsXtab(const FIGURE* fig) {
    return fig && Banner_Count(fig->ownBanner) >= 1 &&
           BannerItem_Kind(&fig->ownBanner->items[0]) == BANNER_KIND_GROUP;
}

// Needs a figure for its own item whose question group is of the scales kind and has a nonzero
// display choice in flag bits 7 and 8. Item flags 0x80 or 0x100 pass, 0 does not.
bool Fig_HasGroupStatRows(const FIGURE* fig) {
    if (!fig || fig->stubs) return false;
    const QGROUP* g = GroupOf(fig->item.item);
    return g && QGroup_Kind(g) == QG_KIND_SCALES && (fig->item.flags & (3u << 7)) != 0;
}

// An empty title counts as missing, so "" with the caption "Age" gives "Age". The text still
// belongs to the figure and must not be freed.
const char* Fig_GetTitle(const FIGURE* fig) {
    if (!fig) return nullptr;
    if (fig->title && *fig->title) return fig->title;
    return fig->caption && *fig->caption ? fig->caption : nullptr;
}

// ---- Items and stub lists ----

int FigItem_Copy(const FIG_ITEM* src, FIG_ITEM* dst) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcItemCopy)) return TopErr(u);
    if (!src) return Fail(u, kSrcItemCopy, 0xD003);
    if (!dst) return Fail(u, kSrcItemCopy, 0xD001);
    *dst = *src;
    dst->util.m_pUtil = u;
    // The assignment copied the label pointer too. Without a duplicate both items would point at
    // one block and it would be freed twice. The old label of dst is not freed.
    dst->label = DupStr(u, src->label);
    return Leave(u, kSrcItemCopy);
}

// Compares what the items tabulate and the label they show, not every field.
bool FigItem_IsEqual(const FIG_ITEM* a, const FIG_ITEM* b) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcItemEqual)) return false;
    if (!a || !b) return !a && !b;
    // Only these flags count; items that differ in other flags still compare equal.
    const uint32_t m = FIGITEM_OWN_LABEL | FIGITEM_NO_ANSWERS;
    if ((a->flags & m) != (b->flags & m)) return false;
    if (!Tally_SameBins(&a->bins, &b->bins) || !ItemRef_IsEqual(&a->item, &b->item) ||
        a->rescale != b->rescale || !Tally_SameStatSel(&a->stat, &b->stat))
        return false;
    // The flags were found equal above, so testing a is enough. Labels that are not in use are
    // ignored, and a null label equals an empty one.
    if ((a->flags & FIGITEM_OWN_LABEL) &&
        std::strcmp(a->label ? a->label : "", b->label ? b->label : "") != 0)
        return false;
    return true;
}

const char* FigItem_PropertyName(int property) {
    static constexpr const char* kNames[5] = {"Form Number", "Form Created By", "Form Created On",
                                              "Questionnaire", "Form Unique ID"};
    return property >= 0 && property <= 4 ? kNames[property] : "???";
}

// Tries the sources in order: own label, question group, form property, question. With ownLabel
// set the label is returned even when it is null, and a group number that is not in the project
// gives null.
const char* FigItem_GetText(const FIG_ITEM* item, int ownLabel) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcItemText) || !item) return nullptr;
    if (ownLabel || (item->flags & FIGITEM_OWN_LABEL)) return item->label;
    if (ItemRef_GroupNum(item->item)) {
        const QGROUP* g = GroupOf(item->item);
        return g ? g->name : nullptr;
    }
    // A reference with neither a group nor a question number stands for a form property. Flags
    // 0x0C shift down to 3, which is "Questionnaire".
    if (!ItemRef_QstNum(item->item))
        return FigItem_PropertyName(int((item->flags & FIGITEM_PROPERTY) >> 2));
    return ItemRef_GetText(&item->item);
}

int Fig_CopyItemList(const FIG_STUB_LIST* src, FIG_STUB_LIST* dst) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCopyItemList)) return TopErr(u);
    if (!src) return Fail(u, kSrcCopyItemList, 0xD003);
    if (!dst) return Fail(u, kSrcCopyItemList, 0xD001);
    const int n = src->count;
    // The count is checked before it is used to work out a size or to index items.
    if (n < 0 || n > kFigItemListMax) return Fail(u, kSrcCopyItemList, 0xD011);
    const long need = FigItemList_BlockSize(n);
    if (BlkSize(dst) < need) return Fail(u, kSrcCopyItemList, 0xD005);
    // Clears the whole block, not just the n items, so places behind the last one hold nothing
    // left over. Labels that dst owned are not freed here.
    std::memset(static_cast<void*>(dst), 0, size_t(BlkSize(dst)));
    dst->util.m_pUtil = u;
    // The count is set before the items are copied. If a copy fails, the list can be freed as a
    // whole, since the items not reached are still zero.
    dst->count = int16_t(n);
    dst->reserved = src->reserved;
    for (int k = 0; k < n && !Pending(u); ++k)
        FigItem_Copy(&src->items[k], &dst->items[k]);
    return Leave(u, kSrcCopyItemList);
}

bool Fig_ItemListsEqual(const FIG_STUB_LIST* a, const FIG_STUB_LIST* b) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcListsEqual)) return false;
    if (!a || !b) return !a && !b;
    // Lists without items are never reported as equal, unlike two null pointers. Items are
    // compared place by place, so the order of rows matters.
    if (a->count != b->count || a->count <= 0) return false;
    for (int k = 0; k < a->count; ++k)
        if (!FigItem_IsEqual(&a->items[k], &b->items[k])) return false;
    return true;
}

void Fig_RenumberItemList(FIG_STUB_LIST* list, uint32_t kind, int from, int to, int* changed) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRenumberList) || !list || !RowKind(kind) || from == to) return;
    for (int k = 0; k < list->count; ++k) {
        FIG_ITEM& i = list->items[k];
        if (kind == kKindRescale) {
            // Rescale 0 means none. Leaving it out keeps an insertion, which passes from as 0,
            // from giving such a row a rescale.
            if (i.rescale != 0) RenumberAnItem(&i.rescale, from, to, changed);
        } else {
            ItemRef_Renumber(kind, &i.item, from, to, changed);
        }
    }
}

bool Fig_ItemListRefersTo(const FIG_STUB_LIST* list, uint32_t kind, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcListRefers) || !list || !RowKind(kind) || n <= 0) return false;
    for (int k = 0; k < list->count; ++k) {
        const FIG_ITEM& i = list->items[k];
        // A rescale is a plain number in the row, while questions and groups share the item
        // reference, where ItemRef_Is tells them apart by kind.
        if (kind == kKindRescale ? i.rescale == n : ItemRef_Is(kind, &i.item, n)) return true;
        // A row that names a group also refers to what that group contains, so a question can be
        // found here without any row naming it.
        const QGROUP* g = GroupOf(i.item);
        if (g && QGroup_RefersTo(g, kind, n)) return true;
    }
    return false;
}

// Gives the same answer as Fig_ItemListRefersTo, use through question groups included.
bool Fig_ItemListUses(const FIG_STUB_LIST* list, uint32_t kind, int n) {
    return RowKind(kind) && Fig_ItemListRefersTo(list, kind, n);
}

// ---- Compare groups ----

int Fig_NewCmpGroups(FIG_CMPGRP** holder) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNewCmp)) return TopErr(u);
    if (!holder) return Fail(u, kSrcNewCmp, 0xD002);
    Fig_NewStubs(holder);
    return Leave(u, kSrcNewCmp);
}

// Does nothing while an error is pending, so the record and its holder then stay as they were.
void Fig_FreeCmpGroups(FIG_CMPGRP** holder) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFreeCmp)) return;
    Fig_FreeGroups(holder);
}
