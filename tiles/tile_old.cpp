// Tile lists of early project revisions: each entry of the old layout
// becomes a tile record of the current one.
#include "tiles/tile_old.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/base/codec.h"
#include "project/pic_file.h"
#include "project/picture.h"
#include "questionnaire/qst_ansarea.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "report/fig_file.h"
#include "tiles/tile_access.h"
#include "tiles/tile_err.h"
#include "tiles/tile_file.h"
#include "tiles/tile_graphic.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"
#include "tiles/txsty.h"
#include "util/gmem.h"

namespace {

constexpr uint16_t kSrcSkipList = 0x3B1C;
constexpr uint16_t kSrcReadList = 0x3B1D;
constexpr uint16_t kSrcReadQst = 0x3B20;
constexpr uint16_t kSrcReadFig = 0x3B23;
constexpr uint16_t kSrcReadPage = 0x3B26;

constexpr int kBad = 3;

int16_t I16(const uint8_t* r, int off) {
    return pbase::LoadI16(r + off);
}
uint16_t U16(const uint8_t* r, int off) {
    return pbase::LoadU16(r + off);
}
int Bits(uint32_t v, int first, int count) {
    return int((v >> first) & ((1u << count) - 1));
}

// A result for the caller: a pending error is a failure even when the file
// read well.
int Done(uint16_t src, int r) {
    if (TErr_Exit(src) && !r) r = 1;
    return r;
}

// The header record: 0, or 3 for a wrong length or stored type.
int ReadHeader(TILE_RCDIO* io, int type, int* count, uint32_t* cs) {
    uint8_t hdr[TILE_OLD_LIST_HDR_SIZE];
    int len = 0;
    if (int r = io->ReadSized(hdr, &len, TILE_OLD_LIST_HDR_SIZE, cs)) return r;
    if (len != TILE_OLD_LIST_HDR_SIZE || I16(hdr, 2) != type) return kBad;
    *count = I16(hdr, 0);
    return *count < 0 ? kBad : 0;
}

int SkipBlock(TILE_RCDIO* io, uint32_t* cs) {
    void* b = nullptr;
    int r = TFile_ReadBlock(io, &b, cs);
    TSho_Free(b);
    return r;
}

// The record of an entry, which must have exactly its size.
int ReadRecord(TILE_RCDIO* io, uint8_t* rec, int size, uint32_t* cs) {
    int len = 0;
    if (int r = io->ReadSized(rec, &len, size, cs)) return r;
    return len == size ? 0 : kBad;
}

// The breaks, section, width and down-from-top offset the entry kinds share
// (flag bits 1-3: New Page, New Column, New Section).
void SetPlacement(TILE_REF* t, uint16_t flags, int section, int width, int down) {
    Tile_SetNewPage(t, Bits(flags, 1, 1));
    Tile_SetNewColumn(t, Bits(flags, 2, 1));
    Tile_SetNewSection(t, Bits(flags, 3, 1));
    Tile_SetSectionNum(t, section);
    Tile_SetWidth(t, width < 1 ? TILE_AUTO : width);
    Tile_SetDownFromTop(t, down < 0 ? TILE_AUTO : down);
}

// A text graphic's text, style, alignment (of the text and of the content)
// and indents.
void SetGraphicText(TILE_REF* t, const char* text, int style, int align, int left, int first) {
    if (text) Tile_SetGraphicText(t, text);
    Tile_SetTextStyle(t, style);
    Tile_SetTextAlign(t, align);
    Tile_SetHAlign(t, align, 0);
    Tile_SetTextIndent(t, left);
    Tile_SetFirstIndent(t, first);
}

// Hands the reference's record to the slot, marked for a new layout.
int Finish(TILE_REF* t, TILE_SLOT* slot, uint16_t src) {
    Tile_SetUpdFlags(t, 4, 0);
    if (TErr_Exit(src)) {
        Tile_ClearRef(t, 1);
        return 1;
    }
    slot->rcd = t->owned;
    t->owned = nullptr;
    Tile_ClearRef(t, 0);
    return 0;
}

// Stores a block in a pointer field of the packed box layout (at a 4-byte
// place: written as bytes).
void PutBlock(BOX_LAYOUT* box, size_t offset, void* block) {
    std::memcpy(reinterpret_cast<char*>(box) + offset, &block, sizeof block);
}

// The 2.0 graphic's attributes: the flag byte (bit 2 framed) is the first
// of its ten attribute bytes; the line width and the style word (bits 0-3
// fill, 4-7 frame line style, 8-11 line colour) open its six further ones.
bool Framed(const GFX20_RCD& g) {
    return (g.attrs[0] & 4) != 0;
}
int LineWidth(const GFX20_RCD& g) {
    return pbase::LoadI16(g.attrs2);
}
uint16_t StyleWord(const GFX20_RCD& g) {
    return pbase::LoadU16(g.attrs2 + 2);
}

// The frame of a box (and of a framed text).
void ApplyFrame(TILE_REF* t, const GFX20_RCD& g) {
    if (LineWidth(g) > 0) Tile_SetLineWidth(t, LineWidth(g), 0);
    const uint16_t style = StyleWord(g);
    static const uint32_t kFills[4] = {0, 0xC0C0C0, 0x808080, 0};
    const int fill = Bits(style, 0, 4), frame = Bits(style, 4, 4);
    if (fill >= 1 && fill <= 3) Tile_SetBackColor(t, kFills[fill], 0, 1);
    if (frame >= 1 && frame <= 3) Tile_SetLineStyle(t, frame - 1, 0);
    if (frame) Tile_SetOutline(t, 2, 0);
}

// A picture graphic's image joins the project's pictures; the graphic takes
// its number. 0, or the load's result (3 bad data).
int AddPicture(TILE_REF* t, const GFX20_RCD& g) {
    if (!g.dib) return 0;
    const size_t n = GMem_Size(g.dib);
    const void* bits = GMem_Lock(g.dib);
    if (!bits || n == 0 || n > size_t(INT32_MAX - 14)) {
        if (bits) GMem_Unlock(g.dib);
        return 0;
    }
    std::vector<uint8_t> block(n + 14);
    std::memcpy(block.data() + 14, bits, n);
    GMem_Unlock(g.dib);
    PIC_LIST* pics = Pic_ProjectList();
    if (!pics) return kBad;
    PICTURE pic{};
    pic.util.Initialize(TUtil());
    Pic_Init(&pic, 0);
    int r = 1;
    if (MV_SECDIB* image = Pic_GetImage(&pic)) r = Pic_DibFromMem(image, block.data(), int32_t(n));
    if (r) {
        Pic_FreeImage(&pic);
        if (r == kBad) pic.flags |= PIC_BAD;
    }
    Pic_CalcSize(&pic, 300);
    const int num = Pic_AddToList(pics, &pic);
    Pic_Free(&pic);
    if (num > 0) Tile_SetPictureNum(t, num);
    return r;
}

} // namespace

int Tile_ReadOldList(TILE_LIST* list, TILE_RCDIO* io, int type, DOCUMENT* doc, QST_STORE* store,
                     FIG_OLD_TILES* rptTiles, GFX20_LIST* graphics) {
    const uint16_t src = kSrcReadList;
    if (TErr_Enter(src)) return 1;
    if (!list) {
        TErr_Report(src, 0xD003);
        return 1;
    }
    if (!io) {
        TErr_Report(src, 0xD005);
        return 1;
    }
    if (Tile_ListType(list) != type || list->count != 0) {
        TErr_Report(src, 0xD011);
        return 1;
    }
    uint32_t cs = 0;
    int count = 0;
    int r = ReadHeader(io, type, &count, &cs);
    if (!r && count > 0) {
        list->tiles = TSho_Alloc<TILE_SLOT>(int32_t(count * sizeof(TILE_SLOT)));
        if (!list->tiles) return Done(src, 1);
    }
    for (int i = 0; !r && i < count; ++i) {
        TILE_SLOT* slot = &list->tiles[i];
        if (type == TILE_LIST_QST)
            r = Tile_ReadOldQstTile(list, io, slot, doc, store, &cs);
        else if (type == TILE_LIST_RPT)
            r = Tile_ReadOldFigTile(list, io, slot, rptTiles, &cs);
        else
            r = Tile_ReadOldPageGraphic(list, io, slot, doc, graphics, &cs);
        // A tile made is the list's, so that freeing the list frees it.
        if (slot->rcd) list->count = int16_t(i + 1);
    }
    if (!r) r = io->ReadCS(cs);
    return Done(src, r);
}

int Tile_SkipOldList(TILE_RCDIO* io, int type) {
    const uint16_t src = kSrcSkipList;
    if (TErr_Enter(src)) return 1;
    if (!io) {
        TErr_Report(src, 0xD005);
        return 1;
    }
    uint32_t cs = 0;
    int count = 0;
    int r = ReadHeader(io, type, &count, &cs);
    const int blocks = type == TILE_LIST_QST ? 3 : type == TILE_LIST_PAGE_GRAPHICS ? 1 : 0;
    const int size = type == TILE_LIST_QST   ? TILE_OLD_QST_RCD_SIZE
                     : type == TILE_LIST_RPT ? TILE_OLD_FIG_RCD_SIZE
                                             : TILE_OLD_PAGE_RCD_SIZE;
    // An entry passed over must still have its length.
    std::vector<uint8_t> buf(static_cast<size_t>(size));
    for (int i = 0; !r && i < count; ++i) {
        r = ReadRecord(io, buf.data(), size, &cs);
        for (int k = 0; !r && k < blocks; ++k)
            r = SkipBlock(io, &cs);
    }
    if (!r) r = io->ReadCS(cs);
    return Done(src, r);
}

int Tile_ReadOldQstTile(TILE_LIST* list, TILE_RCDIO* io, TILE_SLOT* slot, DOCUMENT* doc,
                        QST_STORE* store, uint32_t* cs) {
    const uint16_t src = kSrcReadQst;
    if (!TFile_Begin(src, list && slot, io)) return 1;
    uint8_t rec[TILE_OLD_QST_RCD_SIZE];
    if (int r = ReadRecord(io, rec, TILE_OLD_QST_RCD_SIZE, cs)) return Done(src, r);
    const int q = I16(rec, 10);
    const uint16_t flags = U16(rec, 15), answer = U16(rec, 17);
    QST_RCD* qst = store && q >= 1 && q <= Qst_Count(store) ? Qst_Get(store, q) : nullptr;
    const SCALE_RCD* scale =
        qst && store->scales ? Scale_GetRecord(store->scales, qst->scale) : nullptr;
    const int s = scale ? Scale_Kind(scale) : 0;
    int kind = 0;
    if (s == 0)
        kind = TILE_KIND_INLINE;
    else if (s == 1 || s == 2 || s == 7)
        kind = TILE_KIND_QST;
    else if (s == 3 || s == 6)
        kind = TILE_KIND_QST_BOXES;
    else
        return Done(src, kBad);

    TILE_REF t;
    Tile_NewRef(&t, kind, 1, doc, store);
    if (TErr_Exit(src)) return 1;
    SetPlacement(&t, flags, I16(rec, 19), I16(rec, 21), I16(rec, 23));
    Tile_SetBeside(&t, Bits(flags, 0, 1));
    const int align = Bits(flags, 6, 2);
    if (kind == TILE_KIND_INLINE) {
        SetGraphicText(&t, qst ? Qst_GetText(qst, 0, 1) : nullptr, I16(rec, 51), align,
                       I16(rec, 25), I16(rec, 27));
    } else {
        Tile_SetQstNum(&t, q);
        Qst_TileSetTextStyle(&t, I16(rec, 51));
        Qst_TileSetTextAlign(&t, align);
        Qst_TileSetLeftIndent(&t, I16(rec, 25));
        Qst_TileSetFirstIndent(&t, I16(rec, 27));
        Qst_TileSetRightIndent(&t, I16(rec, 29));
        Qst_AnsAreaSetLabelStyle(&t, I16(rec, 53));
        Qst_AnsAreaSetRightOfText(&t, Bits(flags, 8, 1));
        Tile_SetAnsAreaSize(&t, I16(rec, 31));
        Tile_SetAnsIndent(&t, I16(rec, 33));
        // The arrangement value v of 5 keeps the default entry layout.
        const int v = Bits(answer, 12, 4);
        static const int kLayouts[8] = {1, 2, 3, 4, 5, 6, 0, 7};
        if (v != 5) Qst_AnsAreaSetLayout(&t, s == 6 ? 8 : kLayouts[Bits(answer, 0, 3)]);
        if (kind == TILE_KIND_QST) {
            Tile_SetEntryLines(&t, Bits(flags, 9, 5));
            Qst_AnsAreaSetEntryWidth(&t, I16(rec, 35));
        } else {
            // Arrangements 6 and up give no label style (0): the old table
            // ends at 7, and 8 to 15 had no entry at all.
            static const int kStyles[8] = {1, 2, 3, 4, 5, 7, 0, 0};
            Tile_SetBoxColumns(&t, Bits(answer, 3, 6));
            Tile_SetBoxStyleVal(&t, Bits(answer, 9, 3));
            Tile_SetBoxScaleValB(&t, v < 8 ? kStyles[v] : 0);
        }
    }
    int r = TErr_Exit(src) ? 1 : 0;
    // The box order list and the two box bit sets belong to check boxes.
    for (int k = 0; !r && k < 3; ++k) {
        void* b = nullptr;
        r = TFile_ReadBlock(io, &b, cs);
        if (r || s != 6 || !t.box) {
            TSho_Free(b);
            continue;
        }
        static const size_t kAt[3] = {offsetof(BOX_LAYOUT, boxOrder),
                                      offsetof(BOX_LAYOUT, boxBits1),
                                      offsetof(BOX_LAYOUT, boxBits2)};
        PutBlock(t.box, kAt[k], b);
    }
    if (r) {
        Tile_ClearRef(&t, 1);
        return Done(src, r);
    }
    return Finish(&t, slot, src);
}

int Tile_ReadOldFigTile(TILE_LIST* list, TILE_RCDIO* io, TILE_SLOT* slot, FIG_OLD_TILES* rptTiles,
                        uint32_t* cs) {
    const uint16_t src = kSrcReadFig;
    if (!TFile_Begin(src, list && slot, io)) return 1;
    uint8_t rec[TILE_OLD_FIG_RCD_SIZE];
    if (int r = ReadRecord(io, rec, TILE_OLD_FIG_RCD_SIZE, cs)) return Done(src, r);
    // The prepared tile the entry places; each is placed once.
    const int n = I16(rec, 18);
    if (!rptTiles || !rptTiles->refs || n < 1 || n > rptTiles->count ||
        !rptTiles->refs[n - 1].owned || !rptTiles->refs[n - 1].rhead)
        return Done(src, kBad);
    TILE_REF* t = &rptTiles->refs[n - 1];
    SetPlacement(t, U16(rec, 22), I16(rec, 24), I16(rec, 26), I16(rec, 28));
    t->rhead->indent = I16(rec, 30);
    return Finish(t, slot, src);
}

int Tile_ReadOldPageGraphic(TILE_LIST* list, TILE_RCDIO* io, TILE_SLOT* slot, DOCUMENT* doc,
                            GFX20_LIST* graphics, uint32_t* cs) {
    const uint16_t src = kSrcReadPage;
    if (!TFile_Begin(src, list && slot, io)) return 1;
    uint8_t rec[TILE_OLD_PAGE_RCD_SIZE];
    if (int r = ReadRecord(io, rec, TILE_OLD_PAGE_RCD_SIZE, cs)) return Done(src, r);
    void* block = nullptr;
    if (int r = TFile_ReadBlock(io, &block, cs)) return Done(src, r);
    const int n = I16(rec, 10);
    const GFX20_RCD* g = graphics && graphics->items && n >= 1 && n <= graphics->count
                             ? graphics->items[n - 1].rcd
                             : nullptr;
    // The anchor block: a word of flags, three values and four coordinates.
    if (!g || (block && TSho_Size(block) < 16)) {
        TSho_Free(block);
        return Done(src, kBad);
    }
    TILE_REF t;
    Tile_NewRef(&t, TILE_KIND_PAGE_GRAPHIC, 1, doc, nullptr);
    if (TErr_Exit(src)) {
        TSho_Free(block);
        return 1;
    }
    if (block) {
        Tile_NewAnchor(&t.pageGraphic->anchor);
        if (TILE_ANCHOR* a = t.pageGraphic->anchor) {
            const uint8_t* b = static_cast<const uint8_t*>(block);
            uint8_t raw[TILE_ANCHOR_SIZE];
            Tile_EncodeAnchor(*a, raw);
            const uint32_t flags = pbase::LoadU32(raw + 4);
            pbase::StoreU32(raw + 4, (flags & ~0x1FFu) | (U16(b, 0) & 0x1FFu));
            for (int k = 0; k < 3; ++k)
                pbase::StoreI16(raw + 8 + 2 * k, I16(b, 2 + 2 * k));
            for (int k = 0; k < 4; ++k)
                pbase::StoreI32(raw + 16 + 4 * k, I16(b, 8 + 2 * k));
            Tile_DecodeAnchor(raw, *a);
            a->util.m_pUtil = TUtil();
        }
    }
    TSho_Free(block);
    Tile_SetPos(&t, I16(rec, 0), I16(rec, 2), I16(rec, 4), I16(rec, 6), I16(rec, 8));
    const uint16_t flags = U16(rec, 15);
    const int height = I16(rec, 25), width = I16(rec, 27);
    if (width > 0) Tile_SetPictWidth(&t, width);
    int loaded = 0;
    switch (g->type) {
    case GFX20_TEXT:
        Tile_SetGraphicKind(&t, 0);
        SetGraphicText(&t, g->text, I16(rec, 33), Bits(flags, 0, 2), I16(rec, 17), I16(rec, 19));
        if (Framed(*g)) ApplyFrame(&t, *g);
        break;
    case GFX20_PICTURE:
        Tile_SetGraphicKind(&t, 1);
        Tile_SetPictSizing(&t, Bits(flags, 2, 1) ? 0 : 1);
        Tile_SetPictHeight(&t, height);
        if (!TErr_Pending()) loaded = AddPicture(&t, *g);
        break;
    case GFX20_LINE:
        Tile_SetGraphicKind(&t, 2);
        if (I16(rec, 23) == 900) {
            Tile_SetAngle(&t, 900);
            Tile_SetHeight(&t, width);
        } else {
            Tile_SetWidth(&t, width);
        }
        if (LineWidth(*g) > 0) Tile_SetLineWidth(&t, LineWidth(*g), 0);
        switch (Bits(StyleWord(*g), 8, 4)) {
        case 1:
            Tile_SetLineColor(&t, 0x808080, 0);
            break;
        case 2:
            Tile_SetLineColor(&t, 0xC0C0C0, 0);
            break;
        case 3:
            Tile_SetLineStyle(&t, 1, 0);
            break;
        default:
            break;
        }
        break;
    default:
        Tile_SetGraphicKind(&t, 3);
        if (height > 0) {
            Tile_SetPictHeight(&t, height);
            Tile_SetHeight(&t, height);
        }
        if (width > 0) Tile_SetWidth(&t, width);
        ApplyFrame(&t, *g);
        break;
    }
    // A picture that did not load still completes its graphic.
    const int r = Finish(&t, slot, src);
    return r ? r : loaded;
}
