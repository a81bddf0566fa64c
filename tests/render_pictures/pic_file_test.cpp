// The picture section against its documented bytes, relative names, free
// slots, linked files that vanished or do not decode, the older 48-byte
// entries, damaged sections, the 2.0 graphics section, and a project saved
// and opened again.
#include <cstring>

#include "pic_fixture.h"
#include "platform/base/codec.h"
#include "project/doc.h"
#include "project/pic_file.h"
#include "project/projfile.h"
#include "tests/tiles/txsty_fixture.h"
#include "tiles/tile_graphic.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"

using namespace picture_files;

namespace {

// The bytes of a section as the record file writes them.
struct SectionBytes {
    // Grows in the order of the calls, so the helpers must be called in the order of the file,
    // with Checksum last because it adds up what is there so far.
    Bytes b;
    // A 16-bit length goes before the record, so a reader can tell the record's size before it
    // looks inside; the damage tests use this to write records of a wrong size.
    void Sized(const Bytes& rec) {
        pbase::ByteWriter(b).U16(uint16_t(rec.size()));
        b.insert(b.end(), rec.begin(), rec.end());
    }
    void I32(int32_t v) { pbase::ByteWriter(b).I32(v); }
    void Raw(const Bytes& r) { b.insert(b.end(), r.begin(), r.end()); }
    // A name in its heap block: the string, its zero and the block's
    // padding to 4 bytes.
    void Name(const char* name) {
        // Rounds up to a multiple of 4 with the zero counted: "img/a.gif" has 9 characters, 10
        // with its zero, and takes 12 bytes. The length written before it is the padded 12.
        const size_t n = (std::strlen(name) + 1 + 3) & ~size_t(3);
        I32(int32_t(n));
        Bytes t(n, 0);
        std::memcpy(t.data(), name, std::strlen(name));
        Raw(t);
    }
    void Checksum() {
        // The sum runs over the bytes already written, lengths included, and wraps at 32 bits. It
        // is finished before it is appended, so it does not count itself.
        uint32_t s = 0;
        for (uint8_t c : b)
            s += c;
        pbase::ByteWriter(b).U32(s);
    }
};

Bytes Count(int n) {
    Bytes r(2);
    // The count is signed, so -1 can be written for the damage test.
    pbase::StoreI16(r.data(), int16_t(n));
    return r;
}

// Height comes before width in both pairs, twips first and pixels after. A 2 x 2 image has 30
// twips and 2 pixels each way. Bytes not set here stay 0, which the comparison of whole sections
// relies on.
Bytes Record(uint32_t flags, int hTw, int wTw, int hPx, int wPx) {
    Bytes r(kPicRcdSize, 0);
    pbase::StoreU32(&r[4], flags);
    pbase::StoreI32(&r[20], hTw);
    pbase::StoreI32(&r[24], wTw);
    pbase::StoreI32(&r[28], hPx);
    pbase::StoreI32(&r[32], wPx);
    return r;
}

class PicFileTest : public PicTest {
protected:
    // The list is handed to the caller even when the result is 3, so each caller frees it after a
    // failure as well.
    int Read(const Bytes& b, PIC_LIST** out, int revision = 5001) {
        MemIO io(revision, b);
        return Pic_ReadList(io, out, 0, project.c_str());
    }
};

TEST_F(PicFileTest, SectionBytesOfAnEmbeddedAndALinkedPicture) {
    const Bytes dib = Dib(2, 2, 0x7F);
    PICTURE e = Embedded(dib);
    ASSERT_EQ(Pic_AddToList(List(), &e), 1);
    Write("img/a.gif", GifFile(2, 2, {0, 1, 1, 0}));
    PICTURE g;
    Pic_Init(&g, 0);
    ASSERT_EQ(Pic_LoadFile(&g, Path("img/a.gif").c_str(), nullptr), 0);
    ASSERT_EQ(Pic_AddToList(List(), &g), 2);
    // Both are in use by a page graphic each, so the purge keeps them.
    DOCUMENT* d = Proj_GetDoc(static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]), 1);
    for (int n : {1, 2}) {
        TILE_REF r;
        Tile_NewRef(&r, TILE_KIND_PAGE_GRAPHIC, 1, nullptr, nullptr);
        Tile_SetGraphicKind(&r, GFX_PICTURE);
        Tile_SetPictureNum(&r, n);
        Tile_Insert(d->pageGraphics, &r, n, 1, nullptr, 1, 1, 0);
    }
    MemIO io(5001);
    ASSERT_EQ(Pic_WriteList(List(), io, 0, project.c_str()), 0);

    SectionBytes want;
    want.Sized(Count(2));
    want.Sized(Record(PIC_USED, 30, 30, 2, 2));
    want.I32(0); // no name
    // An embedded picture has its length and image after the name.
    want.I32(int32_t(dib.size()));
    want.Raw(dib);
    // A linked picture ends with its name; neither a length nor an image follows, so its pixels
    // must come from the file when the section is read.
    want.Sized(Record(PIC_USED | PIC_LINKED | PIC_FROM_GIF, 30, 30, 2, 2));
    want.Name("img/a.gif"); // relative to the project file's folder
    want.Checksum();
    EXPECT_EQ(io.out, want.b);

    // Read back: the embedded image and the linked file, found again.
    PIC_LIST* l = nullptr;
    ASSERT_EQ(Read(io.out, &l), 0);
    ASSERT_NE(l, nullptr);
    // The count is the number of slots and not of pictures: two were written and the list has 12,
    // so code that walks it must look at the used flag.
    EXPECT_EQ(l->count, 12);
    EXPECT_EQ(Pic_DibEqual(Pic_Image(&l->slots[0]), Pic_Image(&List()->slots[0])), 1);
    EXPECT_STREQ(l->slots[1].name, "img/a.gif");
    EXPECT_EQ(l->slots[1].flags & (PIC_MISSING | PIC_BAD | PIC_BUSY), 0u);
    EXPECT_EQ(Pic_IsEmpty(&l->slots[1]), 0);
    Pic_FreeList(&l);

    // The same section in the survey-data-file form: bit 2 set, no names,
    // images for linked pictures too.
    MemIO sdf(5001);
    ASSERT_EQ(Pic_WriteList(List(), sdf, 1, project.c_str()), 0);
    // The first record's flags stand at 2 bytes of length + 2 of count + 2 of record length = 6,
    // plus 4 within the record.
    EXPECT_EQ(pbase::LoadU32(&sdf.out[6 + 4]), uint32_t(PIC_USED | PIC_RAW));
}

TEST_F(PicFileTest, OlderBackslashNamesAndVanishedFiles) {
    Write("img/a.gif", GifFile(2, 1, {1, 1}));
    SectionBytes s;
    s.Sized(Count(2));
    s.Sized(Record(PIC_USED | PIC_LINKED, 0, 0, 0, 0));
    s.Name("img\\a.gif");
    s.Sized(Record(PIC_USED | PIC_LINKED, 0, 0, 0, 0));
    s.Name("img\\gone.gif");
    s.Checksum();
    PIC_LIST* l = nullptr;
    ASSERT_EQ(Read(s.b, &l), 0);
    EXPECT_STREQ(l->slots[0].name, "img/a.gif");
    // The record holds only zeros for its sizes, so a width of 2 can only come from the file found
    // under the converted name.
    EXPECT_EQ(l->slots[0].widthPx, 2);
    EXPECT_EQ(l->slots[0].flags & (PIC_MISSING | PIC_BAD), 0u);
    EXPECT_STREQ(l->slots[1].name, "img/gone.gif") << "the name stays";
    // A vanished file is marked on its own slot and the read still returns 0; one lost link does
    // not keep the project from opening.
    EXPECT_EQ(l->slots[1].flags & (PIC_MISSING | PIC_BAD), uint32_t(PIC_MISSING));
    Pic_FreeList(&l);
}

TEST_F(PicFileTest, ALinkedFileNoReaderTakesPaintsAsMissingAndTheRestIsRead) {
    Write("img/odd.gif", Bytes(64, 'z'));
    const Bytes dib = Dib(1, 1, 3);
    SectionBytes s;
    s.Sized(Count(2));
    s.Sized(Record(PIC_USED | PIC_LINKED, 0, 0, 0, 0));
    s.Name("img/odd.gif");
    s.Sized(Record(PIC_USED, 15, 15, 1, 1));
    s.I32(0);
    s.I32(int32_t(dib.size()));
    s.Raw(dib);
    s.Checksum();
    PIC_LIST* l = nullptr;
    ASSERT_EQ(Read(s.b, &l), 0);
    // The file is there but cannot be decoded, so the slot is marked bad instead of missing. The
    // section carries no image for a linked picture, so the reader's place does not depend on the
    // file and the next entry is read as usual.
    EXPECT_EQ(l->slots[0].flags & (PIC_BAD | PIC_BUSY), uint32_t(PIC_BAD));
    EXPECT_STREQ(l->slots[0].name, "img/odd.gif");
    EXPECT_EQ(Pic_IsEmpty(&l->slots[1]), 0);
    Pic_FreeList(&l);
}

TEST_F(PicFileTest, FreeSlotsBelowTheLastUsedOneAreWritten) {
    for (int i = 1; i <= 7; ++i) {
        PICTURE p = Embedded(Dib(1, 1, uint8_t(i)));
        Pic_AddToList(List(), &p);
    }
    DOCUMENT* d = Proj_GetDoc(static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]), 1);
    Doc_SetBackgroundKind(d, 5);
    // Only picture 7 is in use, so the purge before writing frees 1 to 6. Their slots are still
    // written, because the background refers to its picture by number and 7 has to be 7 after
    // reading.
    d->bgPicture = 7;
    MemIO io(5001);
    ASSERT_EQ(Pic_WriteList(List(), io, 0, project.c_str()), 0);
    // The count follows the 2-byte length of its record.
    EXPECT_EQ(pbase::LoadI16(&io.out[2]), 7);
    PIC_LIST* l = nullptr;
    ASSERT_EQ(Read(io.out, &l), 0);
    for (int n = 1; n <= 6; ++n)
        EXPECT_FALSE(l->slots[n - 1].flags & PIC_USED) << n;
    EXPECT_TRUE(l->slots[6].flags & PIC_USED);
    Pic_FreeList(&l);
}

TEST_F(PicFileTest, EntriesOfThe40Form) {
    const Bytes dib = Dib(1, 1, 9);
    SectionBytes s;
    s.Sized(Count(3));
    Bytes old(48, 0);
    pbase::StoreU32(&old[4], PIC_USED);
    pbase::StoreI32(&old[40], 1);
    pbase::StoreI32(&old[44], 1);
    s.Sized(old);                  // used, neither linked nor missing: one block skipped
    pbase::ByteWriter(s.b).U16(1); // one 16-bit word
    pbase::ByteWriter(s.b).U16(0xBEEF);
    // The same buffer is changed for each entry; Sized has already copied its bytes, so the entry
    // before keeps its own flags.
    pbase::StoreU32(&old[4], PIC_USED | 8); // old bit 3: name, then image
    s.Sized(old);
    pbase::ByteWriter(s.b).U16(0); // empty name (16-bit word count)
    s.I32(int32_t(dib.size()));
    s.Raw(dib);
    pbase::StoreU32(&old[4], 0);
    // A free entry is its record alone, with no name or image after it.
    s.Sized(old);
    s.Checksum();
    PIC_LIST* l = nullptr;
    // The revision passed here, 2917, selects the 48-byte form; the bytes themselves do not
    // announce it.
    ASSERT_EQ(Read(s.b, &l, 2917), 0);
    EXPECT_TRUE(l->slots[0].flags & PIC_USED);
    EXPECT_TRUE(l->slots[0].image == nullptr);
    EXPECT_EQ(Pic_IsEmpty(&l->slots[1]), 0);
    EXPECT_FALSE(l->slots[2].flags & PIC_USED);
    Pic_FreeList(&l);
}

TEST_F(PicFileTest, DamagedSectionsGive3) {
    const Bytes dib = Dib(1, 1, 9);
    // Builds a section with one entry whose count, record, image length and checksum can each be
    // spoiled alone, so a case that gives 3 points to one check.
    auto section = [&](const Bytes& count, const Bytes& rec, int32_t length, bool sum) {
        SectionBytes s;
        s.Sized(count);
        s.Sized(rec);
        s.I32(0);
        s.I32(length);
        s.Raw(dib);
        if (sum)
            s.Checksum();
        else
            s.I32(12345);
        return s.b;
    };
    const Bytes good = Record(PIC_USED, 15, 15, 1, 1);
    const int32_t n = int32_t(dib.size());
    Bytes big(37, 0);
    pbase::StoreU32(&big[4], PIC_USED);
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"count record of 3 bytes", section(Bytes{1, 0, 0}, good, n, true)},
        {"negative count", section(Count(-1), good, n, true)},
        {"37-byte record", section(Count(1), big, n, true)},
        {"raw flag", section(Count(1), Record(PIC_USED | PIC_RAW, 0, 0, 0, 0), n, true)},
        {"negative length", section(Count(1), good, -1, true)},
        {"length past the end", section(Count(1), good, 1 << 24, true)},
        {"bad checksum", section(Count(1), good, n, false)},
    };
    // A null result pointer is the caller's mistake and gives an error on the stack, which is
    // cleared before the cases. Damage in the file gives 3 and leaves the stack empty.
    ASSERT_EQ(Read(section(Count(1), good, n, true), nullptr), 0xD002);
    mu.ErrStat_Clear(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PIC_LIST* l = nullptr;
        EXPECT_EQ(Read(c.bytes, &l), 3);
        EXPECT_EQ(mu.ErrStat_HowMany(), 0);
        Pic_FreeList(&l);
    }
    // Embedded bytes that do not decode are damage too.
    Bytes junk = dib;
    // Offset 14 in the DIB header is the bit count, and 7 is not one that a DIB can have. Length
    // and checksum are right, so the failure comes from decoding. The same trouble in a linked
    // file only marks the slot.
    pbase::StoreU16(&junk[14], 7);
    SectionBytes s;
    s.Sized(Count(1));
    s.Sized(good);
    s.I32(0);
    s.I32(n);
    s.Raw(junk);
    s.Checksum();
    PIC_LIST* l = nullptr;
    EXPECT_EQ(Read(s.b, &l), 3);
    EXPECT_TRUE(l->slots[0].flags & PIC_BAD);
    Pic_FreeList(&l);
}

TEST_F(PicFileTest, GraphicsOf20Files) {
    auto record = [](int type, int dibFlag, int wmfFlag) {
        Bytes r(38, 0);
        pbase::StoreI16(&r[4], int16_t(type));
        r[12] = 0xA1;
        pbase::StoreU16(&r[22], uint16_t(dibFlag));
        pbase::StoreU16(&r[30], uint16_t(wmfFlag));
        r[32] = 0xB2;
        return r;
    };
    auto oldBlock = [](SectionBytes& s, const char* text) {
        size_t n = std::strlen(text) + 1;
        // Old blocks count 16-bit words, so the length is made even: "Hello" with its zero is 6
        // bytes or 3 words, and an empty text is padded from 1 byte to 2, one word.
        n += n & 1;
        pbase::ByteWriter(s.b).U16(uint16_t(n / 2));
        Bytes t(n, 0);
        std::memcpy(t.data(), text, std::strlen(text));
        s.Raw(t);
    };
    const Bytes dib = Dib(1, 1, 4);
    SectionBytes s;
    s.Sized(Bytes{3, 0, 0, 0});
    s.Sized(record(GFX20_TEXT, 0, 0));
    oldBlock(s, "");
    oldBlock(s, "Hello");
    s.Sized(record(GFX20_PICTURE, 1, 0));
    oldBlock(s, "");
    s.I32(int32_t(dib.size()));
    s.Raw(dib);
    s.Sized(record(GFX20_PICTURE, 0, 1));
    oldBlock(s, "");
    // The metafile's 3 bytes must be stepped over for the checksum to be found in its place. The
    // item then comes back as a text that says what it was.
    s.I32(3);
    s.Raw(Bytes{1, 2, 3});
    s.Checksum();
    GFX20_LIST* l = nullptr;
    {
        // The reader is gone before the list is looked at, so the items cannot lean on its buffer.
        MemIO io(2900, s.b);
        ASSERT_EQ(Gfx20_ReadList(io, &l), 0);
    }
    ASSERT_EQ(l->count, 3);
    EXPECT_STREQ(l->items[0].rcd->text, "Hello");
    EXPECT_EQ(l->items[0].rcd->attrs[0], 0xA1);
    EXPECT_EQ(l->items[0].rcd->attrs2[0], 0xB2);
    EXPECT_EQ(GMem_Size(l->items[1].rcd->dib), dib.size());
    EXPECT_EQ(l->items[2].rcd->type, GFX20_TEXT);
    EXPECT_STREQ(l->items[2].rcd->text, "Was .WMF Graphic");
    Gfx20_FreeList(&l);

    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"count record of 2 bytes", Bytes{2, 0, 1, 0}},
        {"count above 2000",
         [] {
             SectionBytes c;
             // 0x07D1 is 2001, the first count above the limit.
             c.Sized(Bytes{0xD1, 0x07, 0, 0});
             return c.b;
         }()},
        {"record of 37 bytes",
         [&] {
             SectionBytes c;
             c.Sized(Bytes{1, 0, 0, 0});
             c.Sized(Bytes(37, 0));
             return c.b;
         }()},
        {"picture of neither form",
         [&] {
             SectionBytes c;
             c.Sized(Bytes{1, 0, 0, 0});
             c.Sized(record(GFX20_PICTURE, 0, 0));
             oldBlock(c, "");
             return c.b;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GFX20_LIST* bad = nullptr;
        MemIO io(2900, c.bytes);
        EXPECT_EQ(Gfx20_ReadList(io, &bad), 3);
        EXPECT_EQ(mu.ErrStat_HowMany(), 0);
        Gfx20_FreeList(&bad);
    }
    // The same bytes that were read well at revision 2900 are refused here for the revision alone,
    // with an error on the stack instead of the 3 that damage gives.
    MemIO current(5001, s.b);
    GFX20_LIST* none = nullptr;
    Gfx20_ReadList(current, &none);
    EXPECT_EQ(TopErr(), 0xD011) << "only files of revision 2900 and below";
    mu.ErrStat_Clear(3);
    Gfx20_FreeList(&none);
}

TEST_F(PicFileTest, AProjectKeepsItsPicturesAndDropsUnusedOnes) {
    pui::testing::Script script;
    DOCUMENT* d = Proj_GetDoc(static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]), 1);
    PICTURE used = Embedded(Dib(3, 3, 0x21)), unused = Embedded(Dib(3, 3, 0x22));
    // The unused picture goes in first, so the save frees a slot below the used one. The used one
    // must still be number 2 after opening, because the background refers to it by that number.
    ASSERT_EQ(Pic_AddToList(List(), &unused), 1);
    ASSERT_EQ(Pic_AddToList(List(), &used), 2);
    Doc_SetBackgroundKind(d, 6);
    d->bgPicture = 2;
    ASSERT_EQ(Proj_SaveAs(project.c_str(), nullptr, 0, 0), 1);
    EXPECT_FALSE(List()->slots[0].flags & PIC_USED) << "dropped by the save";
    RCD_FILE ctx{};
    PROJ_FILE_HDR hdr{};
    int outcome = 0, readOnly = 0;
    // The check fills the file context, outcome, read-only state and header, and the conversion
    // takes them as they are, so the two calls belong together in this order.
    ASSERT_TRUE(Proj_ValidateOpen(project.c_str(), nullptr, &ctx, &outcome, &readOnly, &hdr));
    ASSERT_EQ(Proj_OpenConvert(project.c_str(), nullptr, &ctx, outcome, readOnly, &hdr), 1);
    PICTURE* p = Pic_Get(List(), 2);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->flags & PIC_USED);
    EXPECT_EQ(p->widthPx, 3);
    EXPECT_FALSE(List()->slots[0].flags & PIC_USED);
}

} // namespace
