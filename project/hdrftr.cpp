/*
 * Creates, normalises, frees, copies and stores header and footer bands, each a record that owns
 * four cell blocks and, by its kind, the texts of its cells or one HTML text. Bits 0-1 of the
 * band's flags decide which texts count; the writer, the reader and the copy make the same test,
 * so the sequence of blocks in a file follows from the records alone. Reading decodes into a
 * cleared record and then attaches the blocks. Copying takes the bytes, detaches the pointers and
 * then duplicates the blocks.
 */
#include "project/hdrftr.h"

#include <cstring>

#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "project/docsettings.h"
#include "project/projutil.h"
#include "tiles/textblock.h"

using namespace projutil;
using pbase::LoadI16;
using pbase::LoadU32;
using pbase::StoreI16;
using pbase::StoreU32;

namespace {

// Handed to Refuse, Fail and Leave to tell which operation reports. The reader has no code of its
// own and leaves with kSrcNew when its record cannot be allocated.
enum : uint16_t {
    kSrcNew = 0x3471,
    kSrcFree = 0x3472,
    kSrcDetach = 0x3473,
    kSrcNorm = 0x3474,
    kSrcCopy = 0x3475
};

// Default alignments of the cells (horizontal, vertical): full-width
// centre/top, left left/bottom, middle centre/bottom, right right/bottom.
const int kAlign[4][2] = {{1, 0}, {0, 2}, {1, 2}, {2, 2}};

// Does nothing once *rc is set, so reads can follow one another unchecked and the first failure is
// the code that stays. A skipped read gives null.
void* ReadTo(TILE_RCDIO& io, uint32_t* cs, int* rc) {
    void* h = nullptr;
    if (!*rc) *rc = io.ReadBlock(&h, cs);
    return h;
}

} // namespace

// The stored layouts, one description each for the reader, the writer and
// the layout listing. The pointer places are zero and a reader leaves the
// record's own (its record starts cleared); the layout areas and the
// reserved bytes are kept as they are. The band's flag bits from 14 and a
// cell's from 10 are run-time.
template <class IO> void Fields(IO& io, WEB_HDRFTR& h) {
    // The calls run in file order and their widths add up to 444, so a call added, dropped or
    // moved shifts the fields after it. The label's offset 32, for example, is 4 + 4 + 4 x 2 + 4 +
    // 6 + 2 + 4.
    io.Zero("util", 4);
    io.RunTimeBits("flags", h.flags, ~uint32_t(0x3FFF));
    io.I16("edgeSpace", h.edgeSpace);
    io.I16("bandHeight", h.bandHeight);
    io.I16("picture", h.picture);
    io.I16("unused14", h.unused14);
    io.U32("background", h.background);
    io.Array("spaces", h.spaces);
    io.I16("lineWeight", h.lineWeight);
    io.U32("lineColour", h.lineColour);
    io.Chars("label", h.label);
    io.Zero("html", 4);
    io.Zero("cells", 16);
    io.Bytes("layout156", h.layout156);
    io.Chars("style", h.style);
    io.Bytes("layout224", h.layout224);
    io.Zero("runtime360", 4);
    io.Zero("runtime364", 16);
    io.Bytes("reserved", h.reserved);
}

template <class IO> void Fields(IO& io, WEB_HDRFTR_CELL& c) {
    io.RunTimeBits("flags", c.flags, ~uint32_t(0x3FF));
    io.Array("pad", c.pad);
    io.Zero("text", 4);
    io.I16("textStyle", c.textStyle);
    io.I16("picture", c.picture);
    io.I16("width", c.width);
    io.I16("height", c.height);
    io.U32("background", c.background);
}

void HdrFtr_Encode(const WEB_HDRFTR& h, uint8_t* o) {
    pbase::WriteFields(o, WEB_HDRFTR_SIZE, h);
}

// Clears the whole record, pointers included, and frees nothing, so h must not own blocks yet. The
// utility pointer is lost too; HdrFtr_Read sets it again afterwards.
void HdrFtr_Decode(const uint8_t* in, WEB_HDRFTR& h) {
    std::memset(&h, 0, sizeof h);
    pbase::ReadFields(in, WEB_HDRFTR_SIZE, h);
}

void HdrFtr_EncodeCell(const WEB_HDRFTR_CELL& c, uint8_t* o) {
    pbase::WriteFields(o, WEB_HDRFTR_CELL_SIZE, c);
}

void HdrFtr_DecodeCell(const uint8_t* in, WEB_HDRFTR_CELL& c) {
    std::memset(&c, 0, sizeof c);
    pbase::ReadFields(in, WEB_HDRFTR_CELL_SIZE, c);
}

std::string HdrFtr_Layouts() {
    return pbase::LayoutText<WEB_HDRFTR>("WEB_HDRFTR", WEB_HDRFTR_SIZE) +
           pbase::LayoutText<WEB_HDRFTR_CELL>("WEB_HDRFTR_CELL", WEB_HDRFTR_CELL_SIZE);
}

// Brings a cell into line with its contents code; codes above 2 become clear. What belongs to
// another kind is dropped: a text cell loses its picture and height, a picture cell its text.
void HdrFtr_NormCell(WEB_HDRFTR_CELL* c, int hAlign, int vAlign) {
    MORVELL_UTIL* u = DocSet_Util();
    uint32_t kind = c->flags & 7;
    if (kind > 2) c->flags &= ~7u, kind = 0;
    if (kind != HDRFTR_TEXT) {
        c->text = FreeBlk(u, c->text);
        c->textStyle = 3;
    }
    if (kind != HDRFTR_PICTURE) {
        c->picture = 0;
        c->height = 0;
        c->flags &= ~(1u << 7);
    }
    // Horizontal alignment goes to bits 3-4, vertical to bits 5-6. The right cell, with 2 and 2,
    // gets 0x10 | 0x40 = 0x50.
    if (kind == HDRFTR_CLEAR) {
        c->width = 0;
        c->flags = (c->flags & ~0x78u) | (uint32_t(hAlign & 3) << 3) | (uint32_t(vAlign & 3) << 5);
    }
}

int Doc_NormHdrFtr(WEB_HDRFTR* h) {
    MORVELL_UTIL* u = DocSet_Util();
    if (Refuse(u, kSrcNorm)) return TopErr(u);
    if (!h) return Fail(u, kSrcNorm, 0xD003);
    if ((h->flags & 3) == 3) h->flags &= ~3u;
    uint32_t contents = h->flags & 3;
    // An HTML band is reset here as well, not just an empty one. The cells are marked clear before
    // the loop below, so that HdrFtr_NormCell frees their texts and restores their default
    // alignments.
    if (contents != 1) {
        h->picture = 0;
        h->flags &= ~(0xFFu << 3);
        for (int i = 0; i < 4; i++)
            if (WEB_HDRFTR_CELL* c = h->cells[i]) c->flags &= ~7u;
        h->bandHeight = 20;
        h->flags |= 1u << 2;
        h->background = 0;
    }
    for (int i = 0; i < 4; i++)
        if (WEB_HDRFTR_CELL* c = h->cells[i]) HdrFtr_NormCell(c, kAlign[i][0], kAlign[i][1]);
    if (contents != 2) h->html = FreeBlk(u, h->html);
    // Keeps bits 0-13: the footer bit survives, the run-time bits go.
    h->flags &= 0x3FFF;
    return Leave(u, kSrcNorm);
}

int HdrFtr_New(WEB_HDRFTR** holder, int footer) {
    MORVELL_UTIL* u = DocSet_Util();
    int rc = 0;
    WEB_HDRFTR* h = DocSet_NewRecord(kSrcNew, holder, 0, &rc);
    if (!h) return rc;
    for (int i = 0; i < 4; i++) {
        h->cells[i] = AllocBlk<WEB_HDRFTR_CELL>(u, long(sizeof(WEB_HDRFTR_CELL)));
        if (!h->cells[i]) return Leave(u, kSrcNew);
    }
    h->flags = footer ? uint32_t(HDRFTR_FOOTER) : 0u;
    if (int rc = Doc_NormHdrFtr(h)) return rc;
    // Normalising clears bits 3-10 of an empty band; the defaults follow it.
    h->flags |= (1u << 5) | (1u << 8) | (footer ? 1u << 13 : 0u);
    // The flags of a new header are now 0x124 (bits 2, 5 and 8, bit 2 from normalising), those of
    // a new footer 0x3124 with bits 12 and 13 added.
    h->edgeSpace = 20;
    h->bandHeight = 20;
    if (!footer) {
        std::strcpy(h->label, "Completed");
        std::strcpy(h->style, "default");
    }
    return 0;
}

int HdrFtr_Free(WEB_HDRFTR** holder) {
    MORVELL_UTIL* u = DocSet_Util();
    if (Refuse(u, kSrcFree)) return TopErr(u);
    if (!holder) return Fail(u, kSrcFree, 0xD002);
    WEB_HDRFTR* h = *holder;
    if (!h) return 0;
    // A cell's text goes before the cell, because its address is read from there. The run-time
    // blocks are owned too, although they never reach a file.
    for (int i = 0; i < 4; i++) {
        WEB_HDRFTR_CELL* cell = h->cells[i];
        if (cell) cell->text = FreeBlk(u, cell->text);
        h->cells[i] = FreeBlk(u, cell);
        h->runtime364[i] = FreeBlk(u, h->runtime364[i]);
    }
    h->html = FreeBlk(u, h->html);
    h->runtime360 = FreeBlk(u, h->runtime360);
    *holder = FreeBlk(u, h);
    return Leave(u, kSrcFree);
}

// Drops the pointers without freeing them. In a byte-wise copy they still belong to the source,
// and freeing both records would release the same blocks twice. HdrFtr_Copy passes this function
// to DocSet_CopyRecord.
int HdrFtr_Detach(WEB_HDRFTR* h) {
    MORVELL_UTIL* u = DocSet_Util();
    if (Refuse(u, kSrcDetach)) return TopErr(u);
    if (!h) return Fail(u, kSrcDetach, 0xD003);
    h->html = nullptr;
    for (int i = 0; i < 4; i++) {
        h->cells[i] = nullptr;
        h->runtime364[i] = nullptr;
    }
    h->runtime360 = nullptr;
    pbase::ClearRunTime(*h);
    return 0;
}

int HdrFtr_Write(const WEB_HDRFTR* h, TILE_RCDIO& io, uint32_t* cs) {
    if (!h) return io.WriteBlock(nullptr, cs);
    uint8_t b[WEB_HDRFTR_SIZE];
    HdrFtr_Encode(*h, b);
    int rc = DocSet_WriteRecord(io, b, int(sizeof b), cs);
    for (int i = 0; i < 4 && !rc; i++) {
        // A missing cell is written as 28 zero bytes and reads back as a clear cell, so the reader
        // can count on four cell blocks.
        uint8_t c[WEB_HDRFTR_CELL_SIZE] = {};
        if (h->cells[i]) HdrFtr_EncodeCell(*h->cells[i], c);
        rc = DocSet_WriteRecord(io, c, int(sizeof c), cs);
    }
    uint32_t contents = h->flags & 3;
    // The texts follow all four cells, in cell order and without a label. The reader learns from
    // the contents codes how many to expect: two text cells mean two blocks.
    for (int i = 0; i < 4 && !rc && contents == 1; i++)
        if (h->cells[i] && (h->cells[i]->flags & 7) == HDRFTR_TEXT)
            rc = TextBlock_Write(io, h->cells[i]->text, cs);
    if (!rc && contents == 2) rc = TextBlock_Write(io, h->html, cs);
    return rc;
}

int HdrFtr_Read(TILE_RCDIO& io, WEB_HDRFTR** holder, uint32_t* cs) {
    MORVELL_UTIL* u = DocSet_Util();
    *holder = nullptr;
    const int rev = io.Revision();
    int rc = 0;
    void* block = ReadTo(io, cs, &rc);
    if (rc || !block) return rc;
    size_t size = size_t(Size(u, block));
    uint8_t rec[WEB_HDRFTR_SIZE] = {};
    // A shorter record leaves its missing fields zero.
    std::memcpy(rec, block, size < WEB_HDRFTR_SIZE ? size : WEB_HDRFTR_SIZE);
    FreeBlk(u, block);
    if (rev < 3006) {
        // The 84-byte layout with four 16-byte cells inline (contents codes
        // at 20, 36, 52 and 68): its blocks are skipped and a new record of
        // its kind takes the settings that still mean the same.
        if (size < WEB_HDRFTR_SIZE_OLD) return 3;
        // The old blocks must be read even though they are dropped, or the next record would start
        // among them. In this layout it is cell code 2, not 1, that has a block following.
        uint32_t flags = LoadU32(rec + 4);
        uint32_t contents = flags & 3;
        for (int i = 0; i < 4 && contents == 1 && !rc; i++)
            if (LoadU32(rec + 20 + 16 * i) == 2) FreeBlk(u, ReadTo(io, cs, &rc));
        if (!rc && contents == 2) FreeBlk(u, ReadTo(io, cs, &rc));
        if (rc) return rc;
        WEB_HDRFTR* h = nullptr;
        if ((rc = HdrFtr_New(&h, (flags & HDRFTR_FOOTER) != 0))) return rc;
        // Mask 0x1C is bits 2-4. The old contents code is not taken over, so the band stays empty
        // whatever it held.
        h->flags = (h->flags & ~0x1Cu) | (flags & 0x1C); // line and background
        h->edgeSpace = LoadI16(rec + 8);
        h->bandHeight = LoadI16(rec + 10);
        h->picture = LoadI16(rec + 12);
        h->background = LoadU32(rec + 16);
        *holder = h;
        return 0;
    }
    // A full record passes at each revision handled here. Revision 3006 may also have 364 bytes,
    // and later ones up to 5001 any shorter length; from 5002 on only 444 will do.
    if (size != WEB_HDRFTR_SIZE &&
        !(rev == 3006 ? size == WEB_HDRFTR_SIZE_3006 : rev <= 5001 && size < WEB_HDRFTR_SIZE))
        return 3;
    WEB_HDRFTR* h = AllocBlk<WEB_HDRFTR>(u, long(sizeof(WEB_HDRFTR)));
    if (!h) return Leave(u, kSrcNew);
    HdrFtr_Decode(rec, *h);
    h->util = u;
    // Contents code 3 counts as 0, as in Doc_NormHdrFtr, so no texts are expected for it. The
    // record goes to the holder next; after a later failure the caller finds the part read so far
    // there and has to free it.
    if ((h->flags & 3) == 3) h->flags &= ~3u;
    *holder = h;
    for (int i = 0; i < 4 && !rc; i++) {
        void* c = ReadTo(io, cs, &rc);
        // The decoder takes 28 bytes, so a shorter block ends the reading; the tail of a longer
        // one is ignored.
        if (!rc && Size(u, c) < long(WEB_HDRFTR_CELL_SIZE)) rc = 3;
        if (!rc) {
            WEB_HDRFTR_CELL* cell = AllocBlk<WEB_HDRFTR_CELL>(u, long(sizeof(WEB_HDRFTR_CELL)));
            if (cell) HdrFtr_DecodeCell(static_cast<const uint8_t*>(c), *cell);
            h->cells[i] = cell;
        }
        FreeBlk(u, c);
    }
    uint32_t contents = h->flags & 3;
    for (int i = 0; i < 4 && !rc && contents == 1; i++)
        if (h->cells[i] && (h->cells[i]->flags & 7) == HDRFTR_TEXT)
            h->cells[i]->text = static_cast<char*>(ReadTo(io, cs, &rc));
    if (!rc && contents == 2) h->html = static_cast<char*>(ReadTo(io, cs, &rc));
    return rc;
}

int HdrFtr_Copy(const WEB_HDRFTR* src, WEB_HDRFTR** holder) {
    MORVELL_UTIL* u = DocSet_Util();
    int rc = 0;
    WEB_HDRFTR* h = DocSet_CopyRecord(kSrcCopy, src, holder, HdrFtr_Detach, &rc);
    if (!h) return rc;
    const uint32_t contents = src->flags & 3;
    for (int i = 0; i < 4 && !Pending(u); i++) {
        const WEB_HDRFTR_CELL* c = src->cells[i];
        if (!c) continue;
        WEB_HDRFTR_CELL* d = static_cast<WEB_HDRFTR_CELL*>(DocSet_Dup(c));
        h->cells[i] = d;
        if (!d) break;
        // The duplicated cell still carries the source's text pointer. Clearing it first keeps a
        // cell whose text is not copied from sharing the source's block.
        d->text = nullptr;
        if (contents == 1 && (c->flags & 7) == HDRFTR_TEXT)
            d->text = static_cast<char*>(DocSet_Dup(c->text));
    }
    if (contents == 2) h->html = static_cast<char*>(DocSet_Dup(src->html));
    return Leave(u, kSrcCopy);
}
