// Question groups, rescales, fill sets and report labels as object managers
// of the project. File New gives empty group and rescale lists, the fill
// sets with their "Standard Set" and the labels from the user's defaults.
// The groups refer to questions, rescales and other groups, the rescales to
// scales; fill sets and labels are not told of the broadcasts.
#include "report/rpt_mgr.h"

#include "report/fig_vocab.h"

#include "appstate/appglob.h"
#include "appstate/objkind.h"
#include "project/proj_kinds.h"
#include "project/project.h"
#include "report/banner.h"
#include "report/edit_kinds.h"
#include "report/figure.h"
#include "report/fig_file.h"
#include "report/fig_vocab.h"
#include "report/fillset.h"
#include "report/item_lookup.h"
#include "report/qgroup.h"
#include "report/rescale.h"
#include "report/rpt_util.h"
#include "tiles/tile_clip.h"
#include "report/rptlbl.h"
#include "report/tally.h"

using namespace rptutil;

namespace {

// The list functions called below report trouble on the utility's error stack, so their own return
// values are ignored and the outcome is read from there. 0 means that nothing is pending,
// otherwise the topmost error code is returned.
int Result() {
    MORVELL_UTIL* u = U();
    return Pending(u) ? TopErr(u) : 0;
}

// The slot is an untyped void pointer, so the list is made through a typed local and then stored.
// The holder is written even when the creation fails, and then holds whatever Rescale_NewList left
// in the local, which starts as null.
int RescaleCreate(PROJECT*, void** holder) {
    RESCALE_LIST* l = nullptr;
    Rescale_NewList(&l);
    *holder = l;
    return Result();
}
// Rescale_FreeList takes the address of a typed pointer, which the void slot cannot supply. The
// local is written back afterwards so that the slot ends with the value the free left behind.
void RescaleFree(PROJECT*, void** holder, int) {
    auto* l = static_cast<RESCALE_LIST*>(*holder);
    Rescale_FreeList(&l);
    *holder = l;
}
// Copies the list in mgr, which stays unchanged, into a new list for the caller. As in
// RescaleCreate, out is set on failure too, so the result code decides whether the copy is
// complete.
int RescaleCopy(PROJECT*, const void* mgr, void** out, void* const*) {
    RESCALE_LIST* l = nullptr;
    Rescale_CopyList(static_cast<const RESCALE_LIST*>(mgr), &l);
    *out = l;
    return Result();
}
// The three broadcast adapters only restore the list's type; the list itself decides which kinds
// concern it. For rescales that is the scale a source names, so other kinds pass through here as
// well.
int RescaleRenumber(void* mgr, uint32_t kind, int from, int to, int* changed) {
    return Rescale_RenumberItems(static_cast<RESCALE_LIST*>(mgr), kind, from, to, changed);
}
int RescaleChanged(void* mgr, uint32_t kind, int n) {
    return Rescale_NotifyItemChanged(static_cast<RESCALE_LIST*>(mgr), kind, n);
}
int RescaleInUse(void* mgr, uint32_t kind, int n) {
    return Rescale_IsItemInUse(static_cast<const RESCALE_LIST*>(mgr), kind, n);
}

int FillCreate(PROJECT*, void** holder) {
    FILL_SET_LIST* l = nullptr;
    Fill_NewList(&l);
    *holder = l;
    return Result();
}
void FillFree(PROJECT*, void** holder, int) {
    auto* l = static_cast<FILL_SET_LIST*>(*holder);
    Fill_FreeList(&l);
    *holder = l;
}
int FillCopy(PROJECT*, const void* mgr, void** out, void* const*) {
    FILL_SET_LIST* l = nullptr;
    Fill_CopyList(static_cast<const FILL_SET_LIST*>(mgr), &l);
    *out = l;
    return Result();
}

int LabelsCreate(PROJECT*, void** holder) {
    RPT_LABEL_SET* s = nullptr;
    RptLbl_NewSet(&s, 0);
    *holder = s;
    return Result();
}
void LabelsFree(PROJECT*, void** holder, int) {
    auto* s = static_cast<RPT_LABEL_SET*>(*holder);
    RptLbl_FreeSet(&s);
    *holder = s;
}
int LabelsCopy(PROJECT*, const void* mgr, void** out, void* const*) {
    RPT_LABEL_SET* s = nullptr;
    RptLbl_CopySet(static_cast<const RPT_LABEL_SET*>(mgr), &s);
    *out = s;
    return Result();
}

int QGroupCreate(PROJECT*, void** holder) {
    QGROUP_LIST* l = nullptr;
    QGroup_NewList(&l);
    *holder = l;
    return Result();
}
void QGroupFree(PROJECT*, void** holder, int) {
    auto* l = static_cast<QGROUP_LIST*>(*holder);
    QGroup_FreeList(&l);
    *holder = l;
}
int QGroupCopy(PROJECT*, const void* mgr, void** out, void* const*) {
    QGROUP_LIST* l = nullptr;
    QGroup_CopyList(static_cast<const QGROUP_LIST*>(mgr), &l);
    *out = l;
    return Result();
}
// Groups can refer to other groups, so this list must also hear of renumberings of its own kind,
// not only of questions and rescales. The kind is passed on unfiltered for that reason.
int QGroupRenumber(void* mgr, uint32_t kind, int from, int to, int* changed) {
    return QGroup_OnRenumber(static_cast<QGROUP_LIST*>(mgr), kind, from, to, changed);
}
int QGroupChanged(void* mgr, uint32_t kind, int n) {
    return QGroup_OnItemChanged(static_cast<QGROUP_LIST*>(mgr), kind, n);
}
int QGroupInUse(void* mgr, uint32_t kind, int n) {
    return QGroup_IsUsed(static_cast<const QGROUP_LIST*>(mgr), kind, n);
}

int BannerCreate(PROJECT*, void** holder) {
    BANNER_LIST* l = nullptr;
    BannerList_New(&l);
    *holder = l;
    return Result();
}
void BannerFree(PROJECT*, void** holder, int) {
    auto* l = static_cast<BANNER_LIST*>(*holder);
    BannerList_Free(&l);
    *holder = l;
}
int BannerCopy(PROJECT*, const void* mgr, void** out, void* const*) {
    BANNER_LIST* l = nullptr;
    BannerList_Copy(static_cast<const BANNER_LIST*>(mgr), &l);
    *out = l;
    return Result();
}
int BannerRenumber(void* mgr, uint32_t kind, int from, int to, int* changed) {
    return BannerList_Renumber(static_cast<BANNER_LIST*>(mgr), kind, from, to, changed);
}
int BannerChanged(void* mgr, uint32_t kind, int n) {
    return BannerList_ItemChanged(static_cast<BANNER_LIST*>(mgr), kind, n);
}
int BannerInUse(void* mgr, uint32_t kind, int n) {
    return BannerList_IsItemInUse(static_cast<const BANNER_LIST*>(mgr), kind, n);
}

int FigCreate(PROJECT*, void** holder) {
    FIG_LIST* l = nullptr;
    Fig_NewList(&l);
    *holder = l;
    return Result();
}
void FigFree(PROJECT*, void** holder, int) {
    auto* l = static_cast<FIG_LIST*>(*holder);
    Fig_FreeList(&l);
    *holder = l;
}
int FigCopy(PROJECT*, const void* mgr, void** out, void* const*) {
    FIG_LIST* l = nullptr;
    Fig_CopyList(static_cast<const FIG_LIST*>(mgr), &l);
    *out = l;
    return Result();
}
int FigRenumber(void* mgr, uint32_t kind, int from, int to, int* changed) {
    return Fig_RenumberItems(static_cast<FIG_LIST*>(mgr), kind, from, to, changed);
}
int FigChanged(void* mgr, uint32_t kind, int n) {
    return Fig_NotifyItemChanged(static_cast<FIG_LIST*>(mgr), kind, n);
}
int FigInUse(void* mgr, uint32_t kind, int n) {
    return Fig_IsItemInUse(static_cast<const FIG_LIST*>(mgr), kind, n);
}

} // namespace

// The operation tables are filled by position: create, an entry left null by every table here,
// free, copy, renumber, item changed, in use. An entry in the wrong place can compile unnoticed
// where two signatures agree, as with item changed and in use.
const PROJ_MGR_OPS Banner_MgrOps = {BannerCreate,   nullptr,       BannerFree, BannerCopy,
                                    BannerRenumber, BannerChanged, BannerInUse};
// The address of this table also serves as an identity: ReadFigures and WriteFigures compare it
// with the registered table to learn whether the figure slot really holds a FIG_LIST.
const PROJ_MGR_OPS Fig_MgrOps = {FigCreate,   nullptr,    FigFree, FigCopy,
                                 FigRenumber, FigChanged, FigInUse};
const PROJ_MGR_OPS Rescale_MgrOps = {RescaleCreate,   nullptr,        RescaleFree, RescaleCopy,
                                     RescaleRenumber, RescaleChanged, RescaleInUse};
const PROJ_MGR_OPS QGroup_MgrOps = {QGroupCreate,   nullptr,       QGroupFree, QGroupCopy,
                                    QGroupRenumber, QGroupChanged, QGroupInUse};
// Fill sets refer to no numbered items, so the three broadcast entries name the project's
// do-nothing functions rather than null, and a broadcast can call them like those of any other
// manager.
const PROJ_MGR_OPS Fill_MgrOps = {
    FillCreate, nullptr, FillFree, FillCopy, Proj_NoRenumber, Proj_NoItemChanged, Proj_NotInUse};
const PROJ_MGR_OPS RptLbl_MgrOps = {LabelsCreate, nullptr,         LabelsFree,
                                    LabelsCopy,   Proj_NoRenumber, Proj_NoItemChanged,
                                    Proj_NotInUse};

namespace {

// The figure list goes into its slot when the figure manager holds it; with
// another manager there (a test's) the section is read and its figures
// dropped, and an empty list is written.
int ReadFigures(PROJECT* p, PROJ_SECTION_IO& s) {
    // The slot may be treated as a FIG_LIST only under this table. The section is then read
    // straight into the project's holder, and the result of the read is the result of the section.
    if (Proj_GetManagerOps(PS_FIGURES) == &Fig_MgrOps)
        return Fig_ReadSection(s.io, Proj_Holder<FIG_LIST>(p, PS_FIGURES), nullptr, nullptr);
    // The section is still read in full so that the stream moves past it and its errors are
    // reported. The list is a temporary one and is freed whether or not the read succeeded.
    FIG_LIST* l = nullptr;
    int rc = Fig_ReadSection(s.io, &l, nullptr, nullptr);
    Fig_FreeList(&l);
    // An empty slot is filled by the create function of whichever manager is registered, since
    // only that one knows the type the slot must hold. A slot already filled is left alone, and
    // after a failed read nothing is created.
    if (!rc && !p->slot[PS_FIGURES])
        Proj_GetManagerOps(PS_FIGURES)->create(p, &p->slot[PS_FIGURES]);
    return rc;
}
int WriteFigures(PROJECT* p, PROJ_SECTION_IO& s) {
    // Value-initialized, so its count is 0. It is written in place of a missing or foreign list,
    // which keeps a figure section in the file for ReadFigures to read.
    static const FIG_LIST kNone{};
    // Both tests are needed: the table check makes the cast below valid, and the slot check covers
    // a project whose figure list has not been created.
    const bool ours = Proj_GetManagerOps(PS_FIGURES) == &Fig_MgrOps && p->slot[PS_FIGURES];
    return Fig_WriteList(ours ? static_cast<const FIG_LIST*>(p->slot[PS_FIGURES]) : &kNone, s.io);
}

} // namespace

// Each registration ties a project slot to its operations, its file section and the functions that
// read and write that section. Proj_Kind takes the typed list functions as template arguments, so
// the list type, slot, reader and writer named in one line must belong together. The edit kinds
// are not registered here; Rpt_InstallEditKinds is a separate call.
void Rpt_RegisterManagers() {
    Proj_RegisterKind(Proj_Kind<QGROUP_LIST, PS_QGROUPS, QGroup_ReadSection, QGroup_WriteSection>(
        &QGroup_MgrOps, PROJ_SEC_QGROUPS));
    Proj_RegisterKind(Proj_Kind<RESCALE_LIST, PS_RESCALES, Rescale_ReadList, Rescale_WriteList>(
        &Rescale_MgrOps, PROJ_SEC_RESCALES));
    Proj_RegisterKind(Proj_Kind<BANNER_LIST, PS_BANNERS, BannerList_ReadSection, BannerList_Write>(
        &Banner_MgrOps, PROJ_SEC_BANNERS));
    Proj_RegisterKind(Proj_Kind<RPT_LABEL_SET, PS_RPT_LABELS, RptLbl_ReadSet, RptLbl_WriteSet>(
        &RptLbl_MgrOps, PROJ_SEC_RPTLABELS));
    Proj_RegisterKind(Proj_Kind<FILL_SET_LIST, PS_FILL_SETS, Fill_ReadList, Fill_WriteList>(
        &Fill_MgrOps, PROJ_SEC_FILLSETS));
    // Figures are registered with functions of their own instead of through Proj_Kind, because
    // reading and writing them first has to check which manager owns the slot.
    Proj_RegisterKind({PS_FIGURES, &Fig_MgrOps, PROJ_SEC_FIGURES, ReadFigures, WriteFigures});
    // The tally is registered with neither a reader nor a writer, so this entry supplies no
    // content for its section.
    Proj_RegisterKind({PS_TALLY, &Tally_MgrOps, PROJ_SEC_BUILD, nullptr, nullptr});
    Rpt_InstallItemLookup();
}

// Separates an empty list from an absent one: an empty list gives true and a count of 0, while a
// project without the list gives false. It is also false for a null count and for a kind not
// tested below, such as report labels. The caller's count is left untouched whenever the result is
// false.
bool Rpt_ManagerCount(uint32_t kind, int* count) {
    if (!count) return false;
    if (kind == OBJ_RESCALE) {
        const RESCALE_LIST* l = Rescale_ProjectList();
        if (!l) return false;
        *count = l->count;
        return true;
    }
    if (kind == OBJ_QGROUP) {
        const QGROUP_LIST* l = QGroup_ProjectList();
        if (!l) return false;
        *count = l->count;
        return true;
    }
    if (kind == OBJ_FILL_SET) {
        const FILL_SET_LIST* l = Fill_ProjectList();
        if (!l) return false;
        *count = l->count;
        return true;
    }
    if (kind == OBJ_BANNER) {
        const BANNER_LIST* l = BannerList_ProjectList();
        if (!l) return false;
        *count = l->count;
        return true;
    }
    if (kind == OBJ_FIGURE) {
        const FIG_LIST* l = Fig_ProjectList();
        if (!l) return false;
        *count = l->count;
        return true;
    }
    return false;
}

// Goes beyond the item-changed broadcast: the rescales built on this scale are marked invalid,
// since their mapping was made for its earlier boxes. Without a rescale list there is nothing to
// mark and the call does nothing.
void Rpt_ScaleEdited(int scale) {
    if (RESCALE_LIST* l = Rescale_ProjectList()) Rescale_ScaleEdited(l, OBJ_SCALE, scale);
}

// Fills the shared lookup table with functions that capture nothing and fetch the project's list
// anew on each call. The table therefore holds no list pointer that could go stale when the
// project changes, and it can be installed before any list exists.
void Rpt_InstallItemLookup() {
    ITEM_LOOKUP& l = Rpt_ItemLookup();
    l.qgroupCount = [] {
        const QGROUP_LIST* g = QGroup_ProjectList();
        return g ? int(g->count) : 0;
    };
    l.qgroupLabel = [](int g, char* out, int nameLen) {
        QGroup_GetPickLabel(QGroup_ProjectList(), g, out, nameLen);
    };
    l.qgroupSharedScale = [](int g) {
        return QGroup_GetSharedScale(QGroup_Get(QGroup_ProjectList(), g));
    };
    l.qgroupHasUnorderedItems = [](int g) {
        return QGroup_HasUnorderedItems(QGroup_Get(QGroup_ProjectList(), g)) != 0;
    };
    l.qgroupOutputCount = [](int g) {
        return QGroup_GetOutputCount(QGroup_Get(QGroup_ProjectList(), g));
    };
    l.rescaleCount = [] {
        const RESCALE_LIST* r = Rescale_ProjectList();
        return r ? int(r->count) : 0;
    };
    // Hands out the record's own name, not a copy, so the pointer must not be kept across a change
    // to the list. Null means either that there is no rescale n or that it has no name block.
    l.rescaleName = [](int n) -> const char* {
        const RESCALE* r = Rescale_Get(Rescale_ProjectList(), n);
        return r ? r->name : nullptr;
    };
    // Only a result of exactly 1 counts as a fit; any other value, like a missing rescale, is
    // reported as no fit.
    l.rescaleFitsScale = [](int n, int scale) {
        const RESCALE* r = Rescale_Get(Rescale_ProjectList(), n);
        return r && Rescale_FitsScale(r, scale) == 1;
    };
    // Rescale_ValueKind accepts null and gives 0 for it, so no check is needed here. A missing
    // rescale therefore looks the same as one with unordered values.
    l.rescaleValueKind = [](int n) {
        return Rescale_ValueKind(Rescale_Get(Rescale_ProjectList(), n));
    };
    // Reads the field directly, so unlike the value kind above it has to test for a missing
    // rescale itself.
    l.rescaleOutputCount = [](int n) {
        const RESCALE* r = Rescale_Get(Rescale_ProjectList(), n);
        return r ? int(r->outputs) : 0;
    };
    l.bannerCount = [] {
        const BANNER_LIST* b = BannerList_ProjectList();
        return b ? int(b->count) : 0;
    };
    l.bannerName = [](int n) -> const char* {
        const BANNER* b = BannerList_Get(BannerList_ProjectList(), n);
        return b ? b->name : nullptr;
    };
    l.fillSetCount = [] {
        const FILL_SET_LIST* f = Fill_ProjectList();
        return f ? int(f->count) : 0;
    };
    // Checks the range here because it indexes the records directly, with set n at n - 1. With 3
    // sets, number 3 reads recs[2], while 0 and 4 give null.
    l.fillSetName = [](int n) -> const char* {
        const FILL_SET_LIST* f = Fill_ProjectList();
        return f && n >= 1 && n <= f->count ? f->recs[n - 1].name : nullptr;
    };
}

// Gives the general edit commands their operations for question groups and banners. Both tables
// start value-initialized, so an operation not assigned stays empty. The functions look up the
// project's lists when called, not when installed.
void Rpt_InstallEditKinds() {
    EDIT_KIND_OPS g{};
    g.count = [] {
        const QGROUP_LIST* l = QGroup_ProjectList();
        return l ? int(l->count) : 0;
    };
    // A group with a nonzero grid may not be deleted through the edit commands and answers with
    // the nonzero code 512. 0 means no objection, and is also the answer for a number without a
    // group.
    g.deleteRefusal = [](int n) -> uint32_t {
        const QGROUP* r = QGroup_Get(QGroup_ProjectList(), n);
        return r && r->grid != 0 ? 512 : 0;
    };
    // The size and the writing below must use the same format and the same number, since the
    // caller provides the buffer by this size before toClip moves the cursor through it.
    g.clipSize = [](int n) { return QGroup_SizeClip(QGroup_ProjectList(), Clip_FullFormat(), n); };
    g.toClip = [](uint8_t** cursor, int n) {
        QGroup_ToClip(QGroup_ProjectList(), Clip_FullFormat(), cursor, n);
    };
    // The limit is asked first so that its text goes into the caller's
    // message; a group without items is no object of the kind.
    g.fromClip = [](const uint8_t** cursor, const uint8_t* end, int at, char* msg,
                    pui::Wnd* owner) {
        if (App_CheckObjLimit(nullptr, OBJ_QGROUP, nullptr, msg)) return -1;
        // The start is kept because a paste result of 0 has two meanings. If the cursor has not
        // moved, no item was taken and the result becomes -2; if it has moved, the item was
        // consumed without adding a group and 0 is passed on.
        const uint8_t* before = *cursor;
        int r = QGroup_FromClip(QGroup_ProjectList(), Clip_FullFormat(), cursor, end, at, 2,
                                owner ? owner : App_GetMainFrame());
        return r == 0 && *cursor == before ? -2 : r;
    };
    g.remove = [](int n) { QGroup_DeleteCmd(QGroup_ProjectList(), n); };
    g.move = [](int to, int from) { QGroup_Move(QGroup_ProjectList(), to, from); };
    Edit_RegisterKind(OBJ_QGROUP, g);

    // No deleteRefusal is assigned for banners, so this table states no objection of its own to
    // deleting one.
    EDIT_KIND_OPS b{};
    b.count = [] {
        const BANNER_LIST* l = BannerList_ProjectList();
        return l ? int(l->count) : 0;
    };
    b.clipSize = [](int n) {
        return Banner_SizeClip(BannerList_ProjectList(), Clip_FullFormat(), n);
    };
    b.toClip = [](uint8_t** cursor, int n) {
        Banner_ToClip(BannerList_ProjectList(), Clip_FullFormat(), cursor, n);
    };
    // Works like the group paste, with the limit asked before the cursor can move, but a 0 from
    // Banner_FromClip never reaches the caller: it is returned as -2. Without an owner window the
    // main frame is used.
    b.fromClip = [](const uint8_t** cursor, const uint8_t* end, int at, char* msg,
                    pui::Wnd* owner) {
        if (App_CheckObjLimit(nullptr, OBJ_BANNER, nullptr, msg)) return -1;
        const uint8_t* before = *cursor;
        int r = Banner_FromClip(BannerList_ProjectList(), Clip_FullFormat(), cursor, end, at, 2,
                                owner ? owner : App_GetMainFrame());
        return r == 0 && *cursor == before ? -2 : r == 0 ? -2 : r;
    };
    b.remove = [](int n) { BannerList_Delete(BannerList_ProjectList(), n); };
    // The target position comes first and the present one second, in the same order as
    // BannerList_Move takes them. Both are plain ints, so a swap would go unnoticed by the
    // compiler.
    b.move = [](int to, int from) { BannerList_Move(BannerList_ProjectList(), to, from); };
    Edit_RegisterKind(OBJ_BANNER, b);
}
