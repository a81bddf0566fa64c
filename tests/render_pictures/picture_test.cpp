// Pictures one by one: loading a file by its name's reader and the fall-back
// order, the sizes in twips, files that are missing, unreadable or not
// regular; and the list: its slots, reuse of equal pictures, the purge.
#include <sys/stat.h>

#include <cstring>

#include "pic_fixture.h"
#include "project/doc.h"
#include "tiles/tile_graphic.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"

using namespace picture_files;

namespace {

TEST_F(PicTest, FilesLoadWithTheirReaderAndSize) {
    const Bytes gif = GifFile(4, 2, {0, 1, 1, 0, 1, 0, 0, 1});
    struct Case {
        const char* name;
        Bytes file;
        int wPx, hPx, wTw, hTw;
        uint32_t from; // PIC_FROM_GIF or PIC_FROM_JPEG, 0 for neither
    } cases[] = {
        // No resolution: 300 dots per inch gives 1440 / 300 = 4 twips a pixel.
        {"plain.bmp", Bmp(300, 150), 300, 150, 1200, 600, 0},
        // 2835 pixels per metre: 56692.8 / 2835 = 19.997 twips, cut.
        {"metric.bmp", Bmp(100, 2, 0x40, 2835), 100, 2, 1999, 39, 0},
        // No resolution in a GIF: the screen's 96 dots per inch.
        {"mark.gif", gif, 4, 2, 60, 30, PIC_FROM_GIF},
        // ".jpeg" names no reader: tried as a bitmap first, read as JPEG.
        {"photo.jpeg", JpegFile(16, 8), 16, 8, 240, 120, PIC_FROM_JPEG},
        // ".GIF" anywhere in the name goes to the GIF reader first.
        {"x.GIF.bmp", Bmp(10, 5), 10, 5, 40, 20, 0},
        {"y.GIF.bmp", gif, 4, 2, 60, 30, PIC_FROM_GIF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.name, c.file);
        PICTURE p;
        Pic_Init(&p, 0);
        EXPECT_EQ(Pic_LoadFile(&p, c.name, project.c_str()), 0);
        EXPECT_EQ(p.flags & (PIC_LINKED | PIC_MISSING | PIC_BAD | PIC_BUSY), PIC_LINKED);
        EXPECT_EQ(p.flags & (PIC_FROM_GIF | PIC_FROM_JPEG), c.from);
        EXPECT_STREQ(p.name, c.name);
        EXPECT_EQ(Pic_IsEmpty(&p), 0);
        EXPECT_EQ(p.widthPx, c.wPx);
        EXPECT_EQ(p.heightPx, c.hPx);
        EXPECT_EQ(p.widthTw, c.wTw);
        EXPECT_EQ(p.heightTw, c.hTw);
        Pic_Free(&p);
    }
}

TEST_F(PicTest, MissingUnreadableAndNonRegularFiles) {
    Write("notes.gif", Bytes(200, 'x'));
    ASSERT_EQ(::mkfifo(Path("pipe.bmp").c_str(), 0600), 0);
    struct Case {
        const char* name;
        int result;
        uint32_t state;
    } cases[] = {
        {"gone.bmp", 0, PIC_MISSING},
        {"notes.gif", 3, PIC_BAD},
        // A pipe is never opened (it would wait for a writer): not found.
        {"pipe.bmp", 0, PIC_MISSING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PICTURE p;
        Pic_Init(&p, 0);
        EXPECT_EQ(Pic_LoadFile(&p, c.name, project.c_str()), c.result);
        EXPECT_EQ(p.flags & (PIC_LINKED | PIC_MISSING | PIC_BAD | PIC_BUSY), PIC_LINKED | c.state);
        EXPECT_STREQ(p.name, c.name) << "the name is kept";
        EXPECT_EQ(p.image, nullptr);
        Pic_Free(&p);
    }
}

TEST_F(PicTest, FindFileLooksBesideTheProjectThenInWebImagesThenAsNamed) {
    Write("img/a.gif", GifFile(2, 1, {0, 1}));
    std::snprintf(App_GetOptions()->webImagesDir, APP_DIR_LEN, "%s/", Path("img").c_str());
    PICTURE p;
    Pic_Init(&p, 0);
    char out[kPicNameMax + 1];
    EXPECT_EQ(Pic_FindFile(&p, out, "img/a.gif", project.c_str()), 1);
    EXPECT_EQ(std::string(out), Path("img/a.gif"));
    EXPECT_EQ(Pic_FindFile(&p, out, "a.gif", project.c_str()), 1);
    EXPECT_EQ(std::string(out), Path("img/a.gif")) << "from the web images folder";
    EXPECT_EQ(Pic_FindFile(&p, out, Path("img/a.gif").c_str(), nullptr), 1);
    EXPECT_EQ(Pic_FindFile(&p, out, "b.gif", project.c_str()), 0);
    EXPECT_EQ(Pic_FindFile(&p, out, "", project.c_str()), 0);
    EXPECT_STREQ(out, "");
}

TEST_F(PicTest, ListSlotsAndReuse) {
    PIC_LIST* l = nullptr;
    Pic_NewList(&l, 3, 0);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->count, 10);
    for (int i = 1; i <= 10; ++i) {
        PICTURE p = Embedded(Dib(2, 2, uint8_t(i)));
        EXPECT_EQ(Pic_AddToList(l, &p), i);
        EXPECT_EQ(p.image, nullptr) << "the list took the record";
    }
    // An eleventh distinct picture grows the list by 10.
    PICTURE p11 = Embedded(Dib(2, 2, 11));
    EXPECT_EQ(Pic_AddToList(l, &p11), 11);
    EXPECT_EQ(l->count, 20);

    // An equal picture gets the listed number and stays the caller's.
    PICTURE same = Embedded(Dib(2, 2, 4));
    EXPECT_EQ(Pic_AddToList(l, &same), 4);
    EXPECT_NE(same.image, nullptr);
    Pic_Free(&same);

    // A found linked picture takes the place of an equal one whose file was
    // missing.
    PICTURE missing;
    Pic_Init(&missing, 0);
    Pic_LoadFile(&missing, "logo.bmp", project.c_str());
    ASSERT_TRUE(missing.flags & PIC_MISSING);
    EXPECT_EQ(Pic_AddToList(l, &missing), 12);
    Write("logo.bmp", Bmp(2, 1));
    PICTURE found;
    Pic_Init(&found, 0);
    Pic_LoadFile(&found, Path("logo.bmp").c_str(), nullptr);
    EXPECT_EQ(Pic_AddToList(l, &found), 12);
    EXPECT_EQ(found.image, nullptr);
    EXPECT_FALSE(l->slots[11].flags & PIC_MISSING);
    EXPECT_EQ(l->slots[11].widthPx, 2);
    Pic_FreeList(&l);
    EXPECT_EQ(l, nullptr);
}

TEST_F(PicTest, PurgeFreesUnusedPicturesAndTheirSlotIsTakenNext) {
    DOC_LIST* docs = static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
    DOCUMENT* d = Proj_GetDoc(docs, 1);
    ASSERT_NE(d, nullptr);
    PICTURE a = Embedded(Dib(2, 2, 1)), b = Embedded(Dib(2, 2, 2)), c = Embedded(Dib(2, 2, 3));
    ASSERT_EQ(Pic_AddToList(List(), &a), 1);
    ASSERT_EQ(Pic_AddToList(List(), &b), 2);
    ASSERT_EQ(Pic_AddToList(List(), &c), 3);
    // Picture 1 is the document's tiled background, picture 3 a page graphic.
    Doc_SetBackgroundKind(d, 5);
    d->bgPicture = 1;
    TILE_REF r;
    Tile_NewRef(&r, TILE_KIND_PAGE_GRAPHIC, 1, nullptr, nullptr);
    Tile_SetGraphicKind(&r, GFX_PICTURE);
    Tile_SetPictureNum(&r, 3);
    ASSERT_EQ(Tile_Insert(d->pageGraphics, &r, 1, 1, nullptr, 1, 1, 0), 1);
    Pic_PurgeUnused(List());
    EXPECT_TRUE(List()->slots[0].flags & PIC_USED);
    EXPECT_FALSE(List()->slots[1].flags & PIC_USED);
    EXPECT_TRUE(List()->slots[1].image == nullptr);
    EXPECT_TRUE(List()->slots[2].flags & PIC_USED);
    PICTURE next = Embedded(Dib(2, 2, 9));
    EXPECT_EQ(Pic_AddToList(List(), &next), 2);
}

TEST_F(PicTest, ReloadTellsWhatTheLayoutDependsOn) {
    Write("a.bmp", Bmp(4, 4));
    PICTURE p;
    Pic_Init(&p, 0);
    Pic_LoadFile(&p, "a.bmp", project.c_str());
    ASSERT_EQ(Pic_AddToList(List(), &p), 1);
    EXPECT_EQ(Pic_ReloadLinked(List(), project.c_str()), 0);
    Write("a.bmp", Bmp(8, 4));
    EXPECT_EQ(Pic_ReloadLinked(List(), project.c_str()), 1);
    EXPECT_EQ(List()->slots[0].widthPx, 8);
    pbase::DeleteFile(Path("a.bmp"));
    EXPECT_EQ(Pic_ReloadLinked(List(), project.c_str()), 1);
    EXPECT_TRUE(List()->slots[0].flags & PIC_MISSING);
    EXPECT_STREQ(List()->slots[0].name, "a.bmp");
}

TEST_F(PicTest, PackingCopiesAndEquality) {
    const Bytes dib = Dib(3, 2, 0x55);
    PICTURE a = Embedded(dib);
    void* block = nullptr;
    int32_t length = 0;
    EXPECT_EQ(Pic_PackDib(Pic_Image(&a), &block, 0, &length), int32_t(dib.size()));
    ASSERT_EQ(length, int32_t(dib.size()));
    EXPECT_EQ(std::memcmp(block, dib.data(), dib.size()), 0);
    mu.ShoFree(&block);
    PICTURE b;
    Pic_Init(&b, 0);
    a.reserved = 0xFFFFFFFFu; // a copy clears the low 25 bits, as a reader does
    Pic_Copy(&a, &b);
    EXPECT_EQ(b.reserved, 0xFE000000u);
    EXPECT_NE(b.image, a.image);
    EXPECT_EQ(Pic_DibEqual(Pic_Image(&a), Pic_Image(&b)), 1);
    a.flags |= PIC_USED;
    b.flags |= PIC_USED;
    EXPECT_EQ(Pic_IsEqual(&a, &b), 1);
    PICTURE c = Embedded(Dib(3, 2, 0x56));
    c.flags |= PIC_USED;
    EXPECT_EQ(Pic_IsEqual(&a, &c), 0);
    // A raw picture cannot be compared.
    PICTURE raw;
    Pic_Init(&raw, 1);
    raw.flags |= PIC_USED;
    EXPECT_EQ(Pic_IsEqual(&a, &raw), 0);
    EXPECT_EQ(TopErr(), 0xD011);
    mu.ErrStat_Clear(3);
    for (PICTURE* p : {&a, &b, &c})
        Pic_Free(p);
}

TEST_F(PicTest, DibBytesThatDoNotDecodeMarkThePicture) {
    PICTURE p;
    Pic_Init(&p, 0);
    Bytes junk = Dib(2, 2, 1);
    pbase::StoreU16(&junk[14], 7); // no such depth
    EXPECT_EQ(Pic_SetDib(&p, junk.data(), int32_t(junk.size())), 1);
    EXPECT_EQ(p.flags & (PIC_USED | PIC_BAD), PIC_USED | PIC_BAD);
    EXPECT_EQ(p.image, nullptr);
    EXPECT_EQ(Pic_SetDib(&p, nullptr, 10), 0);
    EXPECT_EQ(TopErr(), 0xD001);
    mu.ErrStat_Clear(3);
    Pic_Free(&p);
}

} // namespace
