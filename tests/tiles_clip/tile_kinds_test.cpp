// Streams of every tile kind: their layout against the documented offsets,
// the fix-ups of a read, graphics taking the target's kind, and the refusal
// of foreign and malformed streams (with a fixed-seed mutation run). Question
// and grid tiles carry the real items of the project's questions and grids.
#include <algorithm>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "../tiles/txsty_fixture.h"
#include "appstate/appglob.h"
#include "platform/base/codec.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/system.h"
#include "project/project.h"
#include "questionnaire/lang_file.h"
#include "questionnaire/qst_clip.h"
#include "tests/questionnaire_store/store_fixture.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_access.h"
#include "tiles/tile_clip.h"
#include "tiles/tile_ref.h"
#include "tiles/tile_rpt.h"
#include "tiles/tile_stream.h"
#include "tiles/txsty.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kFull = 0xC123;

// What the figure paste gives.
struct Seen {
    int figResult = 21;
} gSeen;

// The picture and figure items stand in as a letter and the i16 number: 3
// bytes each.
int ItemSize(int) {
    return 3;
}
void PutItem(uint8_t** c, char letter, int n) {
    (*c)[0] = uint8_t(letter);
    pbase::StoreI16(*c + 1, int16_t(n));
    *c += 3;
}
// Reads the letter's item, giving its number + 10; -2 for another letter.
int GetItem(const uint8_t** c, const uint8_t* end, char letter) {
    if (end - *c < 3 || (*c)[0] != uint8_t(letter)) return -2;
    int n = pbase::LoadI16(*c + 1);
    *c += 3;
    return n + 10;
}

const TILE_CLIP_HOOKS kHooks = {
    ItemSize,
    [](uint8_t** c, int n) { PutItem(c, 'P', n); },
    [](const uint8_t** c, const uint8_t* e, char*) { return GetItem(c, e, 'P'); },
    ItemSize,
    [](uint8_t** c, int n) { PutItem(c, 'F', n); },
    [](const uint8_t** c, const uint8_t* e, char* msg) {
        if (gSeen.figResult < 0) {
            std::strcpy(msg, "figures");
            return gSeen.figResult;
        }
        int r = GetItem(c, e, 'F');
        return r < 0 ? r : gSeen.figResult;
    },
};

Bytes I32(int32_t v) {
    Bytes b(4);
    pbase::StoreI32(b.data(), v);
    return b;
}
void Append(Bytes& to, const Bytes& b) {
    to.insert(to.end(), b.begin(), b.end());
}
// A block: its i32 length and the bytes.
Bytes Blk(const std::string& s) {
    Bytes b = I32(int32_t(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    return b;
}

// Tiles are read into the project's store, for its questionnaire document
// and its tile list, with a window for the paste's messages.
class TileKindsTest : public TilesProjectTest {
protected:
    void SetUp() override {
        TilesProjectTest::SetUp();
        pui::EnsureApp();
        App_GetStart()->clipFormatFull = uint16_t(kFull);
        std::string err;
        ASSERT_TRUE(pui::AddResourceText("dialog 9951 \"Owner\" 300 200 { }", "kinds", &err))
            << err;
        ASSERT_TRUE(owner.Create());
        // As after the language header of a one-language block.
        LANG_TABLE* langs = Lang_ProjectTable();
        ASSERT_NE(langs, nullptr);
        langs->pastedCount = 1;
        langs->pasteMap[0] = 0;
        TxSty_NewList(&styles);
        TxSty_AddDefaults(styles, 0, 0);
        gSeen = Seen{};
        Tile_SetClipHooks(&kHooks);
        TestCounts_Install(Store()->scales);
        ASSERT_EQ(Tile_NewList(&list, TILE_LIST_QST), 0);
        ctx.store = Store();
        ctx.styles = styles;
        ctx.doc = AddDoc(DOC_QSTNR);
        ASSERT_GT(ctx.doc, 0);
        ctx.document = Doc(ctx.doc);
        ctx.window = &owner;
        ctx.list = list;
        ctx.mode = 2;
        ctx.targetKind = TILE_KIND_INLINE;
        std::memset(msg, 0, sizeof msg);
    }
    void TearDown() override {
        App_SetObjCountHooks(nullptr);
        for (TILE_REF& r : refs)
            if (r.owned) Tile_FreeSubRcds(&r);
        Tile_FreeList(&list);
        Tile_SetClipHooks(nullptr);
        TxSty_FreeList(&styles);
        owner.DestroyWindow();
        TilesProjectTest::TearDown();
        App_GetStart()->clipFormatFull = 0;
    }
    // A question on a new scale of the kind; its number.
    int Question(int scaleKind, const char* text) {
        return Fixture_AddQ(Store(), Fixture_AddScale(Store(), scaleKind), text);
    }
    // A grid of one row over new check-box questions, one a column; its
    // number.
    int Grid(int cols) {
        std::vector<int16_t> cells;
        for (int c = 0; c < cols; ++c)
            cells.push_back(int16_t(Question(SC_CHECKBOX, "Cell")));
        GRID_RCD g;
        Grid_Init(&g, "Grid", nullptr);
        g.rows = 1;
        g.cols = int16_t(cols);
        g.matrix = Block<int16_t>(int(cells.size() * 2));
        std::memcpy(g.matrix, cells.data(), cells.size() * 2);
        int n = Grid_Add(Store(), &g);
        if (n) Grid_LinkQsts(Store(), n);
        return n;
    }
    // The question and grid clipboard's items of question or grid n.
    Bytes Item(int (*size)(QST_STORE*, uint32_t, int),
               void (*write)(QST_STORE*, uint32_t, uint8_t**, int), int n) {
        Bytes b(size_t(size(Store(), kFull, n)));
        uint8_t* p = b.data();
        write(Store(), kFull, &p, n);
        EXPECT_EQ(p, b.data() + b.size());
        return b;
    }
    Bytes QstItem(int n) { return Item(Qst_SizeClip, Qst_ToClip, n); }
    Bytes GridItem(int n) { return Item(Grid_SizeClip, Grid_ToClip, n); }
    // Shows question or grid n in the target list.
    void Show(int kind, int n) {
        TILE_REF r;
        Tile_NewRef(&r, kind, 1, nullptr, nullptr);
        if (kind == TILE_KIND_GRID)
            r.grid->gridNum = int16_t(n);
        else if (kind == TILE_KIND_QST_BOXES)
            r.qstBoxes->qstNum = int16_t(n);
        else
            r.qst->qstNum = int16_t(n);
        Tile_Insert(list, &r, list->count + 1, 0, nullptr, ctx.doc, 1, 0);
    }
    // A new tile of a kind, owned by the test.
    TILE_REF& New(int kind) {
        refs.emplace_back();
        Tile_NewRef(&refs.back(), kind, 1, nullptr, nullptr);
        return refs.back();
    }
    char* Text(const char* s) {
        char* t = nullptr;
        mu.ShoStrCpy(&t, s);
        return t;
    }
    uint8_t* Blob(const std::string& s) {
        auto* b = Block<uint8_t>(int(s.size()));
        std::memcpy(b, s.data(), s.size());
        return b;
    }
    // The kind's stream as the writer makes it, checked against its size.
    Bytes Write(const TILE_REF& r) {
        const void* rcd = Tile_RefRcd(&r);
        int n = Tile_RcdClipSize(rcd, styles, Store(), kFull);
        Bytes b(size_t(n) + 8, 0xEE);
        uint8_t* p = b.data();
        Tile_RcdToClip(rcd, styles, Store(), kFull, &p);
        EXPECT_EQ(p - b.data(), n) << "kind " << Tile_GetKind(&r);
        EXPECT_EQ(b[size_t(n)], 0xEE);
        b.resize(size_t(n));
        return b;
    }
    int Read(const Bytes& b, int kind, TILE_REF& out, const uint8_t** at = nullptr) {
        const uint8_t* p = b.data();
        int r = Tile_KindFromClip(&out, kind, kFull, &p, b.data() + b.size(), &ctx, msg);
        if (at) *at = p;
        return r;
    }
    Bytes StyleItem(int n) {
        Bytes b(size_t(TxSty_ClipSize(styles, kFull, n)));
        uint8_t* p = b.data();
        TxSty_ToClip(styles, kFull, &p, n);
        return b;
    }
    // The stored record of a new tile of the kind.
    Bytes Record(int kind) {
        TILE_REF& r = New(kind);
        Bytes b(Tile_RcdSize(kind));
        Tile_EncodeRcd(Tile_RefRcd(&r), b.data(), b.size());
        return b;
    }
    Bytes Tagged(uint32_t tag, const Bytes& rcd) {
        Bytes b(6, 0);
        pbase::StoreU32(b.data(), tag);
        Append(b, rcd);
        return b;
    }

    pui::Dialog owner{9951};
    TXSTY_LIST* styles = nullptr;
    TILE_LIST* list = nullptr;
    TILE_PASTE_CTX ctx{};
    char msg[80];
    std::deque<TILE_REF> refs;
};

// ---- Layout of the writer ----

TEST_F(TileKindsTest, QuestionTilesFollowTheLayout) {
    Question(SC_NUMBERS, "Age?");
    const int q = Question(SC_CHECKBOX, "Colours?");
    const Bytes item = QstItem(q);
    ASSERT_GT(item.size(), 1u);
    for (int kind : {4, 5}) {
        SCOPED_TRACE(kind);
        TILE_REF& r = New(kind);
        if (kind == 4)
            r.qst->qstNum = int16_t(q);
        else
            r.qstBoxes->qstNum = int16_t(q);
        r.para->textStyle = 3;
        r.ans->labelStyle = 4;
        if (kind == 5) {
            r.box->boxOrder = Blob("abcd");
            r.box->boxBits2 = Blob("cdef");
        }
        Bytes b = Write(r);
        size_t rec = kind == 4 ? 156 : 204;
        Bytes s3 = StyleItem(3), s4 = StyleItem(4);
        size_t boxes = kind == 5 ? 4 + 4 + 4 + 4 + 4 : 0;
        ASSERT_EQ(b.size(), 6 + rec + item.size() + s3.size() + s4.size() + boxes);
        EXPECT_EQ(pbase::LoadU32(b.data()), 0x8000u);
        EXPECT_EQ(b[6], kind);
        EXPECT_EQ(pbase::LoadI16(&b[6 + 84]), q);
        size_t at = 6 + rec;
        EXPECT_TRUE(std::equal(item.begin(), item.end(), b.begin() + long(at)));
        at += item.size();
        EXPECT_TRUE(std::equal(s3.begin(), s3.end(), b.begin() + long(at)));
        at += s3.size();
        EXPECT_TRUE(std::equal(s4.begin(), s4.end(), b.begin() + long(at)));
        at += s4.size();
        if (kind == 5) {
            Bytes tail = Blk("abcd");
            Append(tail, I32(0));
            Append(tail, Blk("cdef"));
            EXPECT_EQ(Bytes(b.begin() + long(at), b.end()), tail);
        }
    }
}

// A grid of two columns: the record, the grid item, the seven blocks (the
// per-column arrays in their stored widths), per column its label style and
// three box blocks, then five blocks.
TEST_F(TileKindsTest, GridTileFollowsTheLayout) {
    const int grid = Grid(2);
    const Bytes item = GridItem(grid);
    ASSERT_GT(item.size(), 1u);
    TILE_REF& r = New(2);
    TILE_GRID* g = r.grid;
    g->gridNum = int16_t(grid);
    g->rowCount = 1;
    g->colCount = 2;
    g->rowList = Block<int16_t>(4, 1);
    g->colList = Block<int16_t>(4, 2);
    g->colAnsAreas = Block<ANS_AREA>(2 * int(sizeof(ANS_AREA)), 0);
    g->colTails = Block<QST_TAIL>(2 * int(sizeof(QST_TAIL)), 0);
    g->colBoxes = Block<BOX_LAYOUT>(2 * int(sizeof(BOX_LAYOUT)), 0);
    g->colAnsAreas[0].labelStyle = 2;
    g->colAnsAreas[1].labelStyle = 5;
    g->colAnsAreas[1].ansHeight = 0x01020304;
    g->colBoxes[1].boxBits1 = Blob("wxyz");
    g->p188[4] = Blob("tail");
    Bytes b = Write(r);
    EXPECT_EQ(b[6], 2);
    EXPECT_EQ(pbase::LoadI16(&b[6 + 86]), grid);
    size_t at = 6 + 356;
    EXPECT_TRUE(std::equal(item.begin(), item.end(), b.begin() + long(at)));
    at += item.size();
    EXPECT_EQ(pbase::LoadI32(&b[at]), 4); // 92 row list
    at += 4 + 4;
    EXPECT_EQ(pbase::LoadI32(&b[at]), 0); // 96
    at += 4;
    EXPECT_EQ(pbase::LoadI32(&b[at]), 4);  // 104 column list
    at += 4 + 4 + 4;                       // and 108
    ASSERT_EQ(pbase::LoadI32(&b[at]), 72); // 116: two answer areas of 36
    EXPECT_EQ(pbase::LoadI16(&b[at + 4 + 36 + 2]), 5);
    EXPECT_EQ(pbase::LoadI32(&b[at + 4 + 36 + 28]), 0x01020304);
    at += 4 + 72;
    EXPECT_EQ(pbase::LoadI32(&b[at]), 8); // 120: two tails of 4
    at += 4 + 8;
    EXPECT_EQ(pbase::LoadI32(&b[at]), 104); // 124: two box layouts of 52
    at += 4 + 104;
    Bytes s2 = StyleItem(2), s5 = StyleItem(5);
    EXPECT_TRUE(std::equal(s2.begin(), s2.end(), b.begin() + long(at)));
    at += s2.size() + 12;
    EXPECT_TRUE(std::equal(s5.begin(), s5.end(), b.begin() + long(at)));
    at += s5.size();
    Bytes col2 = I32(0);
    Append(col2, Blk("wxyz"));
    Append(col2, I32(0));
    Append(col2, I32(0));
    Append(col2, I32(0));
    Append(col2, I32(0));
    Append(col2, I32(0));
    Append(col2, Blk("tail"));
    EXPECT_EQ(Bytes(b.begin() + long(at), b.end()), col2);
}

TEST_F(TileKindsTest, ReportTilesFollowTheLayout) {
    const size_t sizes[] = {88, 80, 108, 88, 108, 116, 120, 108, 108, 120};
    for (int kind = 6; kind <= 15; ++kind) {
        SCOPED_TRACE(kind);
        TILE_REF& r = New(kind);
        r.rhead->figNum = 7;
        r.rhead->breakLists = Blob("partsrun");
        Bytes content;
        if (kind == 15) {
            r.graphic->flags = uint16_t(r.graphic->flags & ~7u); // text
            r.graphic->text = Text("Hi");
            r.graphic->textStyle = 1;
            content = I32(mu.ShoSize(r.graphic->text));
            content.insert(content.end(), r.graphic->text,
                           r.graphic->text + mu.ShoSize(r.graphic->text));
            Append(content, StyleItem(1));
        }
        Bytes b = Write(r);
        size_t rec = sizes[kind - 6];
        EXPECT_EQ(pbase::LoadU32(b.data()), 0x10000u);
        EXPECT_EQ(b[6], kind);
        size_t at = 6 + rec;
        if (kind < 15) {
            EXPECT_EQ(b[at], 'F');
            EXPECT_EQ(pbase::LoadI16(&b[at + 1]), 7);
            at += 3;
        }
        Bytes rest = Blk("partsrun");
        Append(rest, content);
        EXPECT_EQ(Bytes(b.begin() + long(at), b.end()), rest);
    }
}

TEST_F(TileKindsTest, WholeTileHasItsKindByteFirst) {
    TILE_REF& r = New(3);
    r.graphic->flags = uint16_t((r.graphic->flags & ~7u) | 2); // a line
    int n = Tile_SizeClip(&r, kFull);
    EXPECT_EQ(n, 1 + 154);
    Bytes b(static_cast<size_t>(n));
    uint8_t* p = b.data();
    Tile_ToClip(&r, kFull, &p);
    EXPECT_EQ(p - b.data(), n);
    EXPECT_EQ(b[0], 3);
    EXPECT_EQ(pbase::LoadU32(&b[1]), 0x8000u);
    EXPECT_EQ(Tile_SizeClip(&r, 0x1234), 0);

    TILE_REF invalid{};
    EXPECT_EQ(Tile_SizeClip(&invalid, kFull), 0);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
    Tile_SetClipHooks(nullptr); // no figure module: a figure tile cannot go
    TILE_REF& fig = New(7);
    EXPECT_EQ(Tile_SizeClip(&fig, kFull), 0);
    // Reported as a missing operation under the figure tile's size.
    EXPECT_EQ(Stack().front(), std::make_pair(uint16_t(0x3A81), uint16_t(0xD013)));
    EXPECT_EQ(TopErr(), 0xD013);
    Clear();
}

// ---- Reading ----

// A page graphic of the documented layout, pasted where graphics are
// in-line: it arrives as an ordinary kind-3 tile with the same text, style
// and outline and default position fields.
TEST_F(TileKindsTest, TextGraphicIsRebuiltInTheTargetKind) {
    Bytes rec = Record(1);
    rec[24 + 1] = 0x1F;                         // automatic type, bits 8-12
    pbase::StoreU16(&rec[48 + 24], 0);          // text
    pbase::StoreI32(&rec[4 + 4], 5000);         // left
    pbase::StoreU16(&rec[32], 0x0042);          // outline flags
    pbase::StoreU32(&rec[32 + 12], 0x00ABCDEF); // line colour
    pbase::StoreI16(&rec[48 + 48], 7);          // text style, replaced
    Bytes s = Tagged(0x4000, rec);
    Append(s, Blk(std::string("Hello", 6)));
    Append(s, StyleItem(3));
    for (int target : {1, 3, 15}) {
        SCOPED_TRACE(target);
        ctx.targetKind = target;
        TILE_REF r{};
        const uint8_t* end = nullptr;
        ASSERT_EQ(Read(s, 1, r, &end), 0);
        refs.push_back(r);
        EXPECT_EQ(end, s.data() + s.size());
        ASSERT_EQ(Tile_GetKind(&r), target);
        ASSERT_NE(r.graphic, nullptr);
        EXPECT_STREQ(r.graphic->text, "Hello");
        EXPECT_EQ(r.graphic->textStyle, 3);
        TILE_OUTLINE* o = target == 1   ? &r.pageGraphic->outline
                          : target == 3 ? &r.inl->head.outline
                                        : &r.rptGraphic->head.outline;
        EXPECT_EQ(o->flags, 0x0042);
        EXPECT_EQ(o->lineColour, 0x00ABCDEFu);
        if (target == 1) {
            EXPECT_EQ(r.pageGraphic->pos.left, 5000);
            EXPECT_EQ((r.pageGraphic->flags >> 8) & 0x1F, 0);
        } else {
            TILE_POS pos;
            Tile_GetPos(&r, &pos);
            EXPECT_EQ(pos.left, 0);
        }
    }
}

// "Paste Same Questions" (mode 1) reuses the identical question; Paste (2)
// where the list shows it inserts a copy before the question it is given.
TEST_F(TileKindsTest, QuestionTileTakesThePastedQuestionAndStyles) {
    const int before = Question(SC_NUMBERS, "Age?");
    const int q = Question(SC_CHECKBOX, "Colours?");
    Show(TILE_KIND_QST_BOXES, q);
    ctx.qstBefore = before;
    Bytes rec = Record(5);
    pbase::StoreU16(&rec[42], 0x001F); // automatic type
    pbase::StoreI16(&rec[84], int16_t(q));
    Bytes s = Tagged(0x8000, rec);
    Append(s, QstItem(q));
    Append(s, StyleItem(3));
    Append(s, StyleItem(1));
    Append(s, Blk("ab"));
    Append(s, I32(0));
    Append(s, Blk("c"));
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        ctx.mode = mode;
        const int count = Store()->count;
        TILE_REF r{};
        ASSERT_EQ(Read(s, 5, r), 0) << msg;
        refs.push_back(r);
        ASSERT_EQ(Tile_GetKind(&r), TILE_KIND_QST_BOXES);
        EXPECT_EQ(Store()->count, count + (mode == 2 ? 1 : 0));
        EXPECT_EQ(r.qstBoxes->qstNum, mode == 2 ? before : q);
        EXPECT_STREQ(Qst_GetText(Qst_Get(Store(), r.qstBoxes->qstNum), 0, 1), "Colours?");
        EXPECT_EQ(r.para->textStyle, 3);
        EXPECT_EQ(r.ans->labelStyle, 1);
        EXPECT_EQ(r.qhead->flags2 & 0x1F, 0);
    }
}

// A question tile with boxes whose question takes a number is fitted to its
// scale for the target document: it arrives as a plain question tile. With
// no document there is nothing to fit it to.
TEST_F(TileKindsTest, QuestionTileIsFittedToItsScaleForTheDocument) {
    const int q = Question(SC_NUMBERS, "Age?");
    Bytes rec = Record(5);
    pbase::StoreI16(&rec[84], int16_t(q));
    Bytes s = Tagged(0x8000, rec);
    Append(s, QstItem(q));
    Append(s, StyleItem(1));
    Append(s, StyleItem(1));
    Append(s, Blk("ab"));
    Append(s, I32(0));
    Append(s, Blk("c"));
    const int doc = ctx.doc;
    for (int target : {doc, 0}) {
        SCOPED_TRACE(target);
        ctx.doc = target;
        TILE_REF r{};
        ASSERT_EQ(Read(s, 5, r), 0) << msg;
        refs.push_back(r);
        EXPECT_EQ(Tile_GetQstNum(&r), q);
        ASSERT_EQ(Tile_GetKind(&r), target ? TILE_KIND_QST : TILE_KIND_QST_BOXES);
        if (target) continue;
        // Unfitted, the box blocks stay as they came.
        ASSERT_GE(mu.ShoSize(r.box->boxOrder), 2);
        EXPECT_EQ(std::memcmp(r.box->boxOrder, "ab", 2), 0);
        EXPECT_EQ(PtrOf(r.box->boxBits1), nullptr);
        EXPECT_EQ(r.box->boxBits2[0], 'c');
    }
}

TEST_F(TileKindsTest, GridTileIsBoundAndAskedForLayout) {
    const int grid = Grid(1);
    Show(TILE_KIND_GRID, grid);
    const int slots = Store()->gridSlots;
    TILE_REF& w = New(2);
    w.grid->gridNum = int16_t(grid);
    w.grid->colCount = 1;
    w.grid->colAnsAreas = Block<ANS_AREA>(int(sizeof(ANS_AREA)), 0);
    w.grid->colBoxes = Block<BOX_LAYOUT>(int(sizeof(BOX_LAYOUT)), 0);
    w.grid->colAnsAreas[0].labelStyle = 4;
    w.grid->colBoxes[0].boxBits2 = Blob("k");
    w.grid->colList = Block<int16_t>(2, 1);
    Bytes s = Write(w);
    TILE_REF r{};
    ASSERT_EQ(Read(s, 2, r), 0);
    refs.push_back(r);
    // Shown in the list already: Paste adds a copy of the grid, in the next
    // slot.
    EXPECT_EQ(r.grid->gridNum, grid + 1);
    EXPECT_EQ(Store()->gridSlots, slots);
    EXPECT_EQ(r.grid->colAnsAreas[0].labelStyle, 4);
    EXPECT_EQ(r.grid->colBoxes[0].boxBits2[0], 'k');
    EXPECT_EQ(r.walk.flags & 3, 3);
    EXPECT_EQ(Tile_GetUpdFlags(&r) & 4, 4);
}

TEST_F(TileKindsTest, FigureTileTakesANewFigureOrStopsAtTheLimit) {
    TILE_REF& w = New(8);
    w.rhead->figNum = 3;
    w.rhead->flags2 |= 0x1Fu << 12;
    Bytes s = Write(w);
    TILE_REF r{};
    ASSERT_EQ(Read(s, 8, r), 0);
    refs.push_back(r);
    EXPECT_EQ(r.rhead->figNum, 21);
    EXPECT_EQ((r.rhead->flags2 >> 12) & 0x1F, 0u);

    gSeen.figResult = -1;
    int blocks = Blocks();
    TILE_REF l{};
    EXPECT_EQ(Read(s, 8, l), -1);
    EXPECT_STREQ(msg, "figures");
    EXPECT_EQ(l.owned, nullptr);
    EXPECT_EQ(Blocks(), blocks);

    // Without the figure module the read is a fault of the program, not a
    // foreign item: reported.
    Tile_SetClipHooks(nullptr);
    TILE_REF m{};
    EXPECT_EQ(Read(s, 8, m), 0);
    EXPECT_EQ(Stack().front(), std::make_pair(uint16_t(0x3B6A), uint16_t(0xD013)));
    Clear();
    refs.push_back(m);
}

// ---- Foreign and malformed data ----

TEST_F(TileKindsTest, ForeignItemLeavesTheCursorAtIt) {
    Bytes page = Tagged(0x4000, Record(1));
    Bytes wrongKind = Tagged(0x8000, Record(4)); // a question where kind 3 is expected
    int blocks = Blocks();
    for (const Bytes* s : {&page, &wrongKind}) {
        TILE_REF r{};
        const uint8_t* at = nullptr;
        EXPECT_EQ(Read(*s, 3, r, &at), -2);
        EXPECT_EQ(at, s->data());
        EXPECT_EQ(r.owned, nullptr);
    }
    EXPECT_EQ(Blocks(), blocks);
}

// Short streams, lengths running past the end, texts without their zero,
// column counts the arrays do not hold: refused, nothing kept.
TEST_F(TileKindsTest, MalformedStreamsAreRefused) {
    Bytes text = Tagged(0x8000, Record(3));
    Append(text, Blk(std::string("Hi", 3)));
    Append(text, StyleItem(1));
    TILE_REF& g = New(2);
    g.grid->gridNum = int16_t(Grid(1));
    const size_t item = GridItem(g.grid->gridNum).size();
    g.grid->colCount = 1;
    g.grid->colAnsAreas = Block<ANS_AREA>(int(sizeof(ANS_AREA)), 0);
    g.grid->colBoxes = Block<BOX_LAYOUT>(int(sizeof(BOX_LAYOUT)), 0);
    g.grid->colList = Block<int16_t>(2, 1);
    g.grid->colAnsAreas[0].labelStyle = 1;
    Bytes grid = Write(g);

    struct Case {
        const char* what;
        int kind;
        Bytes bytes;
    };
    std::vector<Case> cases;
    Bytes noZero = text;
    noZero[6 + 148 + 4 + 2] = 'x';
    cases.push_back({"text without its zero", 3, noZero});
    Bytes longText = text;
    pbase::StoreI32(&longText[6 + 148], 1 << 30);
    cases.push_back({"text longer than the data", 3, longText});
    Bytes manyCols = grid;
    pbase::StoreI16(&manyCols[6 + 100], 30000);
    cases.push_back({"more columns than entries", 2, manyCols});
    Bytes negCols = grid;
    pbase::StoreI16(&negCols[6 + 100], -1);
    cases.push_back({"negative column count", 2, negCols});
    Bytes oddAreas = grid;
    // After the grid item: blocks of 4, 4, 4 + 4 (the column list), 4.
    pbase::StoreI32(&oddAreas[6 + 356 + item + 4 + 4 + 8 + 4], 35);
    cases.push_back({"answer areas not whole", 2, oddAreas});
    for (size_t n = 1; n < text.size(); ++n)
        cases.push_back({"short text graphic", 3, Bytes(text.begin(), text.begin() + long(n))});
    for (size_t n = 1; n < grid.size(); ++n)
        cases.push_back({"short grid", 2, Bytes(grid.begin(), grid.begin() + long(n))});

    int blocks = Blocks();
    for (const Case& c : cases) {
        TILE_REF r{};
        EXPECT_LT(Read(c.bytes, c.kind, r), 0) << c.what << " " << c.bytes.size();
        EXPECT_EQ(r.owned, nullptr) << c.what;
        ASSERT_EQ(mu.ErrStat_HowMany(), 0) << c.what;
    }
    EXPECT_EQ(Blocks(), blocks);
}

// Random changes to valid streams of several kinds: every read ends, within
// the data, either with a tile or refused, and leaves nothing behind.
TEST_F(TileKindsTest, MutatedStreamsNeverReadOutside) {
    std::vector<std::pair<int, Bytes>> streams;
    {
        TILE_REF& t = New(1);
        t.pageGraphic->graphic.flags &= uint16_t(~7u);
        t.pageGraphic->graphic.text = Text("Page text");
        t.pageGraphic->graphic.textStyle = 2;
        streams.emplace_back(1, Write(t));
    }
    {
        TILE_REF& t = New(5);
        t.para->textStyle = 1;
        t.ans->labelStyle = 2;
        t.box->boxOrder = Blob("0123");
        streams.emplace_back(5, Write(t));
    }
    {
        TILE_REF& t = New(2);
        t.grid->gridNum = int16_t(Grid(2));
        t.grid->rowCount = 2;
        t.grid->colCount = 2;
        t.grid->rowList = Block<int16_t>(4, 1);
        t.grid->colList = Block<int16_t>(4, 1);
        t.grid->colAnsAreas = Block<ANS_AREA>(2 * int(sizeof(ANS_AREA)), 0);
        t.grid->colBoxes = Block<BOX_LAYOUT>(2 * int(sizeof(BOX_LAYOUT)), 0);
        t.grid->colAnsAreas[0].labelStyle = 1;
        t.grid->colAnsAreas[1].labelStyle = 3;
        streams.emplace_back(2, Write(t));
    }
    {
        TILE_REF& t = New(15);
        t.graphic->flags = uint16_t((t.graphic->flags & ~7u) | 1); // a picture
        t.rhead->breakLists = Blob("pp");
        streams.emplace_back(15, Write(t));
    }
    for (TILE_REF& r : refs)
        Tile_FreeSubRcds(&r);
    refs.clear();
    // A changed style is not identical to one of the list; at the limit it
    // is not added either, and questions and grids are only looked up
    // (mode 3), so the heap tells what a read left behind.
    CountTextStyles(TXSTY_MAX);
    ctx.mode = 3;
    // Grid tiles are read for no document: the fit of a pasted grid tile is
    // the grid module's, and it reports a tile whose columns it cannot read.
    const int doc = ctx.doc;
    int blocks = Blocks();
    std::mt19937 rng(20261215);
    int accepted = 0, refused = 0;
    for (int i = 0; i < 3000; ++i) {
        auto& [kind, base] = streams[size_t(i) % streams.size()];
        Bytes b = base;
        int changes = 1 + int(rng() % 4);
        for (int c = 0; c < changes; ++c) {
            size_t at = rng() % b.size();
            switch (rng() % 3) {
            case 0:
                b[at] = uint8_t(rng());
                break;
            case 1:
                b[at] = 0xFF;
                break;
            default:
                b.resize(at);
                break;
            }
            if (b.empty()) break;
        }
        if (b.empty()) continue;
        TILE_REF r{};
        const uint8_t* at = nullptr;
        ctx.doc = kind == TILE_KIND_GRID ? 0 : doc;
        int got = Read(b, kind, r, &at);
        ASSERT_EQ(mu.ErrStat_HowMany(), 0) << "case " << i;
        EXPECT_LE(at, b.data() + b.size());
        if (got == 0) {
            ++accepted;
            if (r.owned) Tile_FreeSubRcds(&r);
        } else {
            ++refused;
            EXPECT_EQ(r.owned, nullptr);
        }
    }
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);
    EXPECT_EQ(Blocks(), blocks);
}

} // namespace
