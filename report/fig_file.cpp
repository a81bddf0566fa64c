// The figure section of revisions 2901 and later (layouts in fig_file.h).
#include "report/fig_file.h"

#include <algorithm>
#include <cstring>

#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "report/rpt_layouts.h"
#include "project/project.h"
#include "report/fig_old.h"
#include "report/rpt_util.h"
#include "tiles/txsty.h"
#include "util/progress.h"
#include "tiles/textblock.h"

using namespace rptutil;

namespace {

// Writes a project's figure list to the file and reads it back, handing revisions 2900 and older
// to the FigOld readers. A figure is stored as one fixed record followed by its title, caption,
// groups, stub list and own banner, and reader and writer have to keep that order. One running
// checksum goes through these calls and is checked only after the last figure. Reading fills a
// working FIGURE on the stack, whose record and parts then pass to a heap copy in the list. Steps
// return a result code, and the first one that is not 0 stops the rest.
enum : uint16_t {
    kSrcWriteList = 0x628D,
    kSrcReadSection = 0x628E,
    kSrcReadList = 0x628F,
    kSrcWrite = 0x62AB,
    kSrcRead = 0x62AC,
    kSrcWriteItems = 0x6D17,
    kSrcReadItems = 0x6D18,
};

constexpr int kBad = 3;
constexpr int kNoMemory = 13;

} // namespace

// The stored layout, one description for the reader, the writer and the
// layout listing. The pointer places are zero; a reader leaves the record's
// pointers to the caller. The flags above the kept ones are the writer's own.
template <class IO> void Fields(IO& io, FIGURE& f) {
    io.Zero("mu", 4);
    io.UnkeptBits("flags", f.flags, uint32_t(~FIG_KEPT));
    io.I16("type", f.type);
    io.I16("reserved", f.reserved);
    io.Zero("title", 4);
    io.Zero("caption", 4);
    io.I16("banner", f.banner);
    io.I16("reserved2", f.reserved2);
    io.Zero("ownBanner", 4);
    io.Zero("groups", 4);
    io.Zero("stubs", 4);
    io.Sub("item", f.item);
}

void Fig_EncodeRcd(const FIGURE& f, uint8_t out[kFigRcdSize]) {
    pbase::WriteFields(out, kFigRcdSize, f);
}

void Fig_DecodeRcd(const uint8_t in[kFigRcdSize], FIGURE& f) {
    pbase::ReadFields(in, kFigRcdSize, f);
}

void Fig_ClearRunTime(FIGURE& f) {
    pbase::ClearRunTime(f);
}

std::string Fig_FileLayouts() {
    return pbase::LayoutText<FIGURE>("FIGURE", kFigRcdSize);
}

namespace figfile {

// A text block read from a section: it must end inside the block.
bool TextOk(const void* block) {
    return TextBlockOk(block);
}

// A longer text normally keeps 2000 bytes in a block of 2001. If byte 1999 is 0xFF and byte 1998
// is not, it keeps 1999 bytes, so the lone 0xFF goes too. A null or short enough caption comes
// back untouched.
char* CutCaption(char* c) {
    if (!c) return c;
    const size_t n = std::strlen(c);
    if (n <= size_t(kFigCaptionMax)) return c;
    const auto* b = reinterpret_cast<const uint8_t*>(c);
    // Never leave the first byte of a text code without its code byte.
    size_t keep = b[kFigCaptionMax - 1] == 0xFF && b[kFigCaptionMax - 2] != 0xFF
                      ? size_t(kFigCaptionMax - 1)
                      : size_t(kFigCaptionMax);
    c[keep] = 0;
    MORVELL_UTIL* u = U();
    char* r = ReSizeBlk(u, c, long(keep + 1));
    return r ? r : c;
}

// The title and caption blocks of a figure.
int ReadTexts(FIGURE* fig, TILE_RCDIO& io, uint32_t* cs) {
    int rc = 0;
    fig->title = TakeBlk<char>(io, cs, &rc);
    fig->caption = TakeBlk<char>(io, cs, &rc);
    if (rc) return rc;
    // This has to come before CutCaption, whose strlen relies on an end byte inside the block.
    if (!TextOk(fig->title) || !TextOk(fig->caption)) return kBad;
    fig->caption = CutCaption(fig->caption);
    // CutCaption returns no error code, so a failed resize can show only as a pending error.
    return Pending(U()) ? 1 : 0;
}

} // namespace figfile

using namespace figfile;

// ---- Writing ----

int Fig_WriteItemList(const FIG_STUB_LIST* list, TILE_RCDIO& io, uint32_t* cs) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcWriteItems)) return TopErr(u);
    // The empty block is what Fig_ReadItemList takes as no list at all.
    if (!list) return io.WriteBlock(nullptr, cs);
    const int32_t size = FigItemList_StoredSize(list->count);
    auto* blk = AllocBlk<uint8_t>(u, size);
    if (!blk) return Leave(u, kSrcWriteItems);
    FigItemList_Encode(list, blk);
    int rc = io.WriteBlock(blk, cs);
    FreeBlk(u, blk);
    for (int i = 0; !rc && i < list->count; ++i)
        rc = TextBlock_Write(io, list->items[i].label, cs);
    if (!rc && Pending(u)) rc = Leave(u, kSrcWriteItems);
    return rc;
}

int Fig_Write(const FIGURE* fig, TILE_RCDIO& io, uint32_t* cs) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcWrite)) return TopErr(u);
    if (!fig) return Fail(u, kSrcWrite, 0xD003);
    uint8_t rec[kFigRcdSize];
    Fig_EncodeRcd(*fig, rec);
    int rc = io.WriteSized(rec, kFigRcdSize, cs);
    if (!rc) rc = TextBlock_Write(io, fig->title, cs);
    if (!rc) rc = TextBlock_Write(io, fig->caption, cs);
    if (!rc) rc = Fig_WriteGroups(fig->groups, &io, cs);
    if (!rc) rc = Fig_WriteItemList(fig->stubs, io, cs);
    if (!rc) rc = Banner_WriteOwn(fig->ownBanner, io, cs);
    if (!rc && Pending(u)) rc = Leave(u, kSrcWrite);
    return rc;
}

int Fig_WriteList(const FIG_LIST* list, TILE_RCDIO& io) {
    return ListWriteSection(list, io, 5, kSrcWriteList, [&](const FIG_ENTRY& e, int, uint32_t* cs) {
        FIGURE empty;
        // An entry without a figure is written as a freshly initialised one, so the figures after
        // it keep their places in the list.
        if (!e.fig) Fig_Init(&empty);
        return Fig_Write(e.fig ? e.fig : &empty, io, cs);
    });
}

// ---- Reading ----

int Fig_ReadItemList(TILE_RCDIO& io, FIG_STUB_LIST** holder, FIG_ITEM* own, uint32_t* cs) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcReadItems)) return TopErr(u);
    if (!holder || *holder) return Fail(u, kSrcReadItems, 0xD005);
    if (io.Revision() <= 2900) return FigOld_ReadItemList(io, holder, own, cs);
    int rc = 0;
    auto* blk = TakeBlk<uint8_t>(io, cs, &rc);
    // An empty block is not an error: the holder stays null and the result is 0.
    if (rc || !blk) return FreeBlk(u, blk), rc;
    // The block is taken as stored: its count is trusted only when the
    // block's length is exactly the one that count makes.
    const int32_t size = BlkSize(blk);
    // The count is read only if the block is long enough to hold it; a shorter block gives -1 and
    // fails the range test below.
    const int n = size >= int32_t(FIG_ITEM_LIST_HEAD) ? pbase::LoadI16(blk + 4) : -1;
    // Three rows call for 8 + 3 x 32 = 104 bytes. One row and two rows both call for 72, so there
    // the length cannot tell them apart and the stored count decides.
    if (n < 0 || n > kFigItemListMax || size != FigItemList_StoredSize(n))
        rc = kBad;
    else
        rc = FigItemList_Decode(blk, size, holder);
    FreeBlk(u, blk);
    for (int i = 0; !rc && i < n; ++i) {
        // The label goes into its row before the result is looked at, so a damaged one can still
        // be freed along with the list.
        char* label = TakeBlk<char>(io, cs, &rc);
        (*holder)->items[i].label = label;
        if (!rc && !TextOk(label)) rc = kBad;
    }
    if (!rc && Pending(u)) rc = Leave(u, kSrcReadItems);
    return rc;
}

int Fig_Read(FIGURE* fig, TILE_RCDIO& io, uint32_t* cs) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRead)) return TopErr(u);
    if (!fig) return Fail(u, kSrcRead, 0xD003);
    const int rev = io.Revision();
    uint8_t rec[kFigRcdSize40];
    int len = 0;
    const int want = rev >= 2915 ? kFigRcdSize : kFigRcdSize40;
    int rc = io.ReadSized(rec, &len, want, cs);
    if (rc) return rc;
    if (len != want) return kBad;
    fig->mu.Initialize(u);
    if (rev >= 2915) {
        Fig_DecodeRcd(rec, *fig);
    } else {
        // The 76-byte layout gives up just these values; the other fields stay as the caller
        // initialised them, and flag bits besides FIG_XTAB are dropped.
        fig->type = pbase::LoadI16(rec + 4);
        fig->flags = pbase::LoadU16(rec + 16) & FIG_XTAB;
        fig->banner = pbase::LoadI16(rec + 18);
        FigItem_Decode(rec + 32, fig->item);
    }
    fig->item.util.m_pUtil = u;
    // Clears the pointers before any part is read, so that after a failure the caller frees only
    // parts that were really read.
    Fig_DetachContents(fig);
    rc = ReadTexts(fig, io, cs);
    FIG_CMPGRP* groups = nullptr;
    if (!rc) rc = Fig_ReadGroups(&io, &groups, cs);
    // Stored whatever the result, as are the stubs and the own banner below, so that a partly read
    // figure can be freed whole.
    fig->groups = groups;
    // Groups in a file up to revision 2919 turn this flag on; from 2920 the stored flag stands.
    if (!rc && groups && rev <= 2919) fig->flags |= FIG_LINE_GROUPS;
    FIG_STUB_LIST* stubs = nullptr;
    if (!rc) rc = Fig_ReadItemList(io, &stubs, nullptr, cs);
    fig->stubs = stubs;
    BANNER* own = nullptr;
    if (!rc) rc = Banner_ReadOwn(io, &own, cs);
    if (own) own->flags |= BANNER_OVERALL;
    fig->ownBanner = own;
    fig->item.util.m_pUtil = u;
    if (!rc && Pending(u)) rc = Leave(u, kSrcRead);
    return rc;
}

namespace figfile {

// Room for count figure pointers in the list.
int SizeEntries(FIG_LIST* list, int count) {
    if (count <= 0) return 0;
    MORVELL_UTIL* u = U();
    list->recs = AllocBlk<FIG_ENTRY>(u, long(count) * long(sizeof(FIG_ENTRY)));
    if (!list->recs) return Pending(u) ? Leave(u, kSrcReadList) : kNoMemory;
    std::memset(static_cast<void*>(list->recs), 0, size_t(count) * sizeof(FIG_ENTRY));
    return 0;
}

// Entry i takes a heap copy of the working figure's record, which keeps its
// parts; a figure of type 0 keeps its place as an empty figure.
int Keep(FIG_LIST* list, int i, FIGURE* work) {
    MORVELL_UTIL* u = U();
    if (work->type == 0) {
        Fig_FreeContents(work);
        Fig_Init(work);
    }
    auto* r = AllocBlk<FIGURE>(u, sizeof(FIGURE));
    if (!r) {
        // Fig_ReadList frees the working figure only when Fig_Read fails, so a failure here has to
        // free it.
        Fig_FreeContents(work);
        return Pending(u) ? Leave(u, kSrcReadList) : kNoMemory;
    }
    // Ownership of the parts moves with the bytes; the working figure must not be freed after
    // this.
    std::memcpy(static_cast<void*>(r), work, sizeof *r);
    list->recs[i].fig = r;
    // Grows with each kept figure: if reading the third one fails, the count stays at 2.
    list->count = int16_t(i + 1);
    return 0;
}

void SetProgress(TILE_RCDIO& io) {
    FILE_PROGRESS* fp = Proj_GetFileProgress();
    if (fp && fp->IsStarted() && io.Position() >= 0) fp->SetValue(int32_t(io.Position()));
}

} // namespace figfile

int Fig_ReadList(FIG_LIST* list, TILE_RCDIO& io, FIG_OLD_TILES* oldTiles, uint8_t** marks) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcReadList)) return TopErr(u);
    if (!list) return Fail(u, kSrcReadList, 0xD003);
    if (io.Revision() <= 2900) return FigOld_ReadList(list, io, oldTiles, marks);
    uint32_t cs = 0;
    int count = 0;
    int rc = ReadCountRcd(io, &cs, kFigListMax, &count);
    if (!rc) rc = SizeEntries(list, count);
    for (int i = 0; !rc && i < count && !Pending(u); ++i) {
        SetProgress(io);
        FIGURE work;
        Fig_Init(&work);
        rc = Fig_Read(&work, io, &cs);
        if (rc) {
            // Calls such as Fig_FreeGroups can refuse to run while an error is pending, so the
            // error is set aside during the clean-up.
            ErrAside aside;
            Fig_FreeContents(&work);
            break;
        }
        rc = Keep(list, i, &work);
    }
    if (!rc && Pending(u)) rc = Leave(u, kSrcReadList);
    // Read last, since cs covers the count record and the figures before it.
    if (!rc) rc = io.ReadCS(cs);
    return rc;
}

int Fig_ReadSection(TILE_RCDIO& io, FIG_LIST** holder, FIG_OLD_TILES* oldTiles, uint8_t** marks) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcReadSection)) return TopErr(u);
    if (!holder) return Fail(u, kSrcReadSection, 0xD002);
    if (*holder) return Fail(u, kSrcReadSection, 0xD011);
    if (oldTiles) *oldTiles = {};
    if (marks) *marks = nullptr;
    FIG_LIST* l = nullptr;
    if (Fig_NewList(&l)) return Leave(u, kSrcReadSection);
    int rc = Fig_ReadList(l, io, oldTiles, marks);
    *holder = l;
    if (rc && Pending(u)) Leave(u, kSrcReadSection);
    return rc;
}
