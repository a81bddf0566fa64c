// Figure tiles (kinds 6-15) in a report document's tile list section: the
// record block, the figure-part block (FIG_TILE offset 44) and, for kind
// 15, the text block of its graphic.
#include "platform/base/codec.h"
#include "tiles/tile_err.h"
#include "tiles/tile_file.h"
#include "tiles/tile_rpt.h"
#include "tiles/txsty.h"
#include "tiles/textblock.h"

#include <cstring>

namespace {

// Reads and writes one figure tile as a run of blocks: the record, the figure-part block and, for
// a graphic, its text. On reading, ConvertRaw first brings an older raw record to the current
// stored size and TFile_DecodeRaw turns it into the in-memory form; only then do the flag fixes
// for old revisions and the further blocks follow. The writer puts out the blocks in the order the
// reader takes them, and both pass the running checksum cs to each block call. Results are 0, 1
// for a failure such as lack of memory, and 3 for bad data.
constexpr uint16_t kSrcReadFig = 0x3B22;
constexpr uint16_t kSrcWriteFig = 0x3B21;
constexpr int kBad = 3;

int32_t SizeOf(const void* b) {
    return b ? TUtil()->ShoSize(b) : 0;
}

// The stored-byte conversions of older revisions, before the record is
// decoded; sets grown12 when a short kind-12 record was completed (such a
// record has no figure-part block in the file).
int ConvertRaw(void** raw, int kind, int rev, bool* grown12) {
    // The address is worked out from *raw on each call because TFile_Grow may move the block.
    auto at = [&](int off) { return static_cast<uint8_t*>(*raw) + off; };
    int32_t size = SizeOf(*raw);
    int32_t cur = int32_t(Tile_RcdSize(kind));
    if (rev <= 2918) {
        // The header was 52 bytes: the kind part moves up to offset 56.
        if (size < 52 || size > cur - 4) return kBad;
        // size is at most cur - 4 here, so the kind part still fits after its shift by 4. With
        // size 100 it moves from 52-99 to 56-103, and the bytes from 104 up to cur are zeroed.
        if (!TFile_Grow(raw, cur)) return 1;
        std::memmove(at(56), at(52), size_t(cur - 56));
        std::memset(at(52 + (size - 52) + 4), 0, size_t(cur - size - 4));
        return 0;
    }
    if (kind == TILE_KIND_FIG_DATATBL && rev <= 3003 && size < 120) {
        if (size < 76) return kBad;
        if (!TFile_Grow(raw, 120)) return 1;
        uint32_t w = pbase::LoadU32(at(72));
        if (rev <= 3002) w &= ~1u;
        w &= ~((1u << 4) | (1u << 13) | (1u << 14));
        pbase::StoreU32(at(72), w);
        for (int off : {108, 110, 114, 116})
            pbase::StoreI16(at(off), TILE_AUTO);
        pbase::StoreI16(at(112), 0);
        uint32_t f2 = pbase::LoadU32(at(8));
        pbase::StoreU32(at(8), (f2 & ~6u) | 1u);
        *grown12 = true;
    } else if (kind == TILE_KIND_FIG_TBLBAR && rev <= 3003 && size < 108) {
        // The fields at 96, 100 and 104 get their defaults whatever the old size was between 96
        // and 107.
        if (size < 96) return kBad;
        if (!TFile_Grow(raw, 108)) return 1;
        pbase::StoreU32(at(96), TILE_EMPTY_NUMBER_BITS);
        pbase::StoreU32(at(100), TILE_EMPTY_NUMBER_BITS);
        pbase::StoreU32(at(104), 255);
    }
    return 0;
}

// Attaches the utility object to the holders a kind part carries.
void AttachUtil(void* rcd, int kind) {
    MORVELL_UTIL* u = TUtil();
    switch (kind) {
    case TILE_KIND_FIG_TEXT:
        static_cast<TILE_FIG_TEXT*>(rcd)->lines.util.m_pUtil = u;
        break;
    case TILE_KIND_FIG_DATATBL:
        static_cast<TILE_FIG_DATATBL*>(rcd)->table.util.m_pUtil = u;
        static_cast<TILE_FIG_DATATBL*>(rcd)->lines.util.m_pUtil = u;
        break;
    case TILE_KIND_FIG_TBLBAR:
        static_cast<TILE_FIG_TBLBAR*>(rcd)->table.util.m_pUtil = u;
        break;
    case TILE_KIND_RPT_GRAPHIC:
        static_cast<TILE_RPT_GRAPHIC*>(rcd)->graphic.flags &= uint16_t(~0x80u);
        break;
    default:
        break;
    }
}

} // namespace

int Tile_ReadFigTile(TILE_LIST* list, TILE_RCDIO* io, TILE_SLOT* slot, uint32_t* cs) {
    const uint16_t src = kSrcReadFig;
    if (!TFile_Begin(src, (list && slot), io)) return 1;
    int rev = io->Revision();
    void* raw = nullptr;
    int r = TFile_ReadBlock(io, &raw, cs);
    if (r) return TErr_Exit(src), r;
    int kind = Tile_RcdKind(raw);
    if (kind < TILE_KIND_FIG_TEXT || kind > TILE_KIND_RPT_GRAPHIC ||
        (rev <= 2918 && (kind == TILE_KIND_FIG_CMPGRP || kind == TILE_KIND_FIG_LINE))) {
        TSho_Free(raw);
        TErr_Report(src, 0xD011);
        return kBad;
    }
    bool grown12 = false;
    r = ConvertRaw(&raw, kind, rev, &grown12);
    void* rcd = nullptr;
    if (!r) r = TFile_DecodeRaw(&raw, &rcd);
    // TFile_DecodeRaw frees raw and nulls it, so this call matters when ConvertRaw failed and
    // decoding was skipped.
    TSho_Free(raw);
    if (r) return TErr_Exit(src), r;
    // The slot takes the record before the further blocks are read. If one of them fails,
    // Tile_ReadListBody still finds the partly read tile and counts it as the list's.
    slot->rcd = rcd;
    auto* h = static_cast<FIG_TILE*>(rcd);
    h->flags = (h->flags & ~7u) | 4u;
    Tile_RptClear(rcd);
    if (TErr_Exit(src)) return 1;
    AttachUtil(rcd, kind);
    if (rev <= 3000) h->flags &= ~(0x7Fu << 24);
    if (rev <= 3002) {
        h->flags2 &= ~((0x3Fu << 6) | (0x1Fu << 17));
        if (kind == TILE_KIND_FIG_BAR) static_cast<TILE_FIG_BAR*>(rcd)->word96 &= ~(1u << 16);
    }
    // From revision 3004 each kind has this block; before that only data tables had it, and not
    // the short ones ConvertRaw completed. Reading it when it is absent would take the next tile's
    // block instead.
    if (rev >= 3004 || (kind == TILE_KIND_FIG_DATATBL && !grown12)) {
        void* b = nullptr;
        r = TFile_ReadBlock(io, &b, cs);
        h->breakLists = b;
    }
    if (!r && kind == TILE_KIND_RPT_GRAPHIC) {
        void* b = nullptr;
        r = TFile_ReadBlock(io, &b, cs);
        static_cast<TILE_RPT_GRAPHIC*>(rcd)->graphic.text = static_cast<char*>(b);
    }
    if (rev <= 3003 && h->outline.inset == 0) h->outline.inset = TILE_AUTO;
    TErr_Exit(src);
    return r;
}

int Tile_WriteFigTile(TILE_LIST* list, TILE_RCDIO* io, const void* rcd, uint32_t* cs) {
    const uint16_t src = kSrcWriteFig;
    if (!TFile_Begin(src, (list && rcd), io)) return 1;
    int r = TFile_WriteRcd(io, rcd, cs);
    int kind = Tile_RcdKind(rcd);
    if (!r && (kind < TILE_KIND_FIG_TEXT || kind > TILE_KIND_RPT_GRAPHIC)) {
        TErr_Report(src, 0xD011);
        return 1;
    }
    auto* h = static_cast<const FIG_TILE*>(rcd);
    // Written for each kind, even when null, because the reader expects this block at the current
    // revision.
    if (!r) r = io->WriteBlock(h->breakLists, cs);
    if (!r && kind == TILE_KIND_RPT_GRAPHIC)
        r = TextBlock_Write(*io, static_cast<const TILE_RPT_GRAPHIC*>(rcd)->graphic.text, cs);
    TErr_Exit(src);
    return r;
}
