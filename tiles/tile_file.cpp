// Tile lists in the project file: the section, questionnaire tiles, page
// graphics and skip records.
#include "tiles/tile_file.h"

#include "tiles/skip_check.h"
#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "tiles/tile_rcd_layouts.h"
#include "tiles/tile_clear.h"
#include "tiles/tile_err.h"
#include "tiles/tile_listops.h"
#include "tiles/txsty.h"
#include "tiles/textblock.h"

#include <cstddef>
#include <cstring>
#include <vector>
#include <type_traits>

namespace {

// Loads and saves a whole tile list as one section: a sized header, the blocks of each tile, the
// skip records and a closing checksum. Tile_ReadListBody and Tile_WriteList drive the work and
// pick the tile routine by list type. Each block read or written updates the same cs, so both
// directions must go through the blocks in one order, and older revisions are handled by reading
// and dropping blocks or by reshaping raw bytes before they are decoded. Routines return 0, 1 for
// a failure such as lack of memory or a refused argument, and 3 for bad data. What has been read
// before a failure stays attached to the list.
constexpr uint16_t kSrcReadList = 0x3A1B;
constexpr uint16_t kSrcReadListBody = 0x3D10;
constexpr uint16_t kSrcReadQst = 0x3B1F;
constexpr uint16_t kSrcReadPage = 0x3B25;
constexpr uint16_t kSrcSkipRead = 0xB42E;
constexpr uint16_t kSrcWriteList = 0x3A1A;
constexpr uint16_t kSrcWriteQst = 0x3B1E;
constexpr uint16_t kSrcWritePage = 0x3B24;
constexpr uint16_t kSrcSkipWrite = 0xB42F;
constexpr uint16_t kSrcNewAnchor = 0x3AB2;

constexpr int kBad = 3;

// A null block counts as 0 bytes, so the size checks below also cover a missing block.
int32_t SizeOf(const void* b) {
    return b ? TUtil()->ShoSize(b) : 0;
}

uint16_t U16At(const void* b, int off) {
    return pbase::LoadU16(static_cast<const uint8_t*>(b) + off);
}
int16_t I16At(const void* b, int off) {
    return pbase::LoadI16(static_cast<const uint8_t*>(b) + off);
}
uint32_t U32At(const void* b, int off) {
    return pbase::LoadU32(static_cast<const uint8_t*>(b) + off);
}
void PutU16(void* b, int off, uint16_t v) {
    pbase::StoreU16(static_cast<uint8_t*>(b) + off, v);
}

// Pending-update flags (bits 0-2 of the flag word) set to 4: the tile is laid
// out again.
template <class T> void Relayout(T& flags) {
    // The cast back to T lets one routine serve flag words of different widths. A value of 0x23
    // becomes 0x24: bits 0-2 are replaced and bit 5 is kept.
    flags = T((flags & ~T(7)) | T(4));
}

// An array of stored sub-records of width w decoded into in-memory records
// of type T; the raw block is freed. 3 when the block does not hold whole
// records or fewer than min of them.
template <class T>
int DecodeArray(void** raw, T** out, int w, int min, void (*dec)(const uint8_t*, T&)) {
    *out = nullptr;
    // The record count comes from the block's size, not from a stored count. With w 52, 104 bytes
    // give two records and 100 bytes give 3 (bad data). An empty block with min 0 is valid and
    // leaves *out null.
    int32_t size = SizeOf(*raw);
    int r = 0;
    if (size % w || size / w < min) r = kBad;
    int n = size / w;
    if (!r && n) {
        *out = TSho_Alloc<T>(int32_t(n * sizeof(T)));
        if (!*out) r = 1;
        for (int i = 0; !r && i < n; ++i)
            dec(static_cast<const uint8_t*>(*raw) + i * w, (*out)[i]);
    }
    *raw = TSho_Free(*raw);
    // The raw block is gone and the caller's pointer null on each path, so the caller can use the
    // same variable for its next read.
    return r;
}

// Writes an array of in-memory records (as many as the block holds) in their
// stored width.
template <class T>
int WriteArray(TILE_RCDIO* io, const T* arr, int w, void (*enc)(const T&, uint8_t*), uint32_t* cs) {
    // Counts by the in-memory size of T, which may differ from the stored width w. An empty array
    // is written as a null block, which DecodeArray reads back as no records.
    int n = arr ? SizeOf(arr) / int32_t(sizeof(T)) : 0;
    if (!n) return io->WriteBlock(nullptr, cs);
    auto* b = TSho_Alloc<uint8_t>(n * w);
    if (!b) return 1;
    for (int i = 0; i < n; ++i)
        enc(arr[i], b + i * w);
    int r = io->WriteBlock(b, cs);
    TSho_Free(b);
    return r;
}

// The next block, for a pointer field of a packed record (which takes no
// reference): the field gets the block, or null on a failure.
#define TFILE_READ_INTO(field)                                                                     \
    [&]() {                                                                                        \
        void* b_ = nullptr;                                                                        \
        int r_ = TFile_ReadBlock(io, &b_, cs);                                                     \
        (field) = static_cast<std::remove_reference_t<decltype(field)>>(b_);                       \
        return r_;                                                                                 \
    }()

// A block of 16-bit values must hold at least count of them.
bool HoldsI16(const void* b, int count) {
    // Five values need 10 bytes. A negative count passes this test, so callers check for that
    // themselves.
    return count <= 0 || SizeOf(b) >= int32_t(count) * 2;
}

// Only up to revision 3003 does 0 stand for an unset inset; in later files a stored 0 is kept as
// it is.
void FixInset(TILE_OUTLINE& o, int rev) {
    if (rev <= 3003 && o.inset == 0) o.inset = TILE_AUTO;
}

// The three box blocks of a box layout.
int ReadBoxBlocks(TILE_RCDIO* io, BOX_LAYOUT& b, uint32_t* cs) {
    // Stops at the first failure, so later fields keep the values they had before the call. The
    // order must match WriteBoxBlocks.
    int r = TFILE_READ_INTO(b.boxOrder);
    if (!r) r = TFILE_READ_INTO(b.boxBits1);
    if (!r) r = TFILE_READ_INTO(b.boxBits2);
    return r;
}
int WriteBoxBlocks(TILE_RCDIO* io, const BOX_LAYOUT& b, uint32_t* cs) {
    int r = io->WriteBlock(b.boxOrder, cs);
    if (!r) r = io->WriteBlock(b.boxBits1, cs);
    if (!r) r = io->WriteBlock(b.boxBits2, cs);
    return r;
}

// A tile's flag word in its stored form: the pending-update flags (bits
// 0-2) as a new tile has them, 4, which every reader sets whatever was
// stored; the narrow and low bits (5 and 6), and a page graphic's bit 7
// (height at most four hot-frame widths), clear: they follow the view's
// scale at the tile's last layout or zoom, the window's state that every
// layout sets again. So a tile saves the same bytes whatever view laid it
// out last and whatever was pending. The flag word is at 24 in a page
// graphic, at 40 in a question-like tile and at 4 in a report tile.
void StoreFlagsAsNew(uint8_t* rcd) {
    // Works on the stored bytes, where byte 0 is the kind and the flags concerned lie in the first
    // byte of the flag word.
    int kind = rcd[0];
    int at = kind == TILE_KIND_PAGE_GRAPHIC                                ? 24
             : kind >= TILE_KIND_GRID && kind <= TILE_KIND_QST_BOXES       ? 40
             : kind >= TILE_KIND_FIG_TEXT && kind <= TILE_KIND_RPT_GRAPHIC ? 4
                                                                           : -1;
    // Other kinds, such as 0, are left untouched.
    if (at < 0) return;
    // The masks are bits 5-7 for a page graphic and bits 5-6 otherwise. A flag byte of 0xFF is
    // stored as 0x1C in a page graphic and as 0x9C in the other kinds.
    unsigned view = kind == TILE_KIND_PAGE_GRAPHIC ? 0xE0u : 0x60u;
    rcd[at] = uint8_t((rcd[at] & ~(view | 7u)) | 4u);
}

// The stored bytes of a record of n bytes, in a fresh block; null when none
// can be had.
// A report tile's record also stores its run-time fields as a reader
// leaves them (the layout counts of its head, its parts' cache counts and its
// kind's count words: every layout sets them again), so a report saves the
// same bytes whether or not it was laid out since it was read.
uint8_t* StoredRcd(const void* rcd, size_t n) {
    auto* b = TSho_Alloc<uint8_t>(int32_t(n));
    if (!b) return nullptr;
    Tile_EncodeRcd(rcd, b, n);
    const int kind = b[0];
    if (kind >= TILE_KIND_FIG_TEXT && kind <= TILE_KIND_RPT_GRAPHIC) {
        // The vector gives zeroed memory aligned for native pointers. The size is rounded up to
        // whole units: with units of 16 bytes, a 100-byte record takes 7.
        std::vector<std::max_align_t> mem((Tile_RcdMemSize(kind) + sizeof(std::max_align_t) - 1) /
                                          sizeof(std::max_align_t));
        // The fresh encoding is decoded into a scratch record, cleared there and encoded again, so
        // the live record, which is const here, stays as it is. If the scratch copy can't be
        // decoded, the first encoding is kept.
        if (!mem.empty() && Tile_DecodeRcd(b, n, mem.data()) == 0) {
            Tile_ClearRcdPtrs(mem.data());
            Tile_EncodeRcd(mem.data(), b, n);
        }
    }
    // This must come last, since the second encoding writes over the whole of b.
    StoreFlagsAsNew(b);
    return b;
}

// Box layouts of revision 2909 and older lacked the three places (48-50).
// The checks both skip-record passes make first: the pending test, then a
// list, a checksum and a record file (0xD003, 0xD001, 0xD005).
bool SkipArgsOk(uint16_t src, const TILE_LIST* list, const TILE_RCDIO* io, const uint32_t* cs) {
    // An error already pending ends the call without a second report; otherwise just the first
    // missing argument is reported, in the order list, checksum, file.
    if (TErr_Enter(src)) return false;
    uint16_t err = !list ? 0xD003 : !cs ? 0xD001 : !io ? 0xD005 : 0;
    if (err) TErr_Report(src, err);
    return err == 0;
}

// The bytes added when an old layout is widened are zero, so the three places are given 0xFF here,
// after decoding, and bit 23 is cleared with them.
void OldBoxPlaces(BOX_LAYOUT& b) {
    b.naPlace = b.otherPlace = b.noAnsPlace = 0xFF;
    b.flags &= ~(1u << 23);
}

// The grid's further blocks, in file order.
int ReadGridBlocks(TILE_RCDIO* io, TILE_GRID* g, int rev, uint32_t* cs) {
    // A failed read skips the reads after it but leaves earlier blocks in g, where they stay with
    // the tile already placed in its slot.
    int r = TFILE_READ_INTO(g->rowList);
    if (!r) r = TFILE_READ_INTO(g->p96);
    if (!r) r = TFILE_READ_INTO(g->colList);
    if (!r) r = TFILE_READ_INTO(g->p108);
    // These sizes are checked before use because the level search below reads rowList[i] for each
    // i under rowCount. Negative counts need their own test, as HoldsI16 accepts them.
    if (!r && (!HoldsI16(g->rowList, g->rowCount) || !HoldsI16(g->colList, g->colCount) ||
               g->rowCount < 0 || g->colCount < 0))
        r = kBad;
    void* skip = nullptr;
    if (!r && rev <= 2916) {
        // Old files have one more block at this place. It is read and dropped to keep the file
        // position and the checksum right.
        r = TFile_ReadBlock(io, &skip, cs);
        skip = TSho_Free(skip);
    }
    // The trailing numbers are byte offsets in the stored record. File order differs from offset
    // order, so don't sort these four lines.
    if (!r) r = TFILE_READ_INTO(g->p136[3]); // 148
    if (!r) r = TFILE_READ_INTO(g->p188[0]); // 188
    if (!r) r = TFILE_READ_INTO(g->p136[4]); // 152
    if (!r) r = TFILE_READ_INTO(g->p188[1]); // 192
    if (!r && rev <= 2916) {
        // The numbering levels come from a row-level block: byte 2 + i for
        // row entry i, question rows (entries above 0) and heading rows.
        void* lv = nullptr;
        r = TFile_ReadBlock(io, &lv, cs);
        int32_t n = SizeOf(lv);
        for (int i = 0; !r && lv && i < g->rowCount; ++i) {
            // Bits 6-8 hold the level of question rows and bits 3-5 that of heading rows. For each
            // sort the first row with a level other than 0 decides, and the search ends once both
            // are found. With row entries -5 and 12 and level bytes 1 and 2, the heading level
            // becomes 1 and the question level 2, which adds 0x88 to the word.
            unsigned qLevel = (g->gridWord >> 6) & 7, hLevel = (g->gridWord >> 3) & 7;
            if (qLevel && hLevel) break;
            // The level block may be shorter than the row list; rows beyond its end then have no
            // say.
            if (2 + i >= n) break;
            unsigned v = static_cast<const uint8_t*>(lv)[2 + i] & 7u;
            int16_t e = g->rowList[i];
            if (e > 0 && !qLevel)
                g->gridWord = uint16_t((g->gridWord & ~(7u << 6)) | (v << 6));
            else if (e < 0 && !hLevel)
                g->gridWord = uint16_t((g->gridWord & ~(7u << 3)) | (v << 3));
        }
        TSho_Free(lv);
    }
    int cols = g->colCount;
    void* raw = nullptr;
    if (!r) r = TFile_ReadBlock(io, &raw, cs);
    if (!r) {
        // The arrays are decoded through a local pointer because a field of a packed record can't
        // be passed by reference.
        ANS_AREA* a = nullptr;
        r = DecodeArray(&raw, &a, ANS_AREA_SIZE, 0, Tile_DecodeAnsArea);
        g->colAnsAreas = a;
    }
    if (!r) r = TFile_ReadBlock(io, &raw, cs);
    if (!r) {
        QST_TAIL* a = nullptr;
        r = DecodeArray(&raw, &a, QST_TAIL_SIZE, 0, Tile_DecodeQstTail);
        g->colTails = a;
    }
    if (!r) r = TFile_ReadBlock(io, &raw, cs);
    if (!r && rev <= 2909 && raw) {
        // 48-byte records: widened to 52, records moved up from the last.
        int32_t n = SizeOf(raw) / 48;
        // Part of a record left over means bad data, and the growth and the moves below are then
        // skipped.
        if (SizeOf(raw) % 48) r = kBad;
        if (!r && !TFile_Grow(&raw, n * 52)) r = 1;
        auto* p = static_cast<uint8_t*>(raw);
        // Going from the last record down keeps each source intact until it has been moved;
        // memmove is needed because source and target overlap. With two records the block grows
        // from 96 to 104 bytes, record 1 moves from 48 to 52, and bytes 100-103 are zeroed.
        for (int c = n - 1; !r && c >= 1; --c) {
            std::memmove(p + 52 * c, p + 48 * c, 48);
            std::memset(p + 52 * c + 48, 0, 4);
        }
        // Record 0 is already in place, and its new bytes 48-51 still hold the start of the old
        // record 1. They can be cleared only after the loop has moved that record.
        if (!r && n) std::memset(p + 48, 0, 4);
    }
    if (!r) {
        BOX_LAYOUT* a = nullptr;
        r = DecodeArray(&raw, &a, BOX_LAYOUT_SIZE, 0, Tile_DecodeBoxLayout);
        g->colBoxes = a;
    }
    if (!r && rev <= 2909) {
        // The defaults go into the decoded records, since the widening above left the new bytes
        // zero.
        int n = SizeOf(g->colBoxes) / int32_t(sizeof(BOX_LAYOUT));
        for (int i = 0; i < n; ++i)
            OldBoxPlaces(g->colBoxes[i]);
    }
    // The real lengths of both arrays come from their blocks, because colCount is a stored number
    // that may claim more columns than were read.
    int nAns = SizeOf(g->colAnsAreas) / int32_t(sizeof(ANS_AREA));
    int nBox = SizeOf(g->colBoxes) / int32_t(sizeof(BOX_LAYOUT));
    // Each column needs an answer area, but a box layout is needed only where the area has bit 7.
    // Three box blocks follow for such a column and none for the others, so a wrong flag would
    // shift the reads after it.
    for (int c = 0; !r && c < cols; ++c) {
        if (c >= nAns) {
            r = kBad;
            break;
        }
        if (!(g->colAnsAreas[c].flags & 0x80)) continue;
        if (c >= nBox)
            r = kBad;
        else
            r = ReadBoxBlocks(io, g->colBoxes[c], cs);
    }
    if (!r) r = TFILE_READ_INTO(g->p188[4]); // 204
    if (!r) r = TFILE_READ_INTO(g->text228);
    return r;
}

// Puts the blocks out in the order ReadGridBlocks takes them for current revisions. The two blocks
// that the reader takes only up to revision 2916 are not written, so a change to one routine needs
// the same change in the other.
int WriteGridBlocks(TILE_RCDIO* io, const TILE_GRID* g, uint32_t* cs) {
    int r = io->WriteBlock(g->rowList, cs);
    if (!r) r = io->WriteBlock(g->p96, cs);
    if (!r) r = io->WriteBlock(g->colList, cs);
    if (!r) r = io->WriteBlock(g->p108, cs);
    if (!r) r = io->WriteBlock(g->p136[3], cs);
    if (!r) r = io->WriteBlock(g->p188[0], cs);
    if (!r) r = io->WriteBlock(g->p136[4], cs);
    if (!r) r = io->WriteBlock(g->p188[1], cs);
    if (!r) r = WriteArray(io, g->colAnsAreas, ANS_AREA_SIZE, Tile_EncodeAnsArea, cs);
    if (!r) r = WriteArray(io, g->colTails, QST_TAIL_SIZE, Tile_EncodeQstTail, cs);
    if (!r) r = WriteArray(io, g->colBoxes, BOX_LAYOUT_SIZE, Tile_EncodeBoxLayout, cs);
    int nAns = SizeOf(g->colAnsAreas) / int32_t(sizeof(ANS_AREA));
    int nBox = SizeOf(g->colBoxes) / int32_t(sizeof(BOX_LAYOUT));
    // The reader takes the box blocks of every column whose area has bit 7.
    for (int c = 0; !r && c < g->colCount; ++c) {
        // Both arrays must cover each column here, including columns whose bit 7 is clear.
        if (c >= nAns || c >= nBox) {
            r = kBad;
            break;
        }
        if (g->colAnsAreas[c].flags & 0x80) r = WriteBoxBlocks(io, g->colBoxes[c], cs);
    }
    if (!r) r = io->WriteBlock(g->p188[4], cs);
    if (!r) r = io->WriteBlock(g->text228, cs);
    return r;
}

// Grid size and row indents checked on reading.
void FixGridValues(void* raw, int32_t oldSize, int rev) {
    // raw has already been grown to 356 bytes, so offsets up to 355 can be read. oldSize is the
    // size before that and tells whether the value at 348 came from the file. A stored 0 becomes
    // TILE_AUTO in revision 2916 but stays 0 in 2917.
    int16_t v = I16At(raw, 348);
    if (oldSize < 352 || v > 200 || (rev <= 2916 && v < 1 && v != TILE_AUTO))
        PutU16(raw, 348, uint16_t(TILE_AUTO));
    // The two values go together: one that fails the test resets both. Before revision 2916 a
    // value other than TILE_AUTO is not accepted, in 2916 a negative one is not, and above 1440
    // none is.
    for (int off : {352, 354}) {
        int16_t x = I16At(raw, off);
        if (x != TILE_AUTO && (rev < 2916 || (rev == 2916 && x < 0) || x > 1440)) {
            PutU16(raw, 352, uint16_t(TILE_AUTO));
            PutU16(raw, 354, uint16_t(TILE_AUTO));
        }
    }
    if (rev <= 2916) PutU16(raw, 84, uint16_t(U16At(raw, 84) & ~0x1F8u));
}

// Kind 2-5 outline fixes of older revisions and the drawing choice default.
void FixQstLike(TILE_QHEAD& h, int rev) {
    // Up to revision 3001, bit 15 of the outline flags is worked out from the background colour:
    // set for a colour other than 0xFFFFFF, clear for that one. Later files keep the bit they
    // stored.
    if (rev <= 3001) {
        if (h.outline.bgColour != 0xFFFFFF)
            h.outline.flags |= 0x8000;
        else
            h.outline.flags &= 0x7FFF;
    }
    FixInset(h.outline, rev);
}

} // namespace

// The list's header, one description for the reader, the writer and the
// layout listing; the blocks come back null.
// The selection (its count, page and block) and the flag bits of the
// window's state are run-time: stored as a list without a selection has
// them, so that a list saves as the bytes it was read from.
template <class IO> void Fields(IO& io, TILE_LIST& l) {
    ZQ_PTR(io, "util", l.util);
    io.I16("count", l.count);
    // The unused words are listed too, so that the fields after them keep their places in the
    // stored header.
    io.U16("unused6", l.unused6);
    ZQ_PTR(io, "tiles", l.tiles);
    io.I16("owner", l.owner);
    io.RunTime("selCount", l.selCount);
    ZQ_PTR(io, "sel", l.sel);
    io.RunTimeBits("flags", l.flags, uint16_t(0xE030));
    io.I16("skipSlots", l.skipSlots);
    ZQ_PTR(io, "skips", l.skips);
    io.RunTime("blockLeader", l.blockLeader);
    io.U16("unused30", l.unused30);
    io.RunTime("blockPos.page", l.blockPos.page);
    io.RunTime("blockPos.left", l.blockPos.left);
    io.RunTime("blockPos.top", l.blockPos.top);
    io.RunTime("blockPos.right", l.blockPos.right);
    io.RunTime("blockPos.bottom", l.blockPos.bottom);
    io.RunTime("selPage", l.selPage);
    io.U16("unused54", l.unused54);
}

void Tile_EncodeListHdr(const TILE_LIST& l, uint8_t out[TILE_LIST_HDR_SIZE]) {
    pbase::WriteFields(out, TILE_LIST_HDR_SIZE, l);
}

// Fills the header fields only. The caller still has to set the utility pointer and the owner, as
// Tile_ReadListBody does right after this call.
void Tile_DecodeListHdr(const uint8_t in[TILE_LIST_HDR_SIZE], TILE_LIST& l) {
    pbase::ReadFields(in, TILE_LIST_HDR_SIZE, l);
}

std::string Tile_FileLayouts() {
    return pbase::LayoutText<TILE_LIST>("TILE_LIST (header)", TILE_LIST_HDR_SIZE);
}

// The common entry test of the tile readers and writers. On false the caller returns 1 at once,
// before it has touched the file or its checksum; have stands for the caller's own test of its
// other arguments.
bool TFile_Begin(uint16_t src, bool have, TILE_RCDIO* io) {
    if (TErr_Enter(src)) return false;
    if (!have) {
        TErr_Report(src, 0xD003);
        return false;
    }
    if (!io) {
        TErr_Report(src, 0xD005);
        return false;
    }
    return true;
}

int TFile_ReadBlock(TILE_RCDIO* io, void** out, uint32_t* cs) {
    *out = nullptr;
    int r = io->ReadBlock(out, cs);
    // The read can report 0 while an error is pending; that counts as a failure too.
    if (TErr_Pending() && !r) r = 1;
    // After a failure *out is null, so callers can store the result in a record field without
    // testing r first.
    if (r) *out = TSho_Free(*out);
    return r;
}

int TFile_WriteRcd(TILE_RCDIO* io, const void* rcd, uint32_t* cs) {
    size_t n = Tile_RcdSize(Tile_RcdKind(rcd));
    // A kind without a stored size still gives an empty block. The tile writers that call this
    // test the kind after it and report the error.
    if (!n) return io->WriteBlock(nullptr, cs);
    uint8_t* b = StoredRcd(rcd, n);
    if (!b) return 1;
    int r = io->WriteBlock(b, cs);
    TSho_Free(b);
    return r;
}

// Never shrinks a block. Bytes added are zero: growing 200 to 204 clears 200-203. A null *block
// counts as size 0, and Skip_ReadAll uses that to make a new block. The block may move, so
// pointers into it must be fetched again.
bool TFile_Grow(void** block, int32_t size) {
    int32_t old = SizeOf(*block);
    if (old >= size) return true;
    void* p = TUtil()->ShoReSize(block, size);
    if (!p || SizeOf(p) < size) return false;
    std::memset(static_cast<uint8_t*>(p) + old, 0, size_t(size - old));
    return true;
}

int TFile_DecodeRaw(void** raw, void** rcd, uint32_t* marks) {
    *rcd = nullptr;
    if (marks) *marks = 0;
    int kind = Tile_RcdKind(*raw);
    int32_t size = SizeOf(*raw);
    int r = 0;
    // The size must match exactly, so shorter records of older revisions have to be grown before
    // this call. A block that is too long is refused as well.
    if (!kind || size != int32_t(Tile_RcdSize(kind))) r = kBad;
    if (!r) {
        *rcd = TSho_Alloc(int32_t(Tile_RcdMemSize(kind)));
        // marks receives what the decoder notes about the stored record; Tile_ReadPageGraphic
        // tests bit 0 to learn whether an anchor block follows. Callers without interest leave it
        // null.
        if (!*rcd || Tile_DecodeRcd(static_cast<const uint8_t*>(*raw), size_t(size), *rcd, marks))
            r = 1;
    }
    *raw = TSho_Free(*raw);
    return r;
}

void Tile_NewAnchor(TILE_ANCHOR** var) {
    if (TErr_Enter(kSrcNewAnchor)) return;
    if (!var) {
        TErr_Report(kSrcNewAnchor, 0xD002);
        return;
    }
    auto* a = TSho_Alloc<TILE_ANCHOR>(int32_t(sizeof(TILE_ANCHOR)));
    // *var is written only at the end, so it keeps its old value when the allocation fails. An
    // anchor it already points to is not freed here.
    if (TErr_Exit(kSrcNewAnchor) || !a) return;
    a->util.m_pUtil = TUtil();
    a->lineWeight = 20;
    a->flags |= 1u << 9;
    *var = a;
}

void Tile_FreeAnchor(TILE_ANCHOR** var) {
    // The caller's pointer is nulled, so a second call does nothing.
    if (var && *var) *var = TSho_Free(*var);
}

int Tile_ReadList(TILE_RCDIO* io, TILE_LIST** var, int type, int doc, QST_STORE* store) {
    const uint16_t src = kSrcReadList;
    if (TErr_Enter(src)) return 1;
    if (!var) {
        TErr_Report(src, 0xD002);
        return 1;
    }
    if (!io) {
        TErr_Report(src, 0xD005);
        return 1;
    }
    auto* l = TSho_Alloc<TILE_LIST>(int32_t(sizeof(TILE_LIST)));
    if (TErr_Exit(src) || !l) return 1;
    l->util.m_pUtil = TUtil();
    *var = l;
    // The list is handed to the caller before its body is read. On a result other than 0, *var may
    // therefore hold a partly read list that the caller still has to free.
    int r = Tile_ReadListBody(l, io, type, doc, store);
    TErr_Exit(src);
    return r;
}

int Tile_ReadListBody(TILE_LIST* list, TILE_RCDIO* io, int type, int doc, QST_STORE* store) {
    const uint16_t src = kSrcReadListBody;
    if (TErr_Enter(src)) return 1;
    if (!list) {
        TErr_Report(src, 0xD003);
        return 1;
    }
    if (!io || doc < 1) {
        TErr_Report(src, 0xD005);
        return 1;
    }
    int rev = io->Revision();
    uint32_t cs = 0;
    uint8_t hdr[TILE_LIST_HDR_SIZE] = {};
    int len = 0;
    // hdr starts zeroed, so a header shorter than the full size decodes with zeros in the fields
    // it lacks.
    int r = io->ReadSized(hdr, &len, TILE_LIST_HDR_SIZE, &cs);
    if (r) return TErr_Exit(src), r;
    Tile_DecodeListHdr(hdr, *list);
    list->util.m_pUtil = TUtil();
    Tile_ClearListPtrs(list);
    // The owner is the document being loaded, not the number stored in the header.
    list->owner = int16_t(doc);
    // A 44-byte header is accepted only up to revision 2912 and has no skip records. Otherwise 56
    // bytes are accepted in each revision, and 52 up to revision 3005.
    if (len == 44 && rev <= 2912) {
        list->skipSlots = 0;
        list->flags &= uint16_t(~0x80u);
    } else if (!(len == 56 || (len == 52 && rev <= 3005))) {
        list->count = 0;
        list->skipSlots = 0;
        return kBad;
    }
    // Until read, the tiles and skips are not the list's.
    int count = list->count, skips = list->skipSlots;
    list->count = 0;
    list->skipSlots = 0;
    // Negative counts are refused before they reach the size of an allocation.
    if (Tile_ListType(list) != type || count < 0 || skips < 0) return kBad;
    if (count) {
        list->tiles = TSho_Alloc<TILE_SLOT>(int32_t(count * sizeof(TILE_SLOT)));
        if (TErr_Exit(src) || !list->tiles) return 1;
    }
    // If tile 3 of 5 fails after its record was placed in the slot, count ends at 3; if it fails
    // before that, count stays at 2.
    for (int i = 0; !r && i < count; ++i) {
        TILE_SLOT* slot = &list->tiles[i];
        if (type == TILE_LIST_QST)
            r = Tile_ReadQstTile(list, io, slot, store, &cs);
        else if (type == TILE_LIST_RPT)
            r = Tile_ReadFigTile(list, io, slot, &cs);
        else
            r = Tile_ReadPageGraphic(list, io, slot, &cs);
        // A tile read even in part is the list's, so that freeing the list
        // frees it.
        if (slot->rcd) list->count = int16_t(i + 1);
    }
    if (!r && skips > 0) {
        // Skip_ReadAll takes the number of records from this field, so it has to be put back
        // first. With no skips no block is read, just as Skip_WriteAll writes none.
        list->skipSlots = int16_t(skips);
        r = Skip_ReadAll(list, io, &cs);
    }
    // The stored checksum comes last, after each block above has been added to cs.
    if (!r) r = io->ReadCS(cs);
    TErr_Exit(src);
    return r;
}

int Tile_ReadQstTile(TILE_LIST* list, TILE_RCDIO* io, TILE_SLOT* slot, QST_STORE* store,
                     uint32_t* cs) {
    (void)store;
    const uint16_t src = kSrcReadQst;
    if (!TFile_Begin(src, (list && slot), io)) return 1;
    int rev = io->Revision();
    void* raw = nullptr;
    int r = TFile_ReadBlock(io, &raw, cs);
    if (r) return TErr_Exit(src), r;
    int kind = Tile_RcdKind(raw);
    if (kind < 2 || kind > 5) {
        TSho_Free(raw);
        TErr_Report(src, 0xD011);
        return kBad;
    }
    int32_t size = SizeOf(raw);
    if (kind == TILE_KIND_GRID) {
        // From revision 2917 a grid record must have its full 356 bytes. Older ones need at least
        // 84 and are filled up with zeros, and FixGridValues then gets the old size to tell stored
        // values from added ones.
        if (size < 356 && rev >= 2917) r = kBad;
        if (!r && size < 84) r = kBad;
        if (!r && !TFile_Grow(&raw, 356)) r = 1;
        if (!r) FixGridValues(raw, size, rev);
    } else if (kind == TILE_KIND_QST_BOXES && rev <= 2909 && size == 200) {
        // Old box tiles end 4 bytes short. The added bytes belong to the places that OldBoxPlaces
        // sets once the record is decoded.
        if (!TFile_Grow(&raw, 204)) r = 1;
    }
    void* rcd = nullptr;
    if (!r) r = TFile_DecodeRaw(&raw, &rcd);
    TSho_Free(raw);
    if (r) return TErr_Exit(src), r;
    // From here on the record belongs to the slot, so the failures below return without freeing
    // it.
    slot->rcd = rcd;
    auto* h = static_cast<TILE_QHEAD*>(rcd);
    Relayout(h->flags);
    if (kind == TILE_KIND_QST_BOXES && rev <= 2909)
        OldBoxPlaces(static_cast<TILE_QST_BOXES*>(rcd)->box);
    // The clearing comes before the block reads, since these fill the record's pointer fields one
    // by one.
    Tile_ClearRcdPtrs(rcd);
    FixQstLike(*h, rev);
    if (rev <= 2912) {
        void* skip = nullptr;
        // Files up to revision 2912 have an extra block here. It is dropped, but it must be read
        // to reach the next one.
        r = TFile_ReadBlock(io, &skip, cs);
        TSho_Free(skip);
    }
    if (!r) {
        switch (kind) {
        case TILE_KIND_GRID:
            r = ReadGridBlocks(io, static_cast<TILE_GRID*>(rcd), rev, cs);
            break;
        case TILE_KIND_INLINE: {
            auto* t = static_cast<TILE_INLINE*>(rcd);
            r = TFILE_READ_INTO(t->graphic.text);
            if (!r && rev <= 3001) t->graphic.flags &= uint16_t(~0x80u);
            break;
        }
        case TILE_KIND_QST_BOXES:
            r = ReadBoxBlocks(io, static_cast<TILE_QST_BOXES*>(rcd)->box, cs);
            break;
        default:
            break;
        }
    }
    // Bits 5-6 at 0 mean that no choice was stored. A grid with a box style in its low four bits
    // gets 3 and the other tiles 1, so a flags2 of 0 becomes 0x60 or 0x20.
    if (!r && ((h->flags2 >> 5) & 3) == 0) {
        bool boxed = kind == TILE_KIND_GRID && (static_cast<TILE_GRID*>(rcd)->boxStyle & 0xF) != 0;
        h->flags2 = uint16_t((h->flags2 & ~0x60u) | ((boxed ? 3u : 1u) << 5));
    }
    TErr_Exit(src);
    return r;
}

int Tile_ReadPageGraphic(TILE_LIST* list, TILE_RCDIO* io, TILE_SLOT* slot, uint32_t* cs) {
    const uint16_t src = kSrcReadPage;
    if (!TFile_Begin(src, (list && slot), io)) return 1;
    int rev = io->Revision();
    void* raw = nullptr;
    int r = TFile_ReadBlock(io, &raw, cs);
    if (r) return TErr_Exit(src), r;
    if (Tile_RcdKind(raw) != TILE_KIND_PAGE_GRAPHIC) {
        TSho_Free(raw);
        TErr_Report(src, 0xD011);
        return kBad;
    }
    void* rcd = nullptr;
    uint32_t marks = 0;
    r = TFile_DecodeRaw(&raw, &rcd, &marks);
    // Bit 0 of marks is the only sign that an anchor block follows, since the pointer field itself
    // is cleared below.
    const bool hadAnchor = marks & 1;
    if (r) return TErr_Exit(src), r;
    slot->rcd = rcd;
    auto* t = static_cast<TILE_PAGE_GRAPHIC*>(rcd);
    Relayout(t->flags);
    Tile_ClearPageGraphicPtrs(t);
    // The result is tested only further down, so the flag and inset fixes are made even when the
    // text could not be read.
    r = TFILE_READ_INTO(t->graphic.text);
    t->graphic.flags &= uint16_t(~0x80u);
    FixInset(t->outline, rev);
    if (!r && rev >= 3001 && hadAnchor) {
        void* a = nullptr;
        r = TFile_ReadBlock(io, &a, cs);
        if (!r && a) {
            // The stored anchor and the in-memory one may differ in size, so the block is checked
            // against the stored size and decoded into a new record. The stored block is freed in
            // each case.
            if (SizeOf(a) != int32_t(TILE_ANCHOR_SIZE)) {
                r = kBad;
            } else {
                t->anchor = TSho_Alloc<TILE_ANCHOR>(int32_t(sizeof(TILE_ANCHOR)));
                if (!t->anchor)
                    r = 1;
                else {
                    Tile_DecodeAnchor(static_cast<const uint8_t*>(a), *t->anchor);
                    t->anchor->util.m_pUtil = TUtil();
                }
            }
        }
        TSho_Free(a);
    }
    TErr_Exit(src);
    return r;
}

int Skip_ReadAll(TILE_LIST* list, TILE_RCDIO* io, uint32_t* cs) {
    const uint16_t src = kSrcSkipRead;
    if (!SkipArgsOk(src, list, io, cs)) return 1;
    int rev = io->Revision();
    int n = list->skipSlots;
    // Until read, the list holds no records.
    list->skipSlots = 0;
    void* first = nullptr;
    int r = TFile_ReadBlock(io, &first, cs);
    if (r) return TErr_Exit(src), r;
    // The first block is read before this test, so a call without records still takes one block
    // from the file.
    if (n <= 0) {
        TSho_Free(first);
        return 0;
    }
    auto* arr = TSho_Alloc<SKIP_RCD>(int32_t(n * sizeof(SKIP_RCD)));
    if (!arr) {
        TSho_Free(first);
        TErr_Exit(src);
        return 1;
    }
    list->skips = arr;
    // The count is set as soon as the array exists, so that the records filled before a failure
    // count as the list's.
    list->skipSlots = int16_t(n);
    // The form is told by content, not by revision: the current one has a value other than 0 in
    // bits 3-5 of its first word. There one block holds all the records, while the older forms
    // have a block for each.
    bool current = first && SizeOf(first) >= 4 && (U32At(first, 0) & 0x38u);
    if (current) {
        if (SizeOf(first) < int32_t(n * SKIP_RCD_SIZE)) r = kBad;
        for (int i = 0; !r && i < n; ++i)
            Skip_RcdDecode(static_cast<const uint8_t*>(first) + i * SKIP_RCD_SIZE, &arr[i]);
        TSho_Free(first);
        for (int i = 0; !r && i < n; ++i) {
            SKIP_RCD& s = arr[i];
            // The pointers are cleared before the test for use, so a slot that isn't in use, which
            // has no blocks in the file, keeps none from the decoded bytes.
            Skip_ClearPtrs(&s);
            if (!(s.flags & SKIP_IN_USE)) continue;
            r = TFILE_READ_INTO(s.text);
            if (!r) r = TFILE_READ_INTO(s.entries);
            // An entry is two 16-bit values for a plain skip and three for the other types. A
            // count of 4 thus needs 16 or 24 bytes.
            int w = Skip_Type(&s) == SKIP_TYPE_SKIP ? 2 : 3;
            if (!r && (s.count < 0 || !HoldsI16(s.entries, s.count * w))) r = kBad;
        }
    } else {
        // Older forms, one block per record.
        void* old = first;
        for (int i = 0; !r && i < n; ++i) {
            // Record 0 is the block already read to tell the form.
            if (i > 0) r = TFile_ReadBlock(io, &old, cs);
            if (r) break;
            SKIP_RCD& s = arr[i];
            s.flags = SKIP_FROM_TILE << 3;
            // A null block is an empty slot; it keeps its place in the array with just the flags
            // set above.
            if (!old) continue;
            int32_t size = SizeOf(old);
            int type = size >= 2 ? (U16At(old, 0) & 7) : 0;
            void* text = nullptr;
            if (size < 10) r = kBad;
            // This is the intermediate form: an 18-byte head with the entries behind it, followed
            // by a separate text block. Before revision 2914 only types 1 and 3 have it.
            if (!r && (rev >= 2914 || type == 1 || type == 3)) {
                if (size < 18) r = kBad;
                if (!r) r = TFile_ReadBlock(io, &text, cs);
            } else if (!r) {
                // Oldest form: rewritten to the intermediate layout.
                int cnt = I16At(old, 8);
                // The oldest form has its count at 8 and 4-byte entries from 10. With 3 entries
                // the block needs 22 bytes, and the rewritten one takes 30.
                if (cnt < 0 || size < 10 + cnt * 4) r = kBad;
                void* mid = nullptr;
                if (!r && !TFile_Grow(&mid, 18 + cnt * 4)) r = 1;
                if (!r) {
                    auto* m = static_cast<uint8_t*>(mid);
                    PutU16(m, 0, 1);
                    // Bytes 2-7 have the same place in both layouts. Bytes 8-15 stay zero from the
                    // growth, so the target read below is 0.
                    std::memcpy(m + 2, static_cast<uint8_t*>(old) + 2, 6);
                    PutU16(m, 16, uint16_t(cnt));
                    std::memcpy(m + 18, static_cast<uint8_t*>(old) + 10, size_t(cnt) * 4);
                    TSho_Free(old);
                    // From here the rewritten block stands in for the old one, and type and size
                    // must follow it, since the shared code below reads both.
                    old = mid;
                    size = SizeOf(old);
                    type = 1;
                } else {
                    TSho_Free(mid);
                }
            }
            if (!r) {
                int cnt = I16At(old, 16);
                // Entry width in bytes: 4 for type 1 and 6 for the rest, the same two or three
                // 16-bit values as in the current form.
                int w = type == 1 ? 4 : 6;
                if (cnt < 0 || size < 18 + cnt * w) r = kBad;
                s.flags = uint32_t(type) | 0x48u;
                s.question = I16At(old, 4);
                s.rescale = I16At(old, 6);
                s.text = static_cast<char*>(text);
                // The record owns the text now. Nulling the local pointer keeps the free below
                // from releasing it; that call is for a text that was never handed over.
                text = nullptr;
                s.source = I16At(old, 2);
                s.target = I16At(old, 8);
                // On bad data the count becomes 0, so the record does not claim entries it never
                // received.
                s.count = int16_t(r ? 0 : cnt);
                if (!r && cnt) {
                    s.entries = TSho_Alloc<int16_t>(cnt * w);
                    if (!s.entries)
                        r = 1;
                    else
                        std::memcpy(s.entries, static_cast<uint8_t*>(old) + 18, size_t(cnt * w));
                }
            }
            TSho_Free(text);
            // old must be null again before the next round, or the free after the loop could
            // release the same block twice.
            old = TSho_Free(old);
        }
        TSho_Free(old);
    }
    TErr_Exit(src);
    return r;
}

int Tile_WriteList(TILE_LIST* list, TILE_RCDIO* io, int doc) {
    const uint16_t src = kSrcWriteList;
    if (!TFile_Begin(src, list, io)) return 1;
    int type = Tile_ListType(list);
    uint32_t cs = 0;
    bool known = type >= TILE_LIST_QST && type <= TILE_LIST_PAGE_GRAPHICS;
    int count = list->count > 0 ? list->count : 0;
    // Tiles of another list type have no entry form: none is written, and
    // the failure is reported once the section is whole.
    bool dropped = !known && count;
    // A shallow copy: the header can be stored with a count of 0 while the caller's list keeps its
    // own count.
    TILE_LIST stored = *list;
    if (!known) {
        stored.count = 0;
        count = 0;
    }
    uint8_t hdr[TILE_LIST_HDR_SIZE];
    Tile_EncodeListHdr(stored, hdr);
    // The slot array must really hold count entries, as the loop below reads each of them. This is
    // tested before the first byte is written.
    if (count && SizeOf(list->tiles) < int32_t(count * sizeof(TILE_SLOT))) {
        TErr_Report(src, 0xD011);
        return 1;
    }
    int r = io->WriteSized(hdr, TILE_LIST_HDR_SIZE, &cs);
    for (int i = 0; !r && i < count; ++i) {
        const void* rcd = list->tiles[i].rcd;
        if (type == TILE_LIST_QST)
            r = Tile_WriteQstTile(list, io, rcd, &cs);
        else if (type == TILE_LIST_RPT)
            r = Tile_WriteFigTile(list, io, rcd, &cs);
        else
            r = Tile_WritePageGraphic(list, io, rcd, &cs);
        // A tile writer may return 0 and leave an error pending; that stops the section too.
        if (!r && TErr_Pending()) r = 1;
    }
    if (!r) r = Skip_WriteAll(list, io, doc, &cs);
    if (!r) r = io->WriteCS(cs);
    // The dropped tiles are reported only if nothing else went wrong. The result stays 0 in that
    // case, so a caller learns of them from the error report and not from r.
    if (!TErr_Exit(src) && !r && dropped) TErr_Report(src, 0xD011);
    return r;
}

int Tile_WriteQstTile(TILE_LIST* list, TILE_RCDIO* io, const void* rcd, uint32_t* cs) {
    const uint16_t src = kSrcWriteQst;
    if (!TFile_Begin(src, (list && rcd), io)) return 1;
    // The record block goes first because the reader takes the kind from it and so knows which
    // blocks follow.
    int r = TFile_WriteRcd(io, rcd, cs);
    int kind = Tile_RcdKind(rcd);
    if (!r && (kind < 2 || kind > 5)) {
        TErr_Report(src, 0xD011);
        return 1;
    }
    if (!r) {
        switch (kind) {
        case TILE_KIND_GRID:
            r = WriteGridBlocks(io, static_cast<const TILE_GRID*>(rcd), cs);
            break;
        case TILE_KIND_INLINE:
            r = TextBlock_Write(*io, static_cast<const TILE_INLINE*>(rcd)->graphic.text, cs);
            break;
        case TILE_KIND_QST_BOXES:
            r = WriteBoxBlocks(io, static_cast<const TILE_QST_BOXES*>(rcd)->box, cs);
            break;
        default:
            break;
        }
    }
    TErr_Exit(src);
    return r;
}

int Tile_WritePageGraphic(TILE_LIST* list, TILE_RCDIO* io, const void* rcd, uint32_t* cs) {
    const uint16_t src = kSrcWritePage;
    if (!TFile_Begin(src, (list && rcd), io)) return 1;
    // Here the kind is tested before anything is written.
    if (Tile_RcdKind(rcd) != TILE_KIND_PAGE_GRAPHIC) {
        TErr_Report(src, 0xD011);
        return 1;
    }
    auto* t = static_cast<const TILE_PAGE_GRAPHIC*>(rcd);
    uint8_t* b = StoredRcd(rcd, Tile_RcdSize(TILE_KIND_PAGE_GRAPHIC));
    if (!b) return TErr_Exit(src), 1;
    int r = io->WriteBlock(b, cs);
    TSho_Free(b);
    if (!r) r = TextBlock_Write(*io, t->graphic.text, cs);
    // A tile without an anchor writes no block at all, not a null one, to match the reader, which
    // looks for the block only when the record was marked.
    if (!r && t->anchor) {
        uint8_t a[TILE_ANCHOR_SIZE];
        Tile_EncodeAnchor(*t->anchor, a);
        // WriteBlock is given no length, so the bytes have to be in a heap block that knows its
        // own size, not in the local array.
        auto* ab = TSho_Alloc<uint8_t>(int32_t(TILE_ANCHOR_SIZE));
        if (!ab)
            r = 1;
        else {
            std::memcpy(ab, a, TILE_ANCHOR_SIZE);
            r = io->WriteBlock(ab, cs);
            TSho_Free(ab);
        }
    }
    TErr_Exit(src);
    return r;
}

int Skip_WriteAll(TILE_LIST* list, TILE_RCDIO* io, int doc, uint32_t* cs) {
    (void)doc;
    const uint16_t src = kSrcSkipWrite;
    if (!SkipArgsOk(src, list, io, cs)) return 1;
    int n = list->skipSlots;
    // Without records not even an empty block is written, which matches the test in
    // Tile_ReadListBody.
    if (n <= 0) return 0;
    if (SizeOf(list->skips) < int32_t(n * sizeof(SKIP_RCD))) {
        TErr_Report(src, 0xD011);
        return 1;
    }
    auto* arr = static_cast<const SKIP_RCD*>(list->skips);
    auto* b = TSho_Alloc<uint8_t>(int32_t(n * SKIP_RCD_SIZE));
    if (!b) return TErr_Exit(src), 1;
    // Each slot is encoded, in use or not, so that record i keeps its position when it is read
    // back.
    for (int i = 0; i < n; ++i)
        Skip_RcdEncode(&arr[i], b + i * SKIP_RCD_SIZE);
    int r = io->WriteBlock(b, cs);
    TSho_Free(b);
    for (int i = 0; !r && i < n; ++i) {
        // Slots not in use have no text or entries blocks; the reader applies the same test and
        // would lose its place otherwise.
        if (!Skip_InUse(&arr[i])) continue;
        r = TextBlock_Write(*io, arr[i].text, cs);
        // With a count of 0 or less a null block is written, even if the record still holds an
        // entries array.
        if (!r) r = io->WriteBlock(arr[i].count > 0 ? arr[i].entries : nullptr, cs);
    }
    TErr_Exit(src);
    return r;
}
