// Pictures on the clipboard: a picture tile copied from one project into
// another, malformed items and packed DIBs, and the system clipboard.
#include <cstring>

#include "pic_fixture.h"
#include "platform/base/codec.h"
#include "tiles/tile_clip.h"
#include "tiles/tile_graphic.h"
#include "tiles/tile_ref.h"
#include "tiles/tile_stream.h"
#include "tiles/txsty.h"

namespace {

// Carries pictures through clipboard bytes and checks what arrives in the picture list. The
// fixture enters this number as the full clip format; Item then turns a listed picture into bytes,
// and Paste reads bytes back into the list. A paste answers with the picture's number, with -1
// when a lookup finds no equal, or with -2 for malformed bytes. Readers and writers move a cursor
// along the buffer, so several tests compare the cursor with the buffer's end or start as well as
// the result.
constexpr uint32_t kFull = 0xC321;

class PicClipTest : public PicTest {
protected:
    void SetUp() override {
        PicTest::SetUp();
        App_GetStart()->clipFormatFull = uint16_t(kFull);
    }
    void TearDown() override {
        // The format sits in the start data and not in the fixture, so it is set back to 0 here to
        // keep it from outlasting the test.
        App_GetStart()->clipFormatFull = 0;
        PicTest::TearDown();
    }
    // The item of picture n in the full format.
    Bytes Item(int n) {
        // Size and bytes come from two separate calls that must agree. The writer is given no end,
        // so a size too small would let it run past the vector; the check on the cursor shows any
        // difference.
        Bytes b(size_t(Pic_SizeClip(List(), kFull, n)));
        uint8_t* c = b.data();
        Pic_ToClip(List(), kFull, &c, n);
        EXPECT_EQ(c, b.data() + b.size());
        return b;
    }
    int Paste(const Bytes& b, uint32_t format = kFull, int mode = PIC_CLIP_REUSE) {
        const uint8_t* c = b.data();
        return Pic_FromClip(List(), format, &c, b.data() + b.size(), mode);
    }
    int UsedCount() {
        int n = 0;
        // The list's count takes in free slots too, so the pictures are counted by their used
        // flag.
        for (int i = 0; i < List()->count; ++i)
            n += (List()->slots[i].flags & PIC_USED) ? 1 : 0;
        return n;
    }
};

TEST_F(PicClipTest, APictureTileMovesIntoAnotherProject) {
    const Bytes dib = Dib(3, 2, 0x31);
    PICTURE p = Embedded(dib);
    // Three fillers push the picture to number 4. It arrives as number 1 in the new project, which
    // shows that the pasted tile gets the number from the new list and not the one it was copied
    // with.
    for (int i = 0; i < 3; ++i) {
        PICTURE filler = Embedded(Dib(1, 1, uint8_t(i)));
        Pic_AddToList(List(), &filler);
    }
    ASSERT_EQ(Pic_AddToList(List(), &p), 4);
    TILE_REF r;
    Tile_NewRef(&r, TILE_KIND_PAGE_GRAPHIC, 1, nullptr, nullptr);
    Tile_SetGraphicKind(&r, GFX_PICTURE);
    Tile_SetPictureNum(&r, 4);
    auto* styles = static_cast<TXSTY_LIST*>(Proj_Get()->slot[PS_TXSTY]);
    Bytes b(size_t(Tile_RcdClipSize(Tile_RefRcd(&r), styles, nullptr, kFull)));
    uint8_t* c = b.data();
    Tile_RcdToClip(Tile_RefRcd(&r), styles, nullptr, kFull, &c);
    ASSERT_EQ(c, b.data() + b.size());
    Tile_FreeSubRcds(&r);

    // The other project: File New, then the paste.
    ASSERT_EQ(Proj_Reset(Proj_Get(), PROJ_NEW_DOCS), 0);
    // The reset replaced the project's contents, so the style list is fetched again before the
    // paste uses it.
    styles = static_cast<TXSTY_LIST*>(Proj_Get()->slot[PS_TXSTY]);
    TILE_PASTE_CTX ctx{};
    ctx.styles = styles;
    ctx.doc = 1;
    ctx.mode = 2;
    ctx.targetKind = TILE_KIND_PAGE_GRAPHIC;
    TILE_REF pasted;
    char msg[256] = {};
    const uint8_t* in = b.data();
    ASSERT_EQ(Tile_KindFromClip(&pasted, TILE_KIND_PAGE_GRAPHIC, kFull, &in, b.data() + b.size(),
                                &ctx, msg),
              0);
    EXPECT_EQ(pasted.graphic->picNum, 1);
    PICTURE* got = Pic_Get(List(), 1);
    ASSERT_NE(got, nullptr);
    EXPECT_TRUE(got->flags & PIC_USED);
    // A second picture is made from the same bytes for the comparison. No list takes it, so the
    // test frees it.
    PICTURE again = Embedded(dib);
    EXPECT_EQ(Pic_DibEqual(Pic_Image(got), Pic_Image(&again)), 1);
    Pic_Free(&again);
    Tile_FreeSubRcds(&pasted);
}

TEST_F(PicClipTest, ItemsFindTheirEqualAndLookupOnlyLooks) {
    PICTURE a = Embedded(Dib(2, 2, 1)), b = Embedded(Dib(2, 2, 2));
    Pic_AddToList(List(), &a);
    Pic_AddToList(List(), &b);
    const Bytes item = Item(2);
    // The record takes 42 bytes, the empty name its zero, the image length 4, the DIB header 40
    // and the 2 x 2 pixels 16: 103 bytes in all.
    EXPECT_EQ(item.size(), 42u + 1 + 4 + 40 + 16);
    EXPECT_EQ(Paste(item), 2);
    EXPECT_EQ(Paste(item, kFull, PIC_CLIP_LOOKUP), 2);
    EXPECT_EQ(UsedCount(), 2);
    // A picture the list does not hold: lookup says so, a paste adds it.
    Bytes other = item;
    // The last byte belongs to the pixels, so the item stays well formed and differs only in its
    // image.
    other.back() ^= 0xFF;
    EXPECT_EQ(Paste(other, kFull, PIC_CLIP_LOOKUP), -1);
    EXPECT_EQ(Paste(other), 3);
    // A picture graphic without a picture travels as no picture.
    const TILE_CLIP_HOOKS& h = Tile_ClipHooks();
    Bytes none(size_t(h.pictSize(0)));
    uint8_t* c = none.data();
    h.pictWrite(&c, 0);
    const uint8_t* in = none.data();
    // Picture 0 still has an item of its own: the paste reads it to the end, answers 0 and adds
    // nothing to the list.
    EXPECT_EQ(h.pictPaste(&in, none.data() + none.size(), nullptr), 0);
    EXPECT_EQ(in, none.data() + none.size());
    EXPECT_EQ(UsedCount(), 3);
}

TEST_F(PicClipTest, MalformedItemsAndDibsChangeNothing) {
    PICTURE a = Embedded(Dib(2, 2, 1));
    Pic_AddToList(List(), &a);
    const Bytes item = Item(1);
    // With an empty name its zero is byte 42, the length starts at 43 and the DIB at 47, which is
    // why the DIB cases cut 47 bytes from the front.
    const size_t nameAt = 42, lengthAt = 43;
    auto with = [&](auto change) {
        Bytes b = item;
        change(b);
        return b;
    };
    struct Case {
        const char* what;
        Bytes bytes;
        uint32_t format;
    } cases[] = {
        {"another tag", with([](Bytes& b) { b[0] ^= 1; }), kFull},
        {"cut in the record", Bytes(item.begin(), item.begin() + 20), kFull},
        {"name without its end", with([&](Bytes& b) {
             b.resize(nameAt);
             b.insert(b.end(), 300, 'n');
         }),
         kFull},
        {"negative length", with([&](Bytes& b) { pbase::StoreI32(&b[lengthAt], -5); }), kFull},
        {"length past the end", with([&](Bytes& b) { pbase::StoreI32(&b[lengthAt], 1000); }),
         kFull},
        {"a DIB whose image size is past the end", with([](Bytes& b) {
             b.erase(b.begin(), b.begin() + 47);
             // Offset 20 is the image size in the DIB header; 100000 is far more than the bytes
             // that follow.
             pbase::StoreU32(&b[20], 100000);
         }),
         kClipFmtDib},
        {"a DIB of another header", with([](Bytes& b) {
             b.erase(b.begin(), b.begin() + 47);
             // The first field is the header's own size, 40 in the good item; 12 announces the
             // older, shorter header.
             pbase::StoreU32(&b[0], 12);
         }),
         kClipFmtDib},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint8_t* at = c.bytes.data();
        EXPECT_EQ(Pic_FromClip(List(), c.format, &at, c.bytes.data() + c.bytes.size(), 2), -2);
        EXPECT_EQ(at, c.bytes.data()) << "the cursor stays";
        EXPECT_EQ(UsedCount(), 1);
        EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    }
    // A sound DIB is taken.
    const Bytes dib = Dib(2, 2, 7);
    // The number is 2, right after the one picture there, so the refused items took up no slot.
    EXPECT_EQ(Paste(dib, kClipFmtDib, PIC_CLIP_ADD), 2);
}

TEST_F(PicClipTest, PasteTakesADibAndLeavesThePictureForText) {
    PICTURE p = Embedded(Dib(2, 2, 5));
    pui::ClipData text;
    text.SetText("only words");
    ASSERT_TRUE(pui::ClipboardSet(text));
    // Text on the clipboard gives 0 and the picture keeps its image; a DIB gives 1 and replaces
    // it, as the new size of 4 by 3 shows.
    EXPECT_EQ(Pic_PasteClip(&p), 0);
    EXPECT_EQ(Pic_IsEmpty(&p), 0) << "the picture is left as it was";
    pui::ClipData dib;
    dib.SetDib(Dib(4, 3, 9));
    ASSERT_TRUE(pui::ClipboardSet(dib));
    EXPECT_EQ(Pic_PasteClip(&p), 1);
    EXPECT_EQ(p.widthPx, 4);
    EXPECT_EQ(p.heightPx, 3);
    Pic_Free(&p);
    pui::ClipboardClear();
}

} // namespace
