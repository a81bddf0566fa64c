// The tile lists of early project revisions: questionnaire entries by the
// kind of their question's scale, report entries placing prepared tiles,
// page graphics with and without anchors, and damaged lists.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../tiles/txsty_fixture.h"
#include "proj20_builder.h"
#include "project/pic_file.h"
#include "projfile_fixture.h"
#include "questionnaire/qst_ansarea.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_edit.h"
#include "questionnaire/scale_list.h"
#include "report/fig_file.h"
#include "tests/util/util_start.h"
#include "tiles/tile_access.h"
#include "tiles/tile_file.h"
#include "tiles/tile_graphic.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_old.h"
#include "tiles/tile_ref.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Fixture with one question for each scale kind and one current tile list. Read turns bytes made
// by the p20 writers into that list, using store for the questions, prepared for report tiles and
// graphics for page graphics; Ref then gives access to one tile of the result. A test fills
// prepared or graphics before it calls Read for an entry that needs them.
class TileOldTest : public ProjFileTest {
protected:
    void SetUp() override {
        ProjFileTest::SetUp();
        store = Qst_ProjectStore();
        // One question on a scale of each kind the table names.
        for (int kind : {SC_WRITTEN, SC_RATING, SC_CHECKBOX, SC_ONEBYTE}) {
            SCALE_RCD r;
            Scale_InitRecord(&r, -1, 0);
            Scale_InitRecord(&r, kind, kind == SC_CHECKBOX);
            const int sc = Scale_InsertRecord(store->scales, &r, 0, 1);
            QST_RCD q;
            Qst_Init(&q);
            q.scale = int16_t(sc);
            Qst_SetText(&q, "Question", 0);
            // The question numbers are indexed by scale kind, so a test can go from a kind to its
            // question. The kinds must stay below 16, the size of qst.
            qst[kind] = Qst_Add(store, &q, 0);
        }
    }
    void TearDown() override {
        // These run after each test, also where the list, the prepared tiles or the graphics were
        // not filled, and before the base fixture takes the project down.
        Tile_FreeList(&list);
        Fig_FreeOldTiles(&prepared);
        Gfx20_FreeList(&graphics);
        ProjFileTest::TearDown();
    }

    // Reads one early list of the type from the bytes the callback writes.
    int Read(int type, int count, const std::function<void(p20::Writer&)>& entries) {
        // Each call replaces the list, so a TILE_REF taken from an earlier Read must not be used
        // after the next one.
        Tile_FreeList(&list);
        Tile_NewList(&list, type);
        p20::Writer w;
        p20::TileList(w, type, count, entries);
        MemIO io(p20::kRevision, w.out);
        const int rc =
            Tile_ReadOldList(list, &io, type, Proj_GetDoc(Docs(), 1), store, &prepared, graphics);
        // A successful read (0) must also have consumed the whole input. After a failure the
        // position is not looked at.
        if (!rc) EXPECT_TRUE(io.AtEnd());
        return rc;
    }
    TILE_REF Ref(int n) {
        TILE_REF r;
        Tile_GetRef(list, &r, n, store);
        return r;
    }

    QST_STORE* store = nullptr;
    int qst[16] = {};
    TILE_LIST* list = nullptr;
    FIG_OLD_TILES prepared;
    GFX20_LIST* graphics = nullptr;
};

TEST_F(TileOldTest, QuestionEntriesByScaleKind) {
    const Bytes order = {2, 1}, bits = {1, 0};
    // In answer the arrangement sits in the top four bits and the layout index in the low ones: 5u
    // << 12 | 3 is arrangement 5, index 3. Where a rating layout is checked it is the index plus
    // one, so 3 gives 4 and 0 gives 1. A layout of -1 is not compared, and boxStyle matters for
    // kind 5 only.
    const struct {
        const char* what;
        int scaleKind; // 0: question 0
        uint16_t answer;
        int kind, layout;
        bool blocks;
        int boxStyle; // BOX_LAYOUT flag bits 12-15
    } cases[] = {
        {"check boxes", SC_CHECKBOX, 0, 5, 8, true, 1},
        {"rating, layout index 3", SC_RATING, 3, 5, 4, false, 1},
        {"rating, arrangement 5 keeps the layout", SC_RATING, 5u << 12 | 3, 5, -1, false, 7},
        {"rating, arrangement 9 has no style", SC_RATING, 9u << 12, 5, 1, false, 0},
        {"written", SC_WRITTEN, 6, 4, 0, false, -1},
        {"no question", 0, 0, 3, -1, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        p20::QstEntry e;
        e.qst = c.scaleKind ? qst[c.scaleKind] : 0;
        e.answer = c.answer;
        // The parts add up to 0x885: 1, 4, 0x80 for the alignment 2 at bit 6 and 0x800 for the 4
        // at bit 9.
        e.flags = uint16_t(1u | 1u << 2 | 2u << 6 | 4u << 9); // beside, New Column, right
        e.width = 0;                                          // automatic
        e.down = 240;
        e.left = 100;
        // All three blocks are written in every case, although just the check box tile keeps them.
        // For the other cases the AtEnd check in Read shows that the blocks were still consumed.
        e.blocks[0] = order;
        e.blocks[1] = bits;
        e.blocks[2] = bits;
        ASSERT_EQ(Read(TILE_LIST_QST, 1, [&](p20::Writer& w) { p20::QstTile(w, e); }), 0)
            << ErrStackText(mu);
        ASSERT_EQ(list->count, 1);
        TILE_REF r = Ref(1);
        ASSERT_EQ(Tile_GetKind(&r), c.kind);
        EXPECT_EQ(Tile_GetUpdFlags(&r), 4);
        EXPECT_EQ(Tile_GetBeside(&r), 1);
        EXPECT_EQ(Tile_GetNewColumn(&r), 1);
        EXPECT_EQ(Tile_GetNewPage(&r), 0);
        EXPECT_EQ(Tile_GetWidth(&r), TILE_AUTO);
        EXPECT_EQ(Tile_GetDownFromTop(&r), 240);
        // An entry without a question becomes a graphic tile with no text. Its indent and
        // alignment are then held by the graphic, the alignment in bits 3 and 4, and the question
        // checks below do not apply to it.
        if (c.kind == 3) {
            EXPECT_EQ(PtrOf(r.graphic->text), nullptr);
            EXPECT_EQ(r.graphic->leftIndent, 100);
            EXPECT_EQ((r.graphic->flags >> 3) & 3, 2);
            continue;
        }
        EXPECT_EQ(Tile_GetQstNum(&r), e.qst);
        EXPECT_EQ(Qst_TileLeftIndent(&r), 100);
        EXPECT_EQ(Qst_TileTextAlign(&r), 2);
        if (c.layout >= 0) EXPECT_EQ(Qst_AnsAreaLayout(&r), c.layout);
        if (c.kind == 4) EXPECT_EQ((r.ans->flags >> 8) & 0x3F, 4); // entry lines
        if (c.kind != 5) continue;
        EXPECT_EQ((r.box->flags >> 12) & 0xF, uint32_t(c.boxStyle));
        // The pointers are tested before the contents: a rating tile must have no order block, and
        // reading its first byte would go through null.
        ASSERT_EQ(PtrOf(r.box->boxOrder) != nullptr, c.blocks);
        if (c.blocks) {
            EXPECT_EQ(PtrOf(r.box->boxOrder)[0], 2);
            EXPECT_NE(PtrOf(r.box->boxBits1), nullptr);
            EXPECT_NE(PtrOf(r.box->boxBits2), nullptr);
        }
    }
}

TEST_F(TileOldTest, ReportEntriesPlacePreparedTiles) {
    // The array is handed to prepared and given up through Fig_FreeOldTiles. The brackets zero
    // both references before Tile_NewRef fills them.
    prepared.refs = new TILE_REF[2]();
    prepared.count = 2;
    for (int i = 0; i < 2; ++i)
        Tile_NewRef(&prepared.refs[i], TILE_KIND_FIG_TABLE, 1, nullptr, nullptr);
    p20::FigEntry e;
    // Entries number the prepared tiles from 1, so 2 takes refs[1].
    e.tile = 2;
    e.flags = 1u << 1; // New Page
    e.width = 5000;
    e.value = 77;
    ASSERT_EQ(Read(TILE_LIST_RPT, 1, [&](p20::Writer& w) { p20::FigTile(w, e); }), 0);
    TILE_REF r = Ref(1);
    EXPECT_EQ(Tile_GetKind(&r), TILE_KIND_FIG_TABLE);
    EXPECT_EQ(Tile_GetNewPage(&r), 1);
    EXPECT_EQ(Tile_GetWidth(&r), 5000);
    EXPECT_EQ(r.rhead->indent, 77);
    EXPECT_EQ(Tile_GetUpdFlags(&r), 4);
    // The cleared owner leaves the new list as the tile's one owner, so freeing both the list and
    // prepared does not free the tile twice.
    EXPECT_EQ(prepared.refs[1].owned, nullptr); // taken over

    // A tile already placed, one that is not there, or none at all.
    for (int n : {2, 3, 0}) {
        // Tile 2 stays used up although this Read frees the list it was placed in. 3 lies past the
        // count of 2, and 0 names no tile.
        e.tile = n;
        EXPECT_EQ(Read(TILE_LIST_RPT, 1, [&](p20::Writer& w) { p20::FigTile(w, e); }), 3) << n;
    }
    // Tile 1 was never placed, so its number would have been usable until now. The refusal below
    // comes from the emptied array alone.
    Fig_FreeOldTiles(&prepared);
    e.tile = 1;
    EXPECT_EQ(Read(TILE_LIST_RPT, 1, [&](p20::Writer& w) { p20::FigTile(w, e); }), 3);
}

TEST_F(TileOldTest, PageGraphicsAndTheirAnchors) {
    {
        p20::Writer w;
        p20::Graphics(w, {{1, "Hello", {}, 4, 25, 0x0012}, {4, "", {}, 0, 0, 0x0023}});
        MemIO io(p20::kRevision, w.out);
        // The graphics must be read before the page entries, which refer to them by number: 1 is
        // the text and 2 the box.
        ASSERT_EQ(Gfx20_ReadList(io, &graphics), 0);
    }
    p20::PageEntry text, box;
    text.graphic = 1;
    text.textLeft = 50;
    text.flags = 2; // right aligned
    // The anchor block: kind and end styles, three values, four coordinates.
    text.anchor = Bytes(16, 0);
    // The word is 0xF053: 3, 2 at bit 3 and 1 at bit 6 make 0x53, and the top four bits are set as
    // well. The later comparison masks with 0x1FF and so covers just the low nine bits.
    pbase::StoreU16(text.anchor.data(), uint16_t(3 | 2u << 3 | 1u << 6 | 0xF000));
    // The seven values run from -10 to -70 at offsets 2 to 14, which with the leading word fills
    // the 16 bytes.
    for (int k = 0; k < 7; ++k)
        pbase::StoreI16(text.anchor.data() + 2 + 2 * k, int16_t(-10 * (k + 1)));
    box.graphic = 2;
    box.height = 300;
    box.width = 900;
    ASSERT_EQ(Read(TILE_LIST_PAGE_GRAPHICS, 2,
                   [&](p20::Writer& w) {
                       p20::PageTile(w, text);
                       p20::PageTile(w, box);
                   }),
              0)
        << ErrStackText(mu);
    TILE_REF t = Ref(1), b = Ref(2);
    ASSERT_NE(PtrOf(t.pageGraphic->anchor), nullptr);
    uint8_t a[TILE_ANCHOR_SIZE];
    // The encoded form is wider than the stored one. The first three values are still 16-bit, from
    // offset 8, but the four coordinates are 32-bit, from offset 16, so -40 and -70 also prove
    // that the sign is carried over.
    Tile_EncodeAnchor(*PtrOf(t.pageGraphic->anchor), a);
    EXPECT_EQ(pbase::LoadU32(a + 4) & 0x1FF, uint32_t(3 | 2u << 3 | 1u << 6));
    EXPECT_EQ(pbase::LoadI16(a + 8), -10);
    EXPECT_EQ(pbase::LoadI16(a + 12), -30);
    EXPECT_EQ(pbase::LoadI32(a + 16), -40);
    EXPECT_EQ(pbase::LoadI32(a + 28), -70);
    EXPECT_STREQ(PtrOf(t.graphic->text), "Hello");
    EXPECT_EQ(t.graphic->leftIndent, 50);
    EXPECT_EQ(Tile_GetHAlign(&t, 0), 2);
    // The framed text takes the frame of a box: fill 2, frame 1.
    EXPECT_EQ(Tile_GetBackColor(&t, 0), 0x808080u);
    EXPECT_EQ(Tile_GetLineStyle(&t, 0), 0);
    EXPECT_EQ(Tile_GetLineWidth(&t, 0), 25);
    EXPECT_EQ(Tile_GetOutline(&t, 0), 2);
    // Style word 0x0023: black, line style 1, a border rectangle.
    EXPECT_EQ(PtrOf(b.pageGraphic->anchor), nullptr);
    EXPECT_EQ(b.graphic->flags & 7, 3);
    EXPECT_EQ(b.graphic->height, 300);
    EXPECT_EQ(Tile_GetWidth(&b), 900);
    EXPECT_EQ(Tile_GetBackColor(&b, 0), 0u);
    // Black has the value 0, so the colour alone would not tell a black background from one that
    // is not drawn.
    EXPECT_EQ(Tile_GetBackDrawn(&b, 0), 1);
    EXPECT_EQ(Tile_GetLineStyle(&b, 0), 1);
    EXPECT_EQ(Tile_GetOutline(&b, 0), 2);

    // A graphic the list does not hold, or no list.
    box.graphic = 3;
    EXPECT_EQ(Read(TILE_LIST_PAGE_GRAPHICS, 1, [&](p20::Writer& w) { p20::PageTile(w, box); }), 3);
    // Number 1 was valid while the list existed, so this second refusal is due to the freed list
    // and not to the number.
    Gfx20_FreeList(&graphics);
    box.graphic = 1;
    EXPECT_EQ(Read(TILE_LIST_PAGE_GRAPHICS, 1, [&](p20::Writer& w) { p20::PageTile(w, box); }), 3);
}

TEST_F(TileOldTest, DamagedAndEmptyLists) {
    // A list of 0 tiles: the header and the checksum.
    EXPECT_EQ(Read(TILE_LIST_QST, 0, [](p20::Writer&) {}), 0);
    EXPECT_EQ(list->count, 0);
    // A scale of kind 4 has no tile: the whole list is unreadable.
    p20::QstEntry e;
    e.qst = qst[SC_ONEBYTE];
    EXPECT_EQ(Read(TILE_LIST_QST, 1, [&](p20::Writer& w) { p20::QstTile(w, e); }), 3);
    // A short entry, a stored type other than the list's, a bad checksum.
    EXPECT_EQ(Read(TILE_LIST_QST, 1, [](p20::Writer& w) { w.Sized(Bytes(54, 0)); }), 3);
    {
        // The lists in this block are read without the helper, because Read writes the same type
        // into the header that it asks for and could not produce the mismatch.
        Tile_FreeList(&list);
        Tile_NewList(&list, TILE_LIST_QST);
        p20::Writer w;
        p20::EmptyList(w, TILE_LIST_RPT);
        MemIO io(p20::kRevision, w.out);
        EXPECT_EQ(Tile_ReadOldList(list, &io, TILE_LIST_QST, nullptr, store, nullptr, nullptr), 3);
        // A second reader is needed over the same bytes, as the first has already moved on.
        MemIO again(p20::kRevision, w.out);
        EXPECT_EQ(Tile_SkipOldList(&again, TILE_LIST_QST), 3);
        p20::Writer bad;
        p20::EmptyList(bad, TILE_LIST_QST);
        // One flipped bit in the last byte spoils the checksum and leaves type and count as they
        // were.
        bad.out.back() ^= 1;
        MemIO sum(p20::kRevision, bad.out);
        EXPECT_EQ(Tile_ReadOldList(list, &sum, TILE_LIST_QST, nullptr, store, nullptr, nullptr), 3);
    }
    // Skipping passes over each entry with its blocks.
    p20::Writer w;
    p20::TileList(w, TILE_LIST_QST, 2, [&](p20::Writer& t) {
        // e still names the question on the scale that Read refused above. Skipping is given no
        // question store, so the entry's scale plays no part and the list is passed over with 0.
        e.blocks[0] = {1, 2, 3, 4};
        p20::QstTile(t, e);
        p20::QstTile(t, e);
    });
    // The second list follows directly in the same bytes. Skipping the first has to stop exactly
    // at its end, or the second header would be read from the wrong place.
    p20::TileList(w, TILE_LIST_PAGE_GRAPHICS, 1, [](p20::Writer& t) {
        p20::PageEntry g;
        g.anchor = Bytes(16, 1);
        p20::PageTile(t, g);
    });
    MemIO io(p20::kRevision, w.out);
    EXPECT_EQ(Tile_SkipOldList(&io, TILE_LIST_QST), 0);
    EXPECT_EQ(Tile_SkipOldList(&io, TILE_LIST_PAGE_GRAPHICS), 0);
    EXPECT_TRUE(io.AtEnd());
    p20::Writer shortEntry;
    p20::TileList(shortEntry, TILE_LIST_RPT, 1, [](p20::Writer& t) { t.Sized(Bytes(31, 0)); });
    MemIO cut(p20::kRevision, shortEntry.out);
    EXPECT_EQ(Tile_SkipOldList(&cut, TILE_LIST_RPT), 3);
    // A list of another type than asked is refused before reading.
    Tile_FreeList(&list);
    Tile_NewList(&list, TILE_LIST_RPT);
    // The bytes begin with a valid questionnaire list, so the refusal can only come from the
    // list's own type. This wrong call gives 1 and raises an error, where unreadable data gave 3.
    MemIO none(p20::kRevision, w.out);
    EXPECT_EQ(Tile_ReadOldList(list, &none, TILE_LIST_QST, nullptr, store, nullptr, nullptr), 1);
    EXPECT_EQ(mu.ErrStat_GetErr(0), 0xD011);
    ClearErrors();
}

} // namespace
