// Defaults of new tiles of every kind, read back as stored bytes, and the
// freeing of the blocks a record holds.
#include "tiles_fixture.h"

#include <initializer_list>
#include <vector>

#include "platform/base/codec.h"
#include "tiles/tile_ref.h"

namespace {

// One expected field of an encoded record: the low width bytes of value, lowest byte first,
// starting at off. Bytes no entry covers are expected to be zero, so the lists below name only
// non-zero fields. Width may be at most 4, since value has 32 bits.
struct Val {
    size_t off;
    int width;
    uint32_t value;
};

constexpr uint32_t A = 0x8001; // automatic, as 16 bits
constexpr uint32_t E = TILE_EMPTY_NUMBER_BITS;

// The bytes of the header of a new question-like tile of kind k.
std::vector<Val> QHead(int k) {
    // The value 0x820 holds 2 in bits 10 to 12, and 0xFFFFFF takes four bytes, FF FF FF 00.
    return {{0, 1, uint32_t(k)}, {40, 2, 4}, {42, 2, 0x820}, {52, 2, A},
            {54, 2, A},          {58, 2, A}, {60, 2, A},     {64, 4, 0xFFFFFF}};
}
// The bytes of the header of a new report tile of kind k.
std::vector<Val> RHead(int k) {
    // Bits 22 to 24 hold a numbering level plus one, so kind 15 stores 1 for level 0 and the other
    // kinds store 2 for level 1. With bit 25 that gives 0x2400000 and 0x2800000.
    uint32_t flags2 = (k == 15 ? 1u : 2u) << 22 | 1u << 25;
    // Kinds 7 and 12 each add a low bit to the common word: 0x2800008 for kind 7 and 0x2800001 for
    // kind 12.
    if (k == 7) flags2 |= 8;
    if (k == 12) flags2 |= 1;
    return {{0, 1, uint32_t(k)}, {8, 4, flags2}, {14, 2, A}, {16, 2, A},
            {20, 4, 0xFFFFFF},   {30, 2, A},     {32, 2, A}, {34, 2, A},
            {36, 2, 6},          {38, 2, 4},     {40, 2, 4}, {42, 2, 5}};
}
// A new graphic at offset g.
std::vector<Val> Graphic(size_t g) {
    // Offsets count from the start of the embedded graphic, so one list serves kinds that hold it
    // at different places. Graphic(84) yields fields at 110, 112, 114 and 132.
    return {{g + 26, 2, A}, {g + 28, 2, A}, {g + 30, 2, A}, {g + 48, 2, 3}};
}
// A new axis part at offset a.
std::vector<Val> Axis(size_t a) {
    // Relative to the part's start in the same way: Axis(76) covers 82, 84 and 88. Kind 11 holds
    // two such parts and calls this twice.
    return {{a + 6, 2, A}, {a + 8, 4, E}, {a + 12, 4, E}};
}

std::vector<Val> Join(std::initializer_list<std::vector<Val>> parts) {
    std::vector<Val> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Every non-zero byte of a new tile of each kind, from the documented defaults.
std::vector<Val> Defaults(int k) {
    switch (k) {
    case 1:
        return Join({{{0, 1, 1}, {24, 2, 4}, {28, 2, A}, {34, 2, A}, {36, 2, A}, {40, 4, 0xFFFFFF}},
                     Graphic(48)});
    case 2:
        return Join({QHead(2),
                     {{130, 2, 1},
                      {132, 2, 1},
                      {134, 2, A},
                      {180, 2, 2},
                      {182, 2, 2},
                      {184, 2, 0x282},
                      {232, 2, A},
                      {240, 2, 1},
                      {242, 2, 1},
                      {254, 2, 1},
                      {256, 2, A},
                      {258, 2, A},
                      {264, 2, 1},
                      {278, 2, A},
                      {282, 2, A},
                      {314, 2, 2},
                      {348, 2, A},
                      {352, 2, A},
                      {354, 2, A}}});
    case 3:
        return Join({QHead(3), Graphic(84)});
    case 4:
        return Join({QHead(4),
                     {{90, 2, A},
                      {92, 2, A},
                      {94, 2, A},
                      {106, 2, 1},
                      {118, 2, 2},
                      {136, 2, A},
                      {138, 2, A},
                      {152, 2, A}}});
    case 5:
        return Join({QHead(5),
                     {{90, 2, A},
                      {92, 2, A},
                      {94, 2, A},
                      {106, 2, 1},
                      {118, 2, 2},
                      {136, 2, A},
                      {138, 2, A},
                      {152, 2, A},
                      {154, 2, A},
                      {160, 2, A}}});
    case 6:
        return RHead(6);
    case 7:
        return Join({RHead(7), {{72, 2, A}, {74, 2, A}}});
    case 8:
        return Join({RHead(8), Axis(76), {{96, 4, 0x94}, {100, 2, A}}});
    case 9:
        return Join({RHead(9), {{56, 4, 1}, {82, 2, A}}});
    case 10:
        return Join({RHead(10), {{56, 4, 0x15}}, Axis(80), {{100, 2, A}}});
    case 11:
        return Join({RHead(11), {{56, 4, 0x4D}}, Axis(68), Axis(88), {{108, 2, A}}});
    case 12:
        return Join({RHead(12), {{60, 4, 9}, {108, 2, A}, {110, 2, A}, {114, 2, A}, {116, 2, A}}});
    case 13:
        return Join(
            {RHead(13),
             {{60, 4, 3}, {84, 4, 8}, {88, 4, 32}, {96, 4, E}, {100, 4, E}, {104, 4, 255}}});
    case 14:
        return Join({RHead(14), {{56, 4, 3}}, Axis(80), {{100, 2, A}}});
    case 15:
        return Join({RHead(15), Graphic(56)});
    case 16:
        // Only the kind byte of a new kind 16 tile is non-zero.
        return {{0, 1, 16}};
    }
    return {};
}

std::vector<uint8_t> Encode(const void* rcd) {
    // The length comes from the kind stored in the record itself, so the record must already carry
    // a valid kind.
    std::vector<uint8_t> out(Tile_RcdSize(Tile_RcdKind(rcd)));
    Tile_EncodeRcd(rcd, out.data(), out.size());
    return out;
}

} // namespace

using TileRcdTest = TilesTest;

TEST_F(TileRcdTest, NewTileOfEveryKindHasItsDefaults) {
    for (int k = 1; k <= 16; k++) {
        SCOPED_TRACE("kind " + std::to_string(k));
        TILE_REF r;
        Tile_NewRef(&r, k, 1, nullptr, nullptr);
        ASSERT_EQ(mu.ErrStat_HowMany(), 0);
        ASSERT_NE(r.owned, nullptr);
        std::vector<uint8_t> want(Tile_RcdSize(k), 0);
        for (const Val& v : Defaults(k)) {
            // Spreads the value over its bytes, lowest first: 0x8001 at offset 52 puts 01 in byte
            // 52 and 80 in byte 53.
            for (int b = 0; b < v.width; b++)
                want[v.off + size_t(b)] = uint8_t(v.value >> (8 * b));
        }
        std::vector<uint8_t> got = Encode(r.owned);
        for (size_t i = 0; i < want.size(); i++)
            EXPECT_EQ(got[i], want[i]) << "byte " << i;
        // The reference owns the new record, so this frees the record too and clears owned.
        Tile_FreeSubRcds(&r);
        EXPECT_EQ(r.owned, nullptr);
    }
    EXPECT_EQ(Blocks(), 0) << "every new record was freed";
}

TEST_F(TileRcdTest, NumberingLevelsOfNewTiles) {
    TILE_REF q, f6, f15;
    Tile_NewRef(&q, TILE_KIND_QST, 1, nullptr, nullptr);
    Tile_NewRef(&f6, TILE_KIND_FIG_TEXT, 1, nullptr, nullptr);
    Tile_NewRef(&f15, TILE_KIND_RPT_GRAPHIC, 1, nullptr, nullptr);
    // The field stores the level plus one, so a stored 2 reads back as level 1.
    EXPECT_EQ(((q.qhead->flags2 >> 10) & 7) - 1, 1u);
    EXPECT_EQ(((f6.rhead->flags2 >> 22) & 7) - 1, 1u);
    EXPECT_EQ((f15.rhead->flags2 >> 22) & 7, 1u) << "stored level 0 + 1";
    Tile_FreeSubRcds(&q);
    Tile_FreeSubRcds(&f6);
    Tile_FreeSubRcds(&f15);
}

TEST_F(TileRcdTest, InitialisersRefuseNullAndBadKinds) {
    TILE_QHEAD h;
    // Filled with a non-zero pattern, so that zeros found afterwards must come from the
    // initialiser and not from the stack.
    std::memset(&h, 0x77, sizeof h);
    // Kind 6 has a report header, so the question header initialiser refuses it, yet it has
    // cleared the record by then.
    Tile_InitQHead(&h, 6);
    EXPECT_EQ(Stack(), (Pairs{{0x3BA4, 0xD005}}));
    EXPECT_EQ(h.kind, 0) << "the record stays zero-filled";
    EXPECT_EQ(h.width, 0);
    // The error must be cleared before the next step, because a pending one makes an initialiser
    // return without doing its work, as the last step shows.
    Clear();
    Tile_InitGraphic(nullptr);
    EXPECT_EQ(Stack(), (Pairs{{0x3BAC, 0xD003}}));
    Clear();
    // A pending error: nothing changes, the source is pushed.
    mu._ErrStat_report(0x1234, 0xD011);
    TILE_OUTLINE o{};
    Tile_InitOutline(&o);
    EXPECT_EQ(o.bgColour, 0u);
    EXPECT_EQ(Stack(), (Pairs{{0x1234, 0xD011}, {0x3BAB, 0xD011}}));
    Clear();
}

TEST_F(TileRcdTest, FreersReleaseEveryBlockOfTheirKind) {
    // Kind 4: paragraph, answer area and header blocks; its tail holds none.
    TILE_REF q;
    Tile_NewRef(&q, TILE_KIND_QST, 1, nullptr, nullptr);
    // Taken after the tile is created, so the count already includes the record and the later
    // comparison covers only the four blocks added below.
    int base = Blocks();
    q.qhead->cache72 = Block(8);
    q.para->cache20 = Block(8);
    q.para->cache24 = Block(12);
    q.ans->boxRects = Block(32);
    // Frees the blocks but keeps the record, and nulls the pointers so that the Tile_FreeSubRcds
    // call below does not free them a second time.
    Tile_FreeQst(q.qst);
    EXPECT_EQ(Blocks(), base);
    EXPECT_EQ(PtrOf(q.para->cache20), nullptr);
    EXPECT_EQ(PtrOf(q.ans->boxRects), nullptr);
    Tile_FreeSubRcds(&q);

    // Kind 5 with its box layout, kind 1 with its anchor, kind 16.
    TILE_REF b, g, s;
    Tile_NewRef(&b, TILE_KIND_QST_BOXES, 1, nullptr, nullptr);
    Tile_NewRef(&g, TILE_KIND_PAGE_GRAPHIC, 1, nullptr, nullptr);
    Tile_NewRef(&s, TILE_KIND_SMALL, 1, nullptr, nullptr);
    b.box->textWrap = Block(4);
    b.box->boxOrder = Block<uint8_t>(4);
    b.box->boxBits1 = Block<uint8_t>(4);
    b.box->boxBits2 = Block<uint8_t>(4);
    b.box->listBuf = Block(4);
    g.graphic->text = Block<char>(8, 0);
    g.pageGraphic->anchor = Block<TILE_ANCHOR>(int(sizeof(TILE_ANCHOR)), 0);
    s.small->text = Block<char>(8, 0);
    s.small->block = Block(8);
    Tile_FreeSubRcds(&b);
    Tile_FreeSubRcds(&g);
    Tile_FreeSubRcds(&s);
    EXPECT_EQ(Blocks(), 0);
}

TEST_F(TileRcdTest, GridFreesItsPartAndEachColumnsBlocks) {
    TILE_REF r;
    Tile_NewRef(&r, TILE_KIND_GRID, 1, nullptr, nullptr);
    TILE_GRID* t = r.grid;
    // Must match the two elements in each of the per-column arrays allocated below.
    t->colCount = 2;
    t->rowList = Block<int16_t>(4, 0);
    t->colList = Block<int16_t>(4, 0);
    // A slot other than the first is filled here and in p320, so the freeing has to look beyond
    // slot 0.
    t->p136[1] = Block(4);
    t->p320[3] = Block(12);
    t->text228 = Block(6);
    t->colAnsAreas = Block<ANS_AREA>(2 * int(sizeof(ANS_AREA)), 0);
    t->colTails = Block<QST_TAIL>(2 * int(sizeof(QST_TAIL)), 0);
    t->colBoxes = Block<BOX_LAYOUT>(2 * int(sizeof(BOX_LAYOUT)), 0);
    for (int c = 0; c < 2; c++) {
        // These blocks are reachable only through the column arrays, so they must be freed before
        // the arrays are. Each column adds three.
        t->colAnsAreas[c].boxRects = Block(16);
        t->colBoxes[c].boxOrder = Block<uint8_t>(4);
        t->colBoxes[c].boxBits2 = Block<uint8_t>(4);
    }
    Tile_FreeSubRcds(&r);
    // Covers fourteen blocks, eight held by the grid directly and six by its columns, as well as
    // the record.
    EXPECT_EQ(Blocks(), 0);
}

TEST_F(TileRcdTest, DecodedRecordHoldsNoPointers) {
    // Bytes of a kind-3 tile whose stored pointers are all ones: the decoded
    // record frees nothing.
    std::vector<uint8_t> in(148, 0);
    in[0] = 3;
    // The last three offsets lie inside the graphic, which starts at 84 in this kind: 120, 136 and
    // 140.
    for (size_t off : {72u, 80u, 84u + 36u, 84u + 52u, 84u + 56u})
        pbase::StoreU32(&in[off], ~0u);
    void* rec = nullptr;
    // The size in memory is asked for separately from the 148 stored bytes, as the two forms of a
    // record need not be equally long.
    mu.ShoAlloc(&rec, int32_t(Tile_RcdMemSize(3)));
    ASSERT_EQ(Tile_DecodeRcd(in.data(), in.size(), rec), 0);
    TILE_REF r;
    // Binding as a new reference hands the record over to r, which is why the final free releases
    // it as well.
    ASSERT_EQ(Tile_BindNewRef(&r, 3, rec), 0);
    EXPECT_EQ(PtrOf(r.graphic->text), nullptr);
    EXPECT_EQ(PtrOf(r.qhead->cache72), nullptr);
    // Had the all-ones values survived decoding, this call would pass them to the allocator as
    // blocks to free.
    Tile_FreeSubRcds(&r);
    EXPECT_EQ(Blocks(), 0);
}
